/*
 * Tests the XML document wrapper: refusing files that would read local files or blow up in size,
 * path queries, text converted to and from Windows-1252, building and detaching nodes, saving by
 * replacing the target, and a stream writer that must write the same bytes as serializing a tree.
 * XmlDocument owns the parsed tree. XmlNode and XmlNodeList are handles, and the tests keep them
 * across removals, reloads and even the document's destruction. TempDir, WriteFile and ReadFile
 * provide scratch files. A child process with a file-size limit makes a save run out of room
 * part-way.
 */
#include "platform/XmlDom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "support/Child.h"
#include "support/TempDir.h"

namespace trasvelo::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

bool Contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

// Reserves the final size first, because the quadratic-blowup cases repeat a piece up to 400000
// times.
std::string Repeat(std::string_view piece, int times) {
  std::string s;
  s.reserve(piece.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) {
    s += piece;
  }
  return s;
}

// The document is empty: nothing to select, no root, as after a failed load.
void ExpectEmpty(const XmlDocument& doc) {
  // An absolute query, a descendant query and a single-node lookup must all find nothing, not only
  // the root being missing.
  EXPECT_FALSE(doc.DocumentElement());
  EXPECT_EQ(doc.SelectNodes("/*").Length(), 0u);
  EXPECT_EQ(doc.SelectNodes("//*").Length(), 0u);
  EXPECT_FALSE(doc.SelectSingleNode("/SERVICIO"));
}

// ---- Loading untrusted files ---------------------------------------------

constexpr std::string_view kSecret = "CONTENIDO-SECRETO-LOCAL";

// `loads` says whether the file must parse. In either case the secret must not show up in the text
// or in the serialized output.
struct SafeCase {
  const char* name;
  std::string xml;  // "@SECRET@" stands for the path of a local file
  bool loads;
};

std::vector<SafeCase> SafeCases() {
  // Ten levels of entities, each referring ten times to the level below, so &l9; would expand to
  // 10^9 copies of "lol".
  std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" +
              Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
  }
  laughs += "]><r>&l9;</r>";
  // Any internal entity is refused, however small. A DOCTYPE without entities, the predefined
  // entities, character references, an external DTD subset and an XInclude element still load; for
  // the last two the checks below require only that the local file is not pulled in.
  return {
      {"external general entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://@SECRET@\">]><r>&x;</r>",
       false},
      {"external entity by bare path", "<!DOCTYPE r [<!ENTITY x SYSTEM \"@SECRET@\">]><r>&x;</r>",
       false},
      {"external parameter entity",
       "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://@SECRET@\"> %p;]><r>a</r>", false},
      {"external DTD subset", "<!DOCTYPE r SYSTEM \"file://@SECRET@\"><r>&x;</r>", true},
      {"XInclude",
       "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"@SECRET@\" "
       "parse=\"text\"/></r>",
       true},
      {"billion laughs", laughs, false},
      {"quadratic blowup, large entity",
       "<!DOCTYPE r [<!ENTITY a \"" + std::string(50000, 'a') + "\">]><r>" + Repeat("&a;", 50000) +
           "</r>",
       false},
      // The library's own checks let this one through, and it takes time
      // quadratic in the number of references.
      {"quadratic blowup, small entity",
       "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaa\">]><r>" + Repeat("&a;", 400000) + "</r>", false},
      {"internal entity", "<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>", false},
      {"doctype without entities", "<!DOCTYPE r><r>a</r>", true},
      {"predefined entities and character references", "<r>&lt;&amp;&#233;&#x41;</r>", true},
      {"not XML", "esto no es XML", false},
      {"empty file", "", false},
      {"truncated", "<SERVICIO><BLOQUE_DATOS>", false},
      {"two roots", "<a/><b/>", false},
      {"undeclared entity", "<r>&nada;</r>", false},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"NO-EXISTE\"?><r/>", false},
  };
}

// The real secret path is put into each case before loading. A failed load must leave an empty
// document and an error that names the file.
TEST(XmlDomSafeLoad, UntrustedFilesNeverReadLocalFilesAndFailIntoAnEmptyDocument) {
  TempDir dir;
  const fs::path secret = dir / "secreto.txt";
  WriteFile(secret, kSecret);
  for (const SafeCase& c : SafeCases()) {
    SCOPED_TRACE(c.name);
    std::string xml = c.xml;
    // Replaces every occurrence of the placeholder, whose length is 8.
    for (size_t at; (at = xml.find("@SECRET@")) != std::string::npos;) {
      xml.replace(at, 8, secret.string());
    }
    const fs::path file = dir / "doc.xml";
    WriteFile(file, xml);
    XmlDocument doc;
    // A refused file makes Load return false rather than throw.
    EXPECT_EQ(doc.Load(file), c.loads) << doc.LoadError();
    if (c.loads) {
      EXPECT_TRUE(doc.DocumentElement());
      EXPECT_EQ(doc.LoadError(), "");
    } else {
      ExpectEmpty(doc);
      EXPECT_TRUE(Contains(doc.LoadError(), file.string())) << doc.LoadError();
    }
    // This check runs after failed loads too, on the root handle of an empty document.
    EXPECT_FALSE(Contains(doc.DocumentElement().Text(), kSecret));
    EXPECT_FALSE(Contains(doc.Serialize(), kSecret));
  }
}

// LoadError names the refused entity. LoadReason gives a Spanish explanation with line and column,
// and with no file path in it.
TEST(XmlDomSafeLoad, RefusedEntityAndSyntaxErrorAreExplained) {
  XmlDocument doc;
  EXPECT_FALSE(doc.LoadFromMemory("<!DOCTYPE r [<!ENTITY bomba \"x\">]><r>&bomba;</r>"));
  EXPECT_TRUE(Contains(doc.LoadError(), "bomba")) << doc.LoadError();
  // The common faults of a damaged document in Spanish, with line and column.
  struct Caso {
    const char* xml;
    const char* razon;
  };
  const Caso casos[] = {
      {"<r>\n<a></b></r>",
       "línea 2, columna 8: la etiqueta <a> abierta en la línea 2 se cierra con <b>"},
      {"<SERVICIO>\n<grupo_datos seq=\"X\">",
       "línea 2, columna 22: el archivo se acaba sin cerrar la etiqueta <grupo_datos> abierta en "
       "la "
       "línea 2 (¿archivo incompleto?)"},
      {"", "el archivo está vacío"},
      {"<r/><s/>", "línea 1, columna 5: hay contenido después del final del documento"},
      {"<r>a & b</r>",
       "línea 1, columna 7: hay un '<' o un nombre no válido donde se esperaba una etiqueta"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.xml);
    // The same document object is reloaded for each case; each failure replaces the previous
    // reason.
    EXPECT_FALSE(doc.LoadFromMemory(c.xml));
    EXPECT_EQ(doc.LoadReason(), c.razon);
  }
  // Loaded from a file, the error names it in front; the reason does not.
  TempDir dir;
  WriteFile(dir / "roto.xml", "<r>");
  EXPECT_FALSE(doc.Load(dir / "roto.xml"));
  // For a file, LoadError is the path, then ": ", then the reason.
  EXPECT_EQ(doc.LoadError(), (dir / "roto.xml").string() + ": " + doc.LoadReason());
  EXPECT_FALSE(Contains(doc.LoadReason(), "roto.xml"));
}

// Elements with hundreds of attributes and declarations of elements or
// attributes cost the parser time quadratic in their number; exchange
// documents have neither, and such a document is refused at once, naming
// the line. Quotes that are no attribute values count for nothing.
TEST(XmlDomSafeLoad, CrowdedElementsAndDeclarationsAreRefusedNamingTheLine) {
  // Builds n attributes a0="0", a1="1" and so on, each preceded by `between`, so the same count
  // can sit on one line or spread over many.
  const auto attributes = [](int n, std::string_view between) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += std::string(between) + "a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return s;
  };
  const std::string quotes(300, '"');
  struct Case {
    const char* name;
    std::string xml;
    std::vector<std::string> refusal;  // what the error says; empty: it loads
  } cases[] = {
      {"257 attributes",
       "<r>\n<a/>\n<g" + attributes(257, " ") + "/></r>",
       {"línea 3", "'g'", "256"}},
      {"256 attributes", "<r>\n<g" + attributes(256, " ") + "/></r>", {}},
      {"attributes over many lines",
       "<r>\n<g" + attributes(300, "\n") + "\n/></r>",
       {"línea 2", "'g'"}},
      {"quotes elsewhere",
       "<r b='\"\">\"'>" + quotes + "<!-- <x " + quotes + "> --><![CDATA[<x " + quotes +
           ">]]><?pi " + quotes + "?></r>",
       {}},
      {"an element declaration", "<!DOCTYPE r [\n<!ELEMENT r ANY>]><r/>", {"línea 2", "'r'"}},
      {"an attribute declaration",
       "<!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED>]>\n<r/>",
       {"línea 1", "'a'"}},
      {"an attribute declaration with a value list",
       "<!DOCTYPE r [<!ATTLIST r a (x|y) \"x\">]><r/>",
       {"'a'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    // Loading succeeds exactly when no refusal text is expected, and each expected fragment must
    // appear in LoadError.
    EXPECT_EQ(doc.LoadFromMemory(c.xml), c.refusal.empty()) << doc.LoadError();
    for (const std::string& text : c.refusal)
      EXPECT_TRUE(Contains(doc.LoadError(), text)) << doc.LoadError();
  }
}

TEST(XmlDomSafeLoad, MissingFileGivesEmptyDocumentNamingTheFile) {
  TempDir dir;
  XmlDocument doc;
  EXPECT_FALSE(doc.Load(dir / "no-existe.xml"));
  ExpectEmpty(doc);
  EXPECT_TRUE(Contains(doc.LoadError(), "no-existe.xml")) << doc.LoadError();
  // A folder given as the path fails the same way as a missing file.
  EXPECT_FALSE(doc.Load(dir.path()));  // a folder
  ExpectEmpty(doc);
}

// A handle from the earlier tree still reads its node after a failed load and after a later
// successful one, so reloading does not free nodes that a handle still refers to.
TEST(XmlDomSafeLoad, FailedLoadEmptiesAnEarlierDocumentButItsHandlesStayUsable) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory("<SERVICIO><BLOQUE_DATOS>2009</BLOQUE_DATOS></SERVICIO>"));
  XmlNode old = doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS");
  EXPECT_FALSE(doc.LoadFromMemory("roto"));
  ExpectEmpty(doc);
  EXPECT_EQ(old.Text(), "2009");
  EXPECT_TRUE(doc.LoadFromMemory("<SERVICIO/>"));
  EXPECT_EQ(doc.LoadError(), "");
  EXPECT_EQ(old.Name(), "BLOQUE_DATOS");
}

// ---- Queries and text --------------------------------------------------------

constexpr std::string_view kDocumento =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SERVICIO modulo=\"M\">\n"
    "  <BLOQUE_DATOS>\n"
    "    <grupo_datos seq=\"ANNO_ACADEMICO\">\n"
    "      <dato nombre_dato=\"C_ANNO\">2009/2010</dato>\n"
    "    </grupo_datos>\n"
    "    <grupo_datos seq=\"MATERIAS\">\n"
    "      <grupo_datos><dato>1</dato><dato>Educación Física €</dato></grupo_datos>\n"
    "      <grupo_datos><dato>2</dato><dato>Łacina</dato></grupo_datos>\n"
    "    </grupo_datos>\n"
    "  </BLOQUE_DATOS>\n"
    "</SERVICIO>\n";

// Results come in document order. Item past the end gives an empty handle whose Text is empty, and
// a missing attribute reads as empty.
TEST(XmlDomQuery, PathsSelectInDocumentOrderAndEmptyMatchesAreEmpty) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(kDocumento));
  XmlNodeList records =
      doc.SelectNodes("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"MATERIAS\"]/grupo_datos");
  ASSERT_EQ(records.Length(), 2u);
  // A relative path from a node selects among that node's own children.
  EXPECT_EQ(records.Item(0).SelectNodes("dato").Item(0).Text(), "1");
  EXPECT_EQ(records.Item(1).SelectNodes("dato").Item(0).Text(), "2");
  EXPECT_FALSE(records.Item(2));
  EXPECT_EQ(records.Item(2).Text(), "");

  EXPECT_EQ(doc.SelectSingleNode("/SERVICIO").Name(), "SERVICIO");
  EXPECT_EQ(doc.SelectSingleNode("/SERVICIO").Attribute("modulo"), "M");
  EXPECT_EQ(doc.SelectSingleNode("/SERVICIO").Attribute("falta"), "");

  // Matches of nothing, absolute and relative, on a loaded and a new document.
  for (std::string_view path :
       {"/SERVICIO/NADA", "/servicio",
        "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"materias\"]/grupo_datos", "//dato[99]"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(doc.SelectNodes(path).Length(), 0u);
    EXPECT_FALSE(doc.SelectSingleNode(path));
    EXPECT_EQ(XmlDocument().SelectNodes(path).Length(), 0u);
  }
  EXPECT_EQ(records.Item(0).SelectNodes("nada").Length(), 0u);
  EXPECT_FALSE(records.Item(0).SelectSingleNode("dato/dato"));
}

// Only a path that does not parse, or an expression whose result is not a node set, throws
// XmlError, with the path in the message. Any query on an empty handle throws too.
TEST(XmlDomQuery, MalformedPathOrOneThatSelectsNoNodesIsAnError) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(kDocumento));
  for (std::string_view path : {"/SERVICIO[", "", "//", "count(/SERVICIO)", "nada()"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(doc.SelectNodes(path), XmlError);
  }
  try {
    doc.SelectNodes("/SERVICIO[");
    FAIL();
  } catch (const XmlError& e) {
    EXPECT_TRUE(Contains(e.what(), "/SERVICIO[")) << e.what();
  }
  XmlNode empty;
  EXPECT_THROW(empty.SelectNodes("dato"), XmlError);
}

// Whitespace-only text between elements is dropped on load. So FirstChild of BLOQUE_DATOS is the
// element, and the grupo_datos's Text is the value alone, without the indentation around its dato.
TEST(XmlDomQuery, WhitespaceBetweenElementsIsNotANode) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(kDocumento));
  XmlNode first = doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS").FirstChild();
  EXPECT_EQ(first.Name(), "grupo_datos");
  EXPECT_EQ(first.Text(), "2009/2010");
  // Whitespace that is an element's whole content is kept.
  ASSERT_TRUE(doc.LoadFromMemory("<r><dato>  </dato></r>"));
  EXPECT_EQ(doc.SelectSingleNode("/r/dato").Text(), "  ");
  // A whitespace-only value is a single text node, which has no child of its own.
  EXPECT_FALSE(doc.SelectSingleNode("/r/dato").FirstChild().FirstChild());
  // So is every text of an element without element children, a blank next
  // to a comment included; only the layout between elements goes.
  ASSERT_TRUE(doc.LoadFromMemory("<r>\n  <a> <!-- n -->P</a>\n  <b>\n<!-- n --> </b>\n</r>"));
  EXPECT_EQ(doc.SelectSingleNode("/r/a").Text(), " P");
  EXPECT_EQ(doc.SelectSingleNode("/r/b").Text(), "\n ");
  EXPECT_EQ(doc.DocumentElement().FirstChild().Name(), "a");
  // node() finds only a and b, because the newlines and indentation between them are gone.
  EXPECT_EQ(doc.SelectNodes("/r/node()").Length(), 2u);
}

// Text joins the text and CDATA of all descendants, skips comments and resolves references.
TEST(XmlDomText, TextIsAllDescendantTextInWindows1252) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(
      "<r>a<b>b<c>c</c></b><!--no-->d<![CDATA[<e>]]>&amp;&#233;&#8364;&#321;</r>"));
  // The result is in Windows-1252: é is 0xE9, € is 0x80, and Ł, absent from the code page, is '?'.
  EXPECT_EQ(doc.DocumentElement().Text(), "abcd<e>&\xE9\x80?");
  // An element whose only child is its text, as values are.
  ASSERT_TRUE(doc.LoadFromMemory(
      "<r><a>x&amp;y</a><b><![CDATA[<c>]]></b><c/><d>\xC3\xA9\xE2\x82\xAC\xC5\x81z</d>"
      "<e><f>1</f></e></r>"));
  // An empty element reads as empty, and one holding a single element child reads as that child's
  // text.
  const std::vector<std::pair<const char*, std::string>> solos = {
      {"/r/a", "x&y"}, {"/r/b", "<c>"}, {"/r/c", ""}, {"/r/d", "\xE9\x80?z"}, {"/r/e", "1"}};
  for (const auto& [ruta, texto] : solos) {
    EXPECT_EQ(doc.SelectSingleNode(ruta).Text(), texto) << ruta;
  }
  ASSERT_TRUE(doc.LoadFromMemory(kDocumento));
  XmlNodeList values = doc.SelectNodes("//grupo_datos[@seq=\"MATERIAS\"]/grupo_datos/dato[2]");
  EXPECT_EQ(values.Item(0).Text(), "Educaci\xF3n F\xEDsica \x80");
  EXPECT_EQ(values.Item(1).Text(), "?acina");
  // Names cross the same way.
  ASSERT_TRUE(doc.LoadFromMemory("<A\xC3\xB1o a\xC3\xB1o=\"\xC3\x91\"/>"));
  EXPECT_EQ(doc.DocumentElement().Name(), "A\xF1o");
  EXPECT_EQ(doc.DocumentElement().Attribute("a\xF1o"), "\xD1");
}

// SetText removes every child and puts one text node in their place; a removed child stays
// readable through its handle. Serialization converts to UTF-8 and escapes <, & and >, but leaves
// the double quote in text. Empty text leaves no child at all.
TEST(XmlDomText, SetTextReplacesTheContentAndConvertsFromWindows1252) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory("<r><a>viejo<b>hijo</b></a></r>"));
  XmlNode a = doc.SelectSingleNode("/r/a");
  XmlNode hijo = doc.SelectSingleNode("/r/a/b");
  a.SetText("Ni\xF1o \x80 <&> \"");
  EXPECT_EQ(a.Text(), "Ni\xF1o \x80 <&> \"");
  EXPECT_EQ(doc.SelectNodes("/r/a/*").Length(), 0u);
  EXPECT_EQ(hijo.Text(), "hijo");  // the displaced child is still alive
  EXPECT_EQ(doc.Serialize(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<r><a>Ni\xC3\xB1o \xE2\x82\xAC &lt;&amp;&gt; \"</a></r>\n");
  a.SetText("");
  EXPECT_EQ(a.Text(), "");
  EXPECT_FALSE(a.FirstChild());
  XmlNode empty;
  EXPECT_THROW(empty.SetText("x"), XmlError);
}

// ---- Building ------------------------------------------------------------

TEST(XmlDomBuild, AttributesKeepTheOrderFirstSetAndIntegersAreDecimal) {
  // Setting an existing attribute keeps it in its first position. Integers are written in full
  // decimal, even 2^53 + 1. Values are escaped, the double quote included, and read back
  // unchanged.
  XmlDocument doc;
  XmlNode s = doc.CreateElement("SERVICIO");
  s.SetAttribute("modulo", "HORARIOS");
  s.SetAttribute("tipo", "I");
  s.SetAttribute("autor", "HORARIOS");
  s.SetAttribute("fecha", "01/02/2024 10:11:12");
  s.SetAttribute("tipo", "otro");  // replaced where it stands
  s.SetAttribute("registros", int64_t{0});
  s.SetAttribute("n", int64_t{-2147483648});
  s.SetAttribute("m", int64_t{9007199254740993});
  s.SetAttribute("q", "a\"b&c<\xE9");
  doc.AppendChild(s);
  const std::string xml = doc.Serialize();
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SERVICIO modulo=\"HORARIOS\" tipo=\"otro\" autor=\"HORARIOS\" "
            "fecha=\"01/02/2024 10:11:12\" registros=\"0\" n=\"-2147483648\" "
            "m=\"9007199254740993\" q=\"a&quot;b&amp;c&lt;\xC3\xA9\"/>\n");
  XmlDocument back;
  ASSERT_TRUE(back.LoadFromMemory(xml));
  EXPECT_EQ(back.DocumentElement().Attribute("q"), "a\"b&c<\xE9");
}

TEST(XmlDomBuild, ElementsAreAppendedLastAndMisuseIsAnError) {
  XmlDocument doc;
  // CreateNode with type 1 and no namespace makes an element. Children are serialized in the order
  // they were appended.
  XmlNode root = doc.CreateNode(1, "SERVICIO", "");
  XmlNode bloque = doc.CreateElement("BLOQUE_DATOS");
  root.AppendChild(bloque);
  for (const char* seq : {"A", "B", "C"}) {
    XmlNode g = doc.CreateElement("grupo_datos");
    g.SetAttribute("seq", seq);
    bloque.AppendChild(g);
  }
  doc.AppendChild(root);
  EXPECT_EQ(doc.Serialize(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SERVICIO><BLOQUE_DATOS>"
            "<grupo_datos seq=\"A\"/><grupo_datos seq=\"B\"/><grupo_datos seq=\"C\"/>"
            "</BLOQUE_DATOS></SERVICIO>\n");

  XmlDocument other;
  // Each misuse throws: a node from another document, a cycle, a second root, removing a node that
  // is not a direct child, an empty or invalid name, a node type other than element, a namespace,
  // or setting an attribute on or appending an empty handle.
  EXPECT_THROW(root.AppendChild(other.CreateElement("x")), XmlError);
  EXPECT_THROW(bloque.AppendChild(root), XmlError);  // into its own descendant
  EXPECT_THROW(bloque.AppendChild(bloque), XmlError);
  EXPECT_THROW(doc.AppendChild(doc.CreateElement("OTRA_RAIZ")), XmlError);
  EXPECT_THROW(root.RemoveChild(doc.SelectSingleNode("//grupo_datos")), XmlError);  // a grandchild
  EXPECT_THROW(doc.CreateElement(""), XmlError);
  EXPECT_THROW(doc.CreateElement("dos palabras"), XmlError);
  EXPECT_THROW(doc.CreateElement("1a"), XmlError);
  EXPECT_THROW(doc.CreateNode(3, "texto", ""), XmlError);
  EXPECT_THROW(doc.CreateNode(1, "x", "urn:algo"), XmlError);
  EXPECT_THROW(root.SetAttribute("mal nombre", "v"), XmlError);
  EXPECT_THROW(root.SelectSingleNode("@nada").SetAttribute("a", "b"), XmlError);
  EXPECT_THROW(root.AppendChild(XmlNode()), XmlError);
  // The failures changed nothing.
  EXPECT_EQ(doc.SelectNodes("//grupo_datos").Length(), 3u);
}

TEST(XmlDomBuild, RebuildingTheRootKeepsDeclarationAndOtherTopLevelNodes) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Racima -->\n<?pi x?>\n"
      "<SERVICIO><BLOQUE_DATOS><grupo_datos>2009/2010</grupo_datos></BLOQUE_DATOS></SERVICIO>"));
  XmlNode root = doc.DocumentElement();
  // The handle to BLOQUE_DATOS is kept so the detached node can be checked at the end.
  XmlNode bloque = doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS");
  EXPECT_EQ(bloque.FirstChild().Text(), "2009/2010");
  root.RemoveChild(bloque);
  // The root is removed through the document, found by a query, while the old handle to it is
  // still held.
  doc.RemoveChild(doc.SelectSingleNode("/SERVICIO"));
  EXPECT_FALSE(doc.DocumentElement());
  EXPECT_THROW(doc.RemoveChild(root), XmlError);  // already removed
  XmlNode nuevo = doc.CreateElement("SERVICIO");
  doc.AppendChild(nuevo);
  nuevo.AppendChild(doc.CreateNode(1, "BLOQUE_DATOS", ""));
  // The XML declaration with its encoding, the comment and the processing instruction before the
  // root survive the change of root.
  EXPECT_EQ(doc.Serialize(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Racima -->\n<?pi x?>\n"
            "<SERVICIO><BLOQUE_DATOS/></SERVICIO>\n");
  // The removed nodes are still readable through their handles.
  EXPECT_EQ(bloque.Text(), "2009/2010");
  // root lost its only child before it was removed, so it has none.
  EXPECT_FALSE(root.FirstChild());
}

// Built and torn apart in every way a handle can outlive: run under the
// leak checker, this shows that nothing leaks and nothing is freed twice.
TEST(XmlDomBuild, DetachedNodesLiveAsLongAsTheDocumentOrAHandle) {
  // Declared outside the block so that it outlives the document.
  XmlNode survivor;
  {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory("<r><a>x<b/>y</a><c><d>hondo</d></c></r>"));
    XmlNode never = doc.CreateElement("nunca");
    never.AppendChild(doc.CreateElement("hijo"));  // a subtree never appended
    never.SetAttribute("a", "1");
    doc.CreateElement("suelto");  // no handle kept at all

    XmlNode c = doc.SelectSingleNode("/r/c");
    XmlNode d = doc.SelectSingleNode("/r/c/d");
    // Removing c takes d with it; removing d from the detached c then acts on a tree outside the
    // document.
    doc.DocumentElement().RemoveChild(c);  // removed with a child
    c.RemoveChild(d);                      // and that child removed from it
    XmlNode a = doc.SelectSingleNode("/r/a");
    XmlNode x = a.FirstChild();
    // Appending a node that is already a child moves it to the end, and the two texts now next to
    // each other stay separate nodes.
    a.AppendChild(x);  // text moved next to text: not merged away
    EXPECT_EQ(a.Text(), "yx");
    EXPECT_EQ(x.Text(), "x");
    XmlNode uno = doc.CreateElement("uno");
    XmlNode dos = doc.CreateElement("dos");
    uno.SetText("1");
    dos.SetText("2");
    XmlNode t = uno.FirstChild();
    // A text node moves between two elements that were created but never appended.
    dos.AppendChild(t);
    EXPECT_EQ(dos.Text(), "21");
    EXPECT_EQ(t.Text(), "1");
    doc.DocumentElement().RemoveChild(a);
    doc.DocumentElement().AppendChild(a);  // removed, then appended again
    doc.DocumentElement().RemoveChild(a);  // and removed once more
    // d, taken from a removed node, goes into a created element that is itself never attached.
    never.AppendChild(d);                  // a removed node into a created one
    // After all the removals the document holds only the empty root.
    EXPECT_EQ(doc.Serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n");
    // survivor now shares d and reads it after the block closes and the document is destroyed.
    survivor = d;
    EXPECT_EQ(never.Text(), "hondo");
  }
  // The document object is gone; the handle keeps what it needs.
  EXPECT_EQ(survivor.Text(), "hondo");
  EXPECT_EQ(survivor.Name(), "d");
}

// ---- Saving --------------------------------------------------------------

struct SaveCase {
  const char* name;
  std::string loaded;       // bytes of the loaded file
  std::string declaration;  // first line written
  std::string written;      // how the new content "éÑ€" is written
};

// Save keeps the loaded declaration, rewritten with double quotes, and writes in its encoding. €
// becomes a character reference in ISO-8859-1, the byte 0x80 in windows-1252, and UTF-8 otherwise,
// including when the file had no declaration.
TEST(XmlDomSave, SaveKeepsTheDeclarationAndItsEncoding) {
  const std::string utf8 = "\xC3\xA9\xC3\x91\xE2\x82\xAC";
  const std::vector<SaveCase> cases = {
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SERVICIO>\xE9</SERVICIO>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xE9\xD1&#8364;"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><SERVICIO>\xE9</SERVICIO>",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xE9\xD1\x80"},
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO>\xC3\xA9</SERVICIO>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", utf8},
      {"standalone, lower case",
       "<?xml version='1.0' encoding='utf-8' standalone='yes'?><SERVICIO>\xC3\xA9</SERVICIO>",
       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>", utf8},
      {"no declaration", "<SERVICIO>\xC3\xA9</SERVICIO>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", utf8},
  };
  TempDir dir;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir / "entrada.xml";
    const fs::path out = dir / "ResultadoVelmosentrada.xml";
    WriteFile(in, c.loaded);
    // The target already exists, so each save must overwrite it.
    WriteFile(out, "un archivo anterior");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(in)) << doc.LoadError();
    XmlNode root = doc.DocumentElement();
    // Appends Ñ and € in Windows-1252 to the é that was loaded, so every case expects the same
    // three characters.
    root.SetText(root.Text() + "\xD1\x80");
    doc.Save(out);
    const std::string saved = ReadFile(out);
    // Only the first line of the saved file is compared with the declaration.
    EXPECT_EQ(saved.substr(0, saved.find('\n')), c.declaration);
    EXPECT_TRUE(Contains(saved, "<SERVICIO>" + c.written + "</SERVICIO>")) << saved;
    XmlDocument back;
    ASSERT_TRUE(back.Load(out)) << back.LoadError();
    EXPECT_EQ(back.DocumentElement().Text(), "\xE9\xD1\x80");
  }
}

// A character that neither the file's encoding nor Windows-1252 holds survives serialization as a
// reference, but reads back as '?'.
TEST(XmlDomSave, CharactersTheFileEncodingLacksBecomeReferencesAndReadBackAsQuestionMarks) {
  XmlDocument doc;
  ASSERT_TRUE(
      doc.LoadFromMemory("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>&#321;&#8364;</r>"));
  const std::string xml = doc.Serialize();
  EXPECT_TRUE(Contains(xml, "<r>&#321;&#8364;</r>")) << xml;
  EXPECT_EQ(doc.DocumentElement().Text(), "?\x80");
}

// What the serializer cannot write as valid XML is an error, not a file
// that no one can read back.
TEST(XmlDomSave, WhatTheEncodingCannotWriteIsAnErrorAndTheOlderFileStays) {
  struct Case {
    const char* name;
    const char* encoding;
    std::string element;
    std::string text;
  };
  // A name character that ISO-8859-1 cannot write, and a control character in text, each make
  // Serialize throw. Save then throws naming the file, and the older content stays.
  const std::vector<Case> cases = {
      {"a name outside ISO-8859-1", "ISO-8859-1", "A\x8A", "x"},
      {"a control character", "UTF-8", "a", "uno\x01dos"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                                   "\"?><r/>"));
    XmlNode e = doc.CreateElement(c.element);
    e.SetText(c.text);
    doc.DocumentElement().AppendChild(e);
    EXPECT_THROW(doc.Serialize(), XmlError);
    WriteFile(dir / "salida.xml", "anterior");
    try {
      doc.Save(dir / "salida.xml");
      ADD_FAILURE() << "saved";
    } catch (const XmlError& e) {
      EXPECT_TRUE(Contains(e.what(), "salida.xml")) << e.what();
    }
    EXPECT_EQ(ReadFile(dir / "salida.xml"), "anterior");
  }
}

TEST(XmlDomSave, SaveReplacesTheFileAndNamesItWhenItCannot) {
  TempDir dir;
  XmlDocument doc;
  doc.AppendChild(doc.CreateElement("SERVICIO"));
  // The second save goes to a path that already exists, so it replaces the file.
  doc.Save(dir / "a.xml");
  doc.Save(dir / "a.xml");
  EXPECT_EQ(ReadFile(dir / "a.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SERVICIO/>\n");
  // Exactly one entry, so saving left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  try {
    // A missing folder makes Save throw with the file's name in the message.
    doc.Save(dir / "no-hay" / "b.xml");
    FAIL();
  } catch (const XmlError& e) {
    EXPECT_TRUE(Contains(e.what(), "b.xml")) << e.what();
  }
  // An empty document still writes its declaration.
  EXPECT_EQ(XmlDocument().Serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

// A save that runs out of room part-way (the file size limit of a child
// process, as a full disk would) fails with an error and leaves the older
// file as it was and no temporary file behind.
TEST(XmlDomSave, FailedSaveLeavesTheOlderFileAndNoTemporary) {
  TempDir dir;
  const fs::path target = dir / "ResultadoVelmoshorario.xml";
  const std::string older = "<?xml version=\"1.0\"?><SERVICIO>anterior</SERVICIO>";
  WriteFile(target, older);

  // When child processes cannot run, SinProcesosHijos returns the reason and the test is skipped.
  if (const char* razon = test::SinProcesosHijos())
    GTEST_SKIP() << razon;
  // The child saves 1 << 20 bytes of text under a 64 KiB size limit. Its exit code carries the
  // outcome, because a failure in the child cannot reach gtest's checks in the parent.
  const int status = test::RunWithFileSizeLimit(64 * 1024, [&] {
    try {
      XmlDocument doc;
      XmlNode root = doc.CreateElement("SERVICIO");
      doc.AppendChild(root);
      root.SetText(std::string(1 << 20, 'x'));
      doc.Save(target);
      return 1;  // no error: wrong
    } catch (const XmlError& e) {
      return Contains(e.what(), target.filename().string()) ? 0 : 2;
    } catch (...) {
      return 4;
    }
  });
  EXPECT_EQ(status, 0) << "1: no error, 2: error without the file name, 4: other";
  EXPECT_EQ(ReadFile(target), older);
  // The folder must hold only the target afterwards.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{target.filename().string()});
}

// ---- Writing as it goes --------------------------------------------------

// Builds the same element in a tree and through a stream writer.
class Ambos {
 public:
  // Holds references only, so the document and the writer must outlive this object.
  Ambos(XmlDocument& doc, XmlStreamWriter& xml) : doc_(doc), xml_(xml) {}
  // The first element becomes the tree's root and later ones become children of the open element.
  // The stack mirrors the writer's open elements, so each End closes the same element in both.
  void Start(const std::string& name) {
    XmlNode n = doc_.CreateElement(name);
    if (stack_.empty()) {
      doc_.AppendChild(n);
    } else {
      stack_.back().AppendChild(n);
    }
    stack_.push_back(n);
    xml_.StartElement(name);
  }
  void Attribute(const std::string& name, const std::string& value) {
    stack_.back().SetAttribute(name, value);
    xml_.Attribute(name, value);
  }
  // SetText replaces the node's whole content, so each element here gets at most one text, after
  // its attributes, in the order the writer accepts.
  void Text(const std::string& text) {
    stack_.back().SetText(text);
    xml_.Text(text);
  }
  void End() {
    stack_.pop_back();
    xml_.EndElement();
  }

 private:
  XmlDocument& doc_;
  XmlStreamWriter& xml_;
  std::vector<XmlNode> stack_;
};

// Puts a byte-order mark in front and follows each byte with a zero, which is UTF-16 little-endian
// only for plain ASCII input.
std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The stream writes the bytes that the tree's serializer writes for the
// loaded document with its root replaced: every declaration and encoding,
// the nodes around the root, and values that need escaping or that the
// encoding cannot hold, also across the writer's buffers.
TEST(XmlStreamWriter, WritesWhatTheSerializerWritesForTheSameTree) {
  const std::string root = "<SERVICIO><BLOQUE_DATOS><x>viejo</x></BLOQUE_DATOS></SERVICIO>";
  const std::vector<std::pair<const char*, std::string>> loaded = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + root},
      {"ISO-8859-1 with nodes around the root",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?app v=\"2\"?>\n<!-- a\xE9 -->\n" + root +
           "\n<!-- fin -->\n"},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + root},
      {"no declaration", root},
      {"standalone, lower case", "<?xml version='1.0' encoding='utf-8' standalone='no'?>" + root},
      {"a DTD with a comment and an instruction",
       "<?xml version=\"1.0\"?><!DOCTYPE SERVICIO [<!-- c\xC3\xA9 --><?pi x?>]>" + root},
      {"an external DTD", "<!DOCTYPE SERVICIO SYSTEM \"servicio.dtd\">" + root},
      {"an XHTML DOCTYPE",
       "<!DOCTYPE SERVICIO PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">" +
           root},
      {"UTF-16", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + root)},
  };
  // The values cover an empty string, markup to escape, tab and line breaks, high code-page bytes,
  // an embedded NUL, and a string longer than the writer's buffer.
  const std::vector<std::string> values = {
      "",
      "plain 123",
      "<&>\"' ]]>",
      "tab\tline\ncr\r",
      "\x80\x81\x8D\x8F\x90\x9D\xA0\xE9\xFF",
      std::string("before\0after", 12),
      Repeat("\xE9<a&b>", 12000),  // longer than the writer's buffer
  };
  TempDir dir;
  // Both copies load the same bytes. The tree loses its root and gets the new one through Ambos,
  // while the writer takes everything around the root from its own copy. The file written must
  // equal the tree's serialization byte for byte.
  for (const auto& [name, bytes] : loaded) {
    SCOPED_TRACE(name);
    XmlDocument tree, stream;
    ASSERT_TRUE(tree.LoadFromMemory(bytes)) << tree.LoadError();
    ASSERT_TRUE(stream.LoadFromMemory(bytes)) << stream.LoadError();
    tree.RemoveChild(tree.DocumentElement());
    const fs::path file = dir / "salida.xml";
    XmlStreamWriter xml(stream, file);
    Ambos both(tree, xml);
    both.Start("SERVICIO");
    both.Attribute("modulo", "HORARIOS");
    both.Attribute("fecha", "13/12/2026 \xE9\x80\x81<&>\"'\t\n\r");
    both.Start("BLOQUE_DATOS");
    // An element with only an attribute, to compare how each side writes an empty element.
    both.Start("grupo_datos");
    both.Attribute("seq", "VACIO");
    both.End();
    for (size_t i = 0; i < values.size(); ++i) {
      both.Start("grupo_datos");
      both.Attribute("seq", "G" + std::to_string(i));
      both.Attribute("registros", values[i]);
      both.Start("dato");
      both.Attribute("nombre_dato", "V");
      both.Text(values[i]);
      both.End();
      both.End();
    }
    both.End();
    both.End();
    // The file is read and compared only after Commit.
    xml.Commit();
    EXPECT_EQ(ReadFile(file), tree.Serialize());
    // The loaded document is left as it was.
    EXPECT_EQ(stream.SelectSingleNode("/SERVICIO/BLOQUE_DATOS/x").Text(), "viejo");
  }
}

// What XML cannot hold, and a document left unfinished, write nothing: the
// older file stays and no temporary file is left.
TEST(XmlStreamWriter, FailuresLeaveTheOlderFile) {
  // Each case writes what XML cannot hold, breaks the order of calls, or commits with an element
  // still open. The writer must throw with the path in its message, and the older file must stay
  // alone in the folder.
  TempDir dir;
  const fs::path file = dir / "salida.xml";
  XmlDocument loaded;
  ASSERT_TRUE(loaded.LoadFromMemory("<SERVICIO/>"));
  struct Case {
    const char* name;
    void (*write)(XmlStreamWriter&);
  };
  const std::vector<Case> cases = {
      {"a control character in a text",
       [](XmlStreamWriter& x) {
         x.StartElement("r");
         x.Text(
             "uno\x01"
             "dos");
       }},
      {"a control character in an attribute",
       [](XmlStreamWriter& x) {
         x.StartElement("r");
         x.Attribute("a", "\x1F");
       }},
      {"a name that is no XML name", [](XmlStreamWriter& x) { x.StartElement("dos palabras"); }},
      {"an attribute after the text",
       [](XmlStreamWriter& x) {
         x.StartElement("r");
         x.Text("t");
         x.Attribute("a", "v");
       }},
      {"a second root",
       [](XmlStreamWriter& x) {
         x.StartElement("r");
         x.EndElement();
         x.StartElement("s");
       }},
      {"an element left open",
       [](XmlStreamWriter& x) {
         x.StartElement("r");
         x.Commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, "anterior");
    try {
      // The writer is destroyed inside the try once it throws, so the checks after it also cover
      // what its destruction leaves behind.
      XmlStreamWriter xml(loaded, file);
      c.write(xml);
      ADD_FAILURE() << "no error";
    } catch (const XmlError& e) {
      EXPECT_TRUE(Contains(e.what(), file.string())) << e.what();
    }
    EXPECT_EQ(ReadFile(file), "anterior");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  // The same checks without a file.
  XmlStreamWriter trial(loaded);
  trial.StartElement("r");
  EXPECT_THROW(trial.Text("\x02"), XmlError);
}

}  // namespace
}  // namespace trasvelo::platform
