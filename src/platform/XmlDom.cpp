#include "platform/XmlDom.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text1252.h"
#include "platform/XmlEncodings.h"

namespace trasvelo::platform {

// What a handle's document owns. Nodes that are not in the tree (created and
// not yet appended, removed, or displaced by SetText) are remembered here and
// freed with the document, so that every handle stays valid while the
// document lives and nothing leaks.
struct XmlDocumentData {
  xmlDocPtr doc = nullptr;
  std::string loadError;
  std::string loadReason;
  std::vector<xmlNodePtr> detached;
  // One XPath context serves every selection in this document: making one
  // registers all of XPath's functions, which cost more than the selection
  // of a record's few values. Made again when `doc` is another document.
  xmlXPathContextPtr xpath = nullptr;

  XmlDocumentData() : doc(xmlNewDoc(BAD_CAST "1.0")) {
    if (doc == nullptr) {
      throw XmlError("No hay memoria para crear un documento XML");
    }
  }
  ~XmlDocumentData() { Release(); }
  XmlDocumentData(const XmlDocumentData&) = delete;
  XmlDocumentData& operator=(const XmlDocumentData&) = delete;

  void Release() {
    if (xpath != nullptr) {
      xmlXPathFreeContext(xpath);
      xpath = nullptr;
    }
    // A remembered node still outside the tree is the root of a detached
    // subtree (or inside one). Decide for all of them before freeing any,
    // since freeing one subtree frees the remembered nodes inside it.
    // Most remembered nodes are in the tree by now; only the few roots need
    // their repetitions removed.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr n : detached) {
      if (n->parent == nullptr) {
        roots.push_back(n);
      }
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (xmlNodePtr n : roots) {
      xmlFreeNode(n);
    }
    detached.clear();
    if (doc != nullptr) {
      xmlFreeDoc(doc);
      doc = nullptr;
    }
  }
};

namespace {

const xmlChar* Xml(const std::string& utf8) {
  return reinterpret_cast<const xmlChar*>(utf8.c_str());
}

std::string FromXml(const xmlChar* text) {
  return text == nullptr ? std::string() : Utf8To1252(reinterpret_cast<const char*>(text));
}

// libxml2 messages end with a line break.
std::string Clean(const char* message) {
  std::string s = message == nullptr ? std::string() : std::string(message);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
    s.pop_back();
  }
  return s;
}

void InitLibrary() {
  static const bool once = [] {
    LIBXML_TEST_VERSION
    xmlInitParser();
    RegisterXmlEncodings();
    return true;
  }();
  (void)once;
}

// Some of the library's complaints (encoding errors, a few XPath errors) do
// not go to the handlers of a parse or a query but to its generic handler,
// which prints them. This collects the first instead, for the message.
class QuietGenericErrors {
 public:
  explicit QuietGenericErrors(std::string& sink)
      : function_(xmlGenericError), context_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(&sink, Collect);
  }
  ~QuietGenericErrors() { xmlSetGenericErrorFunc(context_, function_); }
  QuietGenericErrors(const QuietGenericErrors&) = delete;
  QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

 private:
  static void Collect(void* sink, const char* format, ...) {
    auto* m = static_cast<std::string*>(sink);
    if (!m->empty() || format == nullptr) {
      return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *m = Clean(text);
  }
  xmlGenericErrorFunc function_;
  void* context_;
};

// ---- Safe parsing -------------------------------------------------------

struct ParseState {
  std::string firstError;
  bool refused = false;
};

std::string Quoted(const char* text) {
  return text == nullptr ? std::string() : " <" + std::string(text) + ">";
}

// A parse error in the user's words: where (line and column) and what, for
// the errors a damaged or cut exchange document shows. Others are named by
// their number, which the library's documentation explains.
std::string DescribeParseError(const xmlError& error) {
  std::string where = "línea " + std::to_string(error.line);
  if (error.int2 > 0) {
    where += ", columna " + std::to_string(error.int2);
  }
  std::string what;
  switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
      what = "el archivo está vacío o no contiene XML";
      break;
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
      what = "hay contenido después del final del documento";
      break;
    case XML_ERR_TAG_NOT_FINISHED:
      what = "el archivo se acaba sin cerrar la etiqueta" + Quoted(error.str1) +
             (error.int1 > 0 ? " abierta en la línea " + std::to_string(error.int1) : "") +
             " (¿archivo incompleto?)";
      break;
    case XML_ERR_TAG_NAME_MISMATCH:
      what = "la etiqueta" + Quoted(error.str1) +
             (error.int1 > 0 ? " abierta en la línea " + std::to_string(error.int1) : "") +
             " se cierra con" + Quoted(error.str2);
      break;
    case XML_ERR_LTSLASH_REQUIRED:
      what = "falta el cierre de una etiqueta";
      break;
    case XML_ERR_GT_REQUIRED:
      what = "falta el '>' que cierra una etiqueta";
      break;
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_LT_IN_ATTRIBUTE:
      what = "hay un '<' o un nombre no válido donde se esperaba una etiqueta";
      break;
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
      what = "la referencia a la entidad" + Quoted(error.str1) +
             " no está definida (un '&' suelto debe escribirse &amp;)";
      break;
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      what = "falta el ';' de una referencia que empieza por '&'";
      break;
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
      what = "hay un carácter no válido para la codificación del documento";
      break;
    case XML_ERR_UNSUPPORTED_ENCODING:
      what = "la codificación" + Quoted(error.str1) + " del documento no se conoce";
      break;
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
      what = "un atributo no tiene su valor entre comillas";
      break;
    case XML_ERR_ATTRIBUTE_REDEFINED:
      what = "un atributo aparece dos veces en la misma etiqueta";
      break;
    case XML_ERR_COMMENT_NOT_FINISHED:
      what = "un comentario no se cierra";
      break;
    case XML_ERR_CDATA_NOT_FINISHED:
      what = "una sección CDATA no se cierra";
      break;
    default:
      what = "error de sintaxis XML número " + std::to_string(error.code);
      break;
  }
  return where + ": " + what;
}

ParseState& StateOf(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  return *static_cast<ParseState*>(ctxt->_private);
}

void RecordError(void* ctx, xmlErrorPtr error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) {
    return;
  }
  ParseState& state = StateOf(ctx);
  if (state.firstError.empty()) {
    state.firstError = DescribeParseError(*error);
  }
}

// Entities are refused outright: a document that declares one, general or
// parameter, internal or external, does not load. Exchange documents never
// declare entities, and refusing them closes every expansion attack at once:
// nested definitions ("billion laughs"), one large entity referenced many
// times (quadratic size), and a small entity referenced hundreds of
// thousands of times, which the library's own amplification checks let
// through and which costs time quadratic in the references because each copy
// is merged into the text before it. The predefined entities (&lt; &amp; ...)
// and character references are not declarations and work as always.
// Stops the parse for good with `why` as its error.
void Refuse(void* ctx, const std::string& why) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ParseState& state = StateOf(ctx);
  if (!state.refused) {
    state.refused = true;
    state.firstError = why;
  }
  ctxt->wellFormed = 0;
  xmlStopParser(ctxt);
}

std::string Named(const xmlChar* name) {
  return name == nullptr ? std::string() : reinterpret_cast<const char*>(name);
}

void RefuseEntityDecl(void* ctx, const xmlChar* name, int /*type*/, const xmlChar* /*publicId*/,
                      const xmlChar* /*systemId*/, xmlChar* /*content*/) {
  Refuse(ctx, "el documento declara la entidad '" + Named(name) +
                  "', y no se aceptan documentos que declaren entidades");
}

// Element and attribute declarations are refused as well: exchange
// documents declare nothing, and the library's bookkeeping of many of them
// costs time quadratic in their number.
void RefuseElementDecl(void* ctx, const xmlChar* name, int /*type*/,
                       xmlElementContentPtr /*content: the parser frees it*/) {
  Refuse(ctx, "línea " + std::to_string(xmlSAX2GetLineNumber(ctx)) +
                  ": el documento declara el elemento '" + Named(name) +
                  "', y no se aceptan documentos que declaren elementos");
}

void RefuseAttributeDecl(void* ctx, const xmlChar* element, const xmlChar* name, int /*type*/,
                         int /*def*/, const xmlChar* /*defaultValue*/, xmlEnumerationPtr tree) {
  xmlFreeEnumeration(tree);  // handed over to the handler
  Refuse(ctx, "línea " + std::to_string(xmlSAX2GetLineNumber(ctx)) +
                  ": el documento declara el atributo '" + Named(name) + "' de '" + Named(element) +
                  "', y no se aceptan documentos que declaren atributos");
}

// Exchange documents carry one to four attributes on an element. The
// parser compares each attribute of an element with every one before it,
// so an element with tens of thousands of them takes minutes: an element
// with more than this many is refused before the parser sees it.
constexpr size_t kMaxAttributes = 256;

// The first start tag with more than kMaxAttributes attributes, as an
// error naming its line; nothing when there is none. One pass over the
// bytes: markup that holds no attributes (comments, CDATA sections,
// processing instructions, declarations, end tags) is passed over, and an
// attribute is counted by its quoted value, which is the only place a
// quote can stand in a start tag. Anything malformed is left for the
// parser to report.
std::optional<std::string> TooManyAttributes(std::string_view bytes) {
  const size_t n = bytes.size();
  size_t i = 0;
  long line = 1;
  // Moves past the next `end`, counting lines; false when it never comes.
  const auto skipPast = [&](std::string_view end) {
    const size_t at = bytes.find(end, i);
    const size_t stop = at == std::string_view::npos ? n : at + end.size();
    for (; i < stop; ++i) {
      if (bytes[i] == '\n')
        ++line;
    }
    return at != std::string_view::npos;
  };
  const auto startsWith = [&](std::string_view text) {
    return bytes.substr(i, text.size()) == text;
  };
  while (i < n) {
    if (bytes[i] != '<') {
      if (bytes[i] == '\n')
        ++line;
      ++i;
      continue;
    }
    if (startsWith("<!--")) {
      if (!skipPast("-->"))
        break;
    } else if (startsWith("<![CDATA[")) {
      if (!skipPast("]]>"))
        break;
    } else if (startsWith("<?")) {
      if (!skipPast("?>"))
        break;
    } else if (startsWith("<!") || startsWith("</")) {
      ++i;  // declarations go to the parser's handlers; an end tag has no attributes
    } else {
      const long tagLine = line;
      const size_t nameStart = i + 1;
      size_t attributes = 0;
      char quote = 0;
      for (++i; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
          ++line;
        } else if (quote != 0) {
          if (c == quote)
            quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
          if (++attributes > kMaxAttributes) {
            std::string name(bytes.substr(nameStart, 64));
            name = name.substr(0, name.find_first_of(" \t\r\n/>"));
            for (char& b : name) {
              if (static_cast<unsigned char>(b) >= 0x80 || b < 0x20)
                b = '?';  // bytes of the document's encoding; the message is UTF-8
            }
            return "línea " + std::to_string(tagLine) + ": el elemento '" + name +
                   "' tiene más de " + std::to_string(kMaxAttributes) +
                   " atributos, y no se aceptan documentos con tantos";
          }
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return std::nullopt;
}

// No request for an outside resource (external entity, DTD, schema) is ever
// served, whatever name it gives.
xmlParserInputPtr RefuseExternal(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*c*/) {
  return nullptr;
}

class RefusingLoader {
 public:
  RefusingLoader() : previous_(xmlGetExternalEntityLoader()) {
    xmlSetExternalEntityLoader(RefuseExternal);
  }
  ~RefusingLoader() { xmlSetExternalEntityLoader(previous_); }
  RefusingLoader(const RefusingLoader&) = delete;
  RefusingLoader& operator=(const RefusingLoader&) = delete;

 private:
  xmlExternalEntityLoader previous_;
};

// The whitespace-only text children of every element whose content is
// elements only (with comments or instructions between them): the
// indentation, no node a reader wants. An element that holds text of its
// own, or no element at all, keeps all its text, blanks included: that is a
// value. Freed at once; no handle to them exists yet.
void DropLayoutWhitespace(xmlDocPtr doc) {
  std::vector<xmlNodePtr> pending;
  for (xmlNodePtr c = doc->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE)
      pending.push_back(c);
  }
  while (!pending.empty()) {
    xmlNodePtr n = pending.back();
    pending.pop_back();
    bool holdsElements = false;
    bool holdsText = false;
    for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) {
        holdsElements = true;
        pending.push_back(c);
      } else if (c->type == XML_CDATA_SECTION_NODE ||
                 (c->type == XML_TEXT_NODE && !xmlIsBlankNode(c))) {
        holdsText = true;
      }
    }
    if (!holdsElements || holdsText)
      continue;
    for (xmlNodePtr c = n->children; c != nullptr;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
      }
      c = next;
    }
  }
}

// Parses `bytes`; the document or nullptr with the reason in `error`.
// NOENT makes the parser substitute entities itself (so they are subject to
// its checks and to ours) instead of leaving references to expand later;
// NONET and the loader keep it off the network and the disk. The DTD is
// never loaded, validated or used for defaults, and XInclude is not run.
// The layout whitespace between elements is dropped afterwards
// (DropLayoutWhitespace), so that the first child of an element is its first
// element however the file is indented; the parser's own option for that
// guesses, and drops a value's leading blank when a comment follows it.
// Without `tree` the bytes are only checked: the parser reads them as
// strictly as ever, but no node is made, and the document comes back empty.
xmlDocPtr Parse(std::string_view bytes, const char* url, std::string& error, bool tree = true) {
  InitLibrary();
  if (bytes.empty()) {
    error = "el archivo está vacío";
    return nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "el archivo es demasiado grande";
    return nullptr;
  }
  if (auto refused = TooManyAttributes(bytes)) {
    error = *refused;
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    error = "no hay memoria para leer el documento";
    return nullptr;
  }
  ParseState state;
  ctxt->_private = &state;
  ctxt->sax->serror = RecordError;
  ctxt->sax->entityDecl = RefuseEntityDecl;
  ctxt->sax->elementDecl = RefuseElementDecl;
  ctxt->sax->attributeDecl = RefuseAttributeDecl;
  if (!tree) {
    xmlSAXHandler& sax = *ctxt->sax;
    sax.internalSubset = nullptr;
    sax.externalSubset = nullptr;
    sax.startElementNs = nullptr;
    sax.endElementNs = nullptr;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
  }
  xmlDocPtr doc = nullptr;
  std::string generic;
  {
    RefusingLoader loader;
    QuietGenericErrors quiet(generic);
    doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), url, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOENT);
  }
  if (doc != nullptr && (state.refused || !ctxt->wellFormed)) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  if (doc != nullptr && tree) {
    DropLayoutWhitespace(doc);
  }
  if (doc == nullptr) {
    // What reaches the generic handler is the library's English: not shown.
    error = !state.firstError.empty() ? state.firstError : "el documento no es XML válido";
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

// ---- Node helpers -------------------------------------------------------

bool IsContainer(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE;
}

// Nodes that can be appended to an element or the document.
bool IsMovable(xmlNodePtr n) {
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    default:
      return false;
  }
}

// Links `child` (outside any tree) as the last child of `parent`. Unlike
// xmlAddChild this never merges a text node into its neighbour, which
// would free the node under a handle that still refers to it.
void LinkLast(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->next = nullptr;
  child->prev = parent->last;
  if (parent->last != nullptr) {
    parent->last->next = child;
  } else {
    parent->children = child;
  }
  parent->last = child;
}

std::string Utf8Name(std::string_view name, const char* what) {
  std::string utf8 = Cp1252ToUtf8(name);
  if (name.empty() || xmlValidateName(Xml(utf8), 0) != 0) {
    throw XmlError("'" + utf8 + "' no es un nombre XML válido para " + what);
  }
  return utf8;
}

// The nodes that `path` (program text) selects from `context`.
// A path that is one plain name selects the element children of that name
// in no namespace, in document order.
bool IsPlainName(std::string_view path) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (path.empty() || !letter(path[0]))
    return false;
  for (char c : path) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
      return false;
  }
  return true;
}

std::vector<void*> Evaluate(XmlDocumentData& data, xmlNodePtr context, std::string_view path) {
  InitLibrary();
  // Records select their values by name, thousands of times per document:
  // walking the children gives what XPath gives without compiling the path.
  // A plain name is ASCII, so its bytes are those of its UTF-8 form.
  if (IsPlainName(path) && context != nullptr &&
      (context->type == XML_ELEMENT_NODE || context->type == XML_DOCUMENT_NODE)) {
    const auto matches = [path](xmlNodePtr c) {
      if (c->type != XML_ELEMENT_NODE || c->ns != nullptr || c->name == nullptr)
        return false;
      // The name ends where it differs at the latest: the path holds no NUL.
      const auto* name = reinterpret_cast<const char*>(c->name);
      for (size_t i = 0; i < path.size(); ++i) {
        if (name[i] != path[i])
          return false;
      }
      return name[path.size()] == '\0';
    };
    std::vector<void*> nodes;
    nodes.reserve(8);  // a record's values, mostly
    for (xmlNodePtr c = context->children; c != nullptr; c = c->next) {
      if (matches(c))
        nodes.push_back(c);
    }
    return nodes;
  }
  const std::string utf8 = Cp1252ToUtf8(path);
  if (data.xpath != nullptr && data.xpath->doc != data.doc) {
    xmlXPathFreeContext(data.xpath);
    data.xpath = nullptr;
  }
  if (data.xpath == nullptr) {
    data.xpath = xmlXPathNewContext(data.doc);
  }
  xmlXPathContextPtr xp = data.xpath;
  if (xp == nullptr) {
    throw XmlError("No hay memoria para evaluar la ruta XML '" + utf8 + "'");
  }
  std::string message;
  xp->node = context;
  xp->userData = &message;
  xp->error = [](void* data, xmlErrorPtr error) {
    auto* m = static_cast<std::string*>(data);
    if (error != nullptr && m->empty()) {
      *m = Clean(error->message);
    }
  };
  xmlXPathObjectPtr result = nullptr;
  {
    QuietGenericErrors quiet(message);
    result = xmlXPathEvalExpression(Xml(utf8), xp);
  }
  xp->userData = nullptr;  // `message` goes out of scope
  if (result == nullptr) {
    throw XmlError("La ruta XML '" + utf8 + "' no es válida" +
                   (message.empty() ? std::string() : ": " + message));
  }
  if (result->type != XPATH_NODESET) {
    xmlXPathFreeObject(result);
    throw XmlError("La ruta XML '" + utf8 + "' no selecciona nodos");
  }
  std::vector<void*> nodes;
  // An empty match may come without any node set at all.
  if (xmlNodeSetPtr set = result->nodesetval; set != nullptr) {
    nodes.reserve(static_cast<size_t>(std::max(set->nodeNr, 0)));
    for (int i = 0; i < set->nodeNr; ++i) {
      xmlNodePtr n = set->nodeTab[i];
      // Namespace nodes in a result are copies owned by the result.
      if (n != nullptr && n->type != XML_NAMESPACE_DECL) {
        nodes.push_back(n);
      }
    }
  }
  xmlXPathFreeObject(result);
  return nodes;
}

xmlNodePtr AsNode(xmlDocPtr doc) {
  return reinterpret_cast<xmlNodePtr>(doc);
}

// Checks shared by both AppendChild; `parent` is an element or the document.
void Append(XmlDocumentData& data, xmlNodePtr parent, xmlNodePtr child) {
  if (!IsContainer(parent)) {
    throw XmlError("Solo un elemento o el documento pueden recibir nodos hijos");
  }
  if (!IsMovable(child)) {
    throw XmlError("Ese tipo de nodo no puede añadirse como hijo");
  }
  for (xmlNodePtr p = parent; p != nullptr; p = p->parent) {
    if (p == child) {
      throw XmlError("Un nodo no puede añadirse dentro de sí mismo");
    }
  }
  if (parent->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE) {
    xmlNodePtr root = xmlDocGetRootElement(data.doc);
    if (root != nullptr && root != child) {
      throw XmlError("El documento XML ya tiene un elemento raíz");
    }
  }
  if (parent->type == XML_DOCUMENT_NODE &&
      (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)) {
    throw XmlError("El documento XML no puede contener texto fuera del elemento raíz");
  }
  xmlUnlinkNode(child);
  LinkLast(parent, child);
}

void Remove(XmlDocumentData& data, xmlNodePtr parent, xmlNodePtr child) {
  if (child->parent != parent || child->type == XML_ATTRIBUTE_NODE) {
    throw XmlError("El nodo que se quiere quitar no es hijo de ese nodo");
  }
  xmlUnlinkNode(child);
  data.detached.push_back(child);
}

// The document as the serializer writes it, in its own encoding as its
// declaration named it; UTF-8, named in a declaration, for a document that
// had none.
std::string SerializeDoc(xmlDocPtr doc) {
  const char* encoding =
      doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  xmlChar* bytes = nullptr;
  int size = 0;
  std::string problem;
  {
    QuietGenericErrors quiet(problem);
    // Format 0: the layout is the serializer's; no whitespace is added.
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, encoding, 0);
  }
  if (bytes == nullptr || size < 0) {
    xmlFree(bytes);
    throw XmlError(std::string("No se pudo escribir el documento XML en la codificación ") +
                   encoding + (problem.empty() ? std::string() : " (" + problem + ")"));
  }
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  xmlFree(bytes);
  // The serializer writes what the encoding cannot hold as character
  // references, which is right in text and attribute values but not in a
  // name, and it writes control characters XML does not allow the same way.
  // Rather than write a file nobody can read, check that the bytes load
  // again. A document without a root is only its declaration: nothing to
  // check.
  std::string error;
  if (xmlDocGetRootElement(doc) == nullptr) {
    return out;
  }
  if (xmlDocPtr again = Parse(out, nullptr, error, /*tree=*/false)) {
    xmlFreeDoc(again);
  } else {
    throw XmlError(std::string("El documento XML no puede escribirse en la codificación ") +
                   encoding + ": " + error);
  }
  return out;
}

}  // namespace

// ---- XmlNode ------------------------------------------------------------

namespace {
xmlNodePtr N(void* p) {
  return static_cast<xmlNodePtr>(p);
}

void Require(const void* node, const char* operation) {
  if (node == nullptr) {
    throw XmlError(std::string("Operación XML '") + operation + "' sobre un nodo vacío");
  }
}
}  // namespace

std::string XmlNode::Name() const {
  if (node_ == nullptr) {
    return {};
  }
  xmlNodePtr n = N(node_);
  switch (n->type) {
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
      return "#document";
    default:
      break;
  }
  std::string name;
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns != nullptr &&
      n->ns->prefix != nullptr) {
    name = reinterpret_cast<const char*>(n->ns->prefix);
    name += ':';
  }
  if (n->name != nullptr) {
    name += reinterpret_cast<const char*>(n->name);
  }
  return Utf8To1252(name);
}

std::string XmlNode::Text() const {
  size_t lost = 0;
  return Text(lost);
}

std::string XmlNode::Text(size_t& lost) const {
  if (node_ == nullptr) {
    return {};
  }
  const auto convert = [&lost](const xmlChar* text) {
    return text == nullptr ? std::string() : Utf8To1252(reinterpret_cast<const char*>(text), lost);
  };
  // A value is an element with one text child, or none: its text is that
  // child's, read in place instead of gathered into a copy.
  if (xmlNodePtr n = N(node_); n->type == XML_ELEMENT_NODE) {
    xmlNodePtr c = n->children;
    if (c == nullptr) {
      return {};
    }
    if (c->next == nullptr && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)) {
      return convert(c->content);
    }
  }
  xmlChar* content = xmlNodeGetContent(N(node_));
  std::string text = convert(content);
  xmlFree(content);
  return text;
}

std::string XmlNode::TextUtf8() const {
  if (node_ == nullptr) {
    return {};
  }
  xmlChar* content = xmlNodeGetContent(N(node_));
  std::string text = content == nullptr ? std::string() : reinterpret_cast<const char*>(content);
  xmlFree(content);
  return text;
}

void XmlNode::SetText(std::string_view text) {
  Require(node_, "text");
  xmlNodePtr n = N(node_);
  const std::string utf8 = Cp1252ToUtf8(text);
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      // The old children go out of the tree but stay alive for any handle.
      while (xmlNodePtr c = n->children) {
        xmlUnlinkNode(c);
        doc_->detached.push_back(c);
      }
      if (!utf8.empty()) {
        xmlNodePtr t = xmlNewDocTextLen(doc_->doc, Xml(utf8), static_cast<int>(utf8.size()));
        if (t == nullptr) {
          throw XmlError("No hay memoria para el texto del elemento XML");
        }
        LinkLast(n, t);
      }
      break;
    }
    case XML_ATTRIBUTE_NODE:
      if (n->parent == nullptr ||
          xmlSetNsProp(n->parent, n->ns, n->name, Xml(utf8)) != reinterpret_cast<xmlAttrPtr>(n)) {
        throw XmlError("No se pudo cambiar el valor del atributo XML");
      }
      break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContentLen(n, Xml(utf8), static_cast<int>(utf8.size()));
      break;
    default:
      throw XmlError("Ese nodo XML no admite texto");
  }
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
  Require(node_, "setAttribute");
  xmlNodePtr n = N(node_);
  if (n->type != XML_ELEMENT_NODE) {
    throw XmlError("Solo un elemento XML tiene atributos");
  }
  const std::string utf8Name = Utf8Name(name, "un atributo");
  // xmlSetProp replaces an existing attribute's value in place, so an
  // attribute keeps the position where it was first set.
  if (xmlSetProp(n, Xml(utf8Name), Xml(Cp1252ToUtf8(value))) == nullptr) {
    throw XmlError("No se pudo poner el atributo XML '" + utf8Name + "'");
  }
}

void XmlNode::SetAttribute(std::string_view name, int64_t value) {
  SetAttribute(name, std::to_string(value));
}

std::string XmlNode::Attribute(std::string_view name) const {
  if (node_ == nullptr || N(node_)->type != XML_ELEMENT_NODE) {
    return {};
  }
  xmlChar* value = xmlGetProp(N(node_), Xml(Cp1252ToUtf8(name)));
  std::string text = FromXml(value);
  xmlFree(value);
  return text;
}

XmlNodeList XmlNode::SelectNodes(std::string_view xpath) const {
  Require(node_, "selectNodes");
  XmlNodeList list;
  list.nodes_ = Evaluate(*doc_, N(node_), xpath);
  list.doc_ = doc_;
  return list;
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const {
  return SelectNodes(xpath).Item(0);
}

XmlNode XmlNode::FirstChild() const {
  if (node_ == nullptr || !IsContainer(N(node_)) || N(node_)->children == nullptr) {
    return {};
  }
  return XmlNode(N(node_)->children, doc_);
}

void XmlNode::AppendChild(XmlNode child) {
  Require(node_, "appendChild");
  Require(child.node_, "appendChild");
  if (child.doc_ != doc_) {
    throw XmlError("El nodo que se quiere añadir pertenece a otro documento XML");
  }
  Append(*doc_, N(node_), N(child.node_));
}

void XmlNode::RemoveChild(XmlNode child) {
  Require(node_, "removeChild");
  Require(child.node_, "removeChild");
  if (child.doc_ != doc_) {
    throw XmlError("El nodo que se quiere quitar pertenece a otro documento XML");
  }
  Remove(*doc_, N(node_), N(child.node_));
}

// ---- XmlNodeList --------------------------------------------------------

XmlNode XmlNodeList::Item(size_t index) const {
  if (index >= nodes_.size()) {
    return {};
  }
  return XmlNode(nodes_[index], doc_);
}

// ---- XmlDocument --------------------------------------------------------

XmlDocument::XmlDocument() : data_(std::make_shared<XmlDocumentData>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::Load(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const FileError& e) {
    data_ = std::make_shared<XmlDocumentData>();
    data_->loadError = e.what();
    data_->loadReason = e.what();
    return false;
  }
  std::string error;
  xmlDocPtr doc = Parse(bytes, PathText(file).c_str(), error);
  // A new document: handles into the old one keep it alive on their own.
  data_ = std::make_shared<XmlDocumentData>();
  if (doc == nullptr) {
    data_->loadError = PathText(file) + ": " + error;
    data_->loadReason = error;
    return false;
  }
  xmlFreeDoc(data_->doc);
  data_->doc = doc;
  return true;
}

bool XmlDocument::LoadFromMemory(std::string_view bytes) {
  std::string error;
  xmlDocPtr doc = Parse(bytes, nullptr, error);
  data_ = std::make_shared<XmlDocumentData>();
  if (doc == nullptr) {
    data_->loadError = error;
    data_->loadReason = error;
    return false;
  }
  xmlFreeDoc(data_->doc);
  data_->doc = doc;
  return true;
}

const std::string& XmlDocument::LoadError() const {
  return data_->loadError;
}

const std::string& XmlDocument::LoadReason() const {
  return data_->loadReason;
}

XmlNode XmlDocument::DocumentElement() const {
  xmlNodePtr root = xmlDocGetRootElement(data_->doc);
  return root == nullptr ? XmlNode() : XmlNode(root, data_);
}

XmlNodeList XmlDocument::SelectNodes(std::string_view xpath) const {
  XmlNodeList list;
  list.nodes_ = Evaluate(*data_, AsNode(data_->doc), xpath);
  list.doc_ = data_;
  return list;
}

XmlNode XmlDocument::SelectSingleNode(std::string_view xpath) const {
  return SelectNodes(xpath).Item(0);
}

XmlNode XmlDocument::FirstChild() const {
  xmlNodePtr first = data_->doc->children;
  return first == nullptr ? XmlNode() : XmlNode(first, data_);
}

XmlNode XmlDocument::CreateElement(std::string_view name) {
  const std::string utf8 = Utf8Name(name, "un elemento");
  xmlNodePtr n = xmlNewDocNode(data_->doc, nullptr, Xml(utf8), nullptr);
  if (n == nullptr) {
    throw XmlError("No hay memoria para crear el elemento XML '" + utf8 + "'");
  }
  data_->detached.push_back(n);
  return XmlNode(n, data_);
}

XmlNode XmlDocument::CreateNode(int type, std::string_view name, std::string_view namespaceUri) {
  if (type != XML_ELEMENT_NODE) {
    throw XmlError("Solo se pueden crear nodos XML de tipo elemento (1), no de tipo " +
                   std::to_string(type));
  }
  if (!namespaceUri.empty()) {
    throw XmlError("No se admiten espacios de nombres XML ('" + Cp1252ToUtf8(namespaceUri) + "')");
  }
  return CreateElement(name);
}

void XmlDocument::AppendChild(XmlNode child) {
  Require(child.node_, "appendChild");
  if (child.doc_ != data_) {
    throw XmlError("El nodo que se quiere añadir pertenece a otro documento XML");
  }
  Append(*data_, AsNode(data_->doc), N(child.node_));
}

void XmlDocument::RemoveChild(XmlNode child) {
  Require(child.node_, "removeChild");
  if (child.doc_ != data_) {
    throw XmlError("El nodo que se quiere quitar pertenece a otro documento XML");
  }
  Remove(*data_, AsNode(data_->doc), N(child.node_));
}

std::string XmlDocument::Serialize() const {
  return SerializeDoc(data_->doc);
}

void XmlDocument::Save(const std::filesystem::path& file) const {
  std::string bytes;
  try {
    bytes = Serialize();
  } catch (const XmlError& e) {
    throw XmlError(std::string("No se pudo guardar ") + file.string() + ": " + e.what(),
                   ErrorPlace{file.string(), {}, -1, {}});
  }
  try {
    WriteFileAtomically(file, bytes);
  } catch (const FileError& e) {
    throw XmlError(e.what(), e.place());
  }
}

// ---- XmlStreamWriter ----------------------------------------------------

namespace {

// Bytes gathered before they go to the encoder or the file.
constexpr size_t kPending = 1 << 16;

// A new document with the declaration of `doc` and its top-level nodes
// other than the root, in order, and then an empty root named `root`.
xmlDocPtr PrologOf(xmlDocPtr doc, const std::string& root) {
  xmlDocPtr copy = xmlNewDoc(doc->version != nullptr ? doc->version : BAD_CAST "1.0");
  if (copy == nullptr) {
    throw XmlError("No hay memoria para escribir el documento XML");
  }
  copy->standalone = doc->standalone;
  if (doc->encoding != nullptr) {
    copy->encoding = xmlStrdup(doc->encoding);
  }
  const xmlNodePtr oldRoot = xmlDocGetRootElement(doc);
  for (xmlNodePtr c = doc->children; c != nullptr; c = c->next) {
    if (c == oldRoot) {
      continue;
    }
    xmlNodePtr n = nullptr;
    if (c->type == XML_DTD_NODE) {
      if (xmlDtdPtr dtd = xmlCopyDtd(reinterpret_cast<xmlDtdPtr>(c))) {
        n = reinterpret_cast<xmlNodePtr>(dtd);
        xmlSetTreeDoc(n, copy);
        copy->intSubset = dtd;
      }
    } else {
      n = xmlDocCopyNode(c, copy, 1);
    }
    if (n == nullptr) {
      xmlFreeDoc(copy);
      throw XmlError("No hay memoria para escribir el documento XML");
    }
    LinkLast(AsNode(copy), n);
  }
  xmlNodePtr r = xmlNewDocNode(copy, nullptr, Xml(root), nullptr);
  if (r == nullptr) {
    xmlFreeDoc(copy);
    throw XmlError("No hay memoria para escribir el documento XML");
  }
  LinkLast(AsNode(copy), r);
  return copy;
}

// A name as it is written: plain ASCII, an XML name. The names of an
// exchange document (letters, digits, '_') pass without the library's check.
std::string_view PlainName(std::string_view name) {
  const auto simple = [](char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (!first && c >= '0' && c <= '9');
  };
  bool plain = !name.empty();
  bool ascii = true;
  for (size_t i = 0; i < name.size(); ++i) {
    plain = plain && simple(name[i], i == 0);
    ascii = ascii && static_cast<unsigned char>(name[i]) < 0x80 && name[i] != '\0';
  }
  if (plain) {
    return name;
  }
  if (!ascii || name.empty() || xmlValidateName(Xml(std::string(name)), 0) != 0) {
    throw XmlError("'" + Cp1252ToUtf8(name) + "' no es un nombre XML válido");
  }
  return name;
}

[[noreturn]] void ControlCharacter(std::string_view value, unsigned char c) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", c);
  std::string shown;
  for (char v : value) {
    if (static_cast<unsigned char>(v) < 0x20 && v != '\t' && v != '\n' && v != '\r') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(v));
      shown += hex;
    } else {
      shown += v;
    }
  }
  throw XmlError("el valor '" + Cp1252ToUtf8(shown) + "' tiene el carácter de control " + code +
                 ", que XML no admite");
}

// Which bytes of program text a value writes as they are: printable ASCII
// but for the markup characters, and in text the tab and the line feed too.
struct Plain {
  bool text[256] = {};
  bool attribute[256] = {};
  constexpr Plain() {
    for (int c = 0x20; c < 0x80; ++c) {
      text[c] = attribute[c] = c != '<' && c != '>' && c != '&';
    }
    attribute['"'] = false;
    text['\t'] = text['\n'] = true;
  }
};
constexpr Plain kPlain;

// Appends a value (program text) as UTF-8 with the serializer's escapes:
// in text < > & and the carriage return; in an attribute also the quote,
// the tab and the line feed. A value ends at its first NUL.
void AppendEscaped(std::string& out, std::string_view value, bool attribute) {
  value = value.substr(0, value.find('\0'));
  const bool* plain = attribute ? kPlain.attribute : kPlain.text;
  const char* p = value.data();
  const char* const end = p + value.size();
  while (p != end) {
    const char* run = p;
    while (p != end && plain[static_cast<unsigned char>(*p)]) {
      ++p;
    }
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) {
      break;
    }
    const auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        if (c < 0x20) {
          ControlCharacter(value, c);
        }
        AppendCp1252AsUtf8(out, std::string_view(p, 1));
        break;
    }
    ++p;
  }
}

}  // namespace

struct XmlStreamWriter::State {
  std::shared_ptr<XmlDocumentData> loaded;
  std::filesystem::path file;  // empty in a trial
  std::optional<AtomicFileWriter> output;
  std::string encoding;
  // Stream: UTF-8 gathered in `pending`, then through `encoder` (none for
  // UTF-8) into the file.
  xmlOutputBufferPtr encoder = nullptr;
  std::exception_ptr failure;  // met by the encoder's output
  std::string pending;
  std::vector<std::string> open;  // names of the open elements
  bool tagOpen = false;           // the last start tag still takes attributes
  bool rootStarted = false;
  std::string name;  // scratch
  // Tree: when the loaded document's top-level nodes cannot be written
  // ahead of a streamed root (an encoding that is not a superset of ASCII,
  // or a DOCTYPE that makes the serializer write XHTML), the new root is
  // built as a tree and serialized whole.
  xmlDocPtr tree = nullptr;
  xmlNodePtr current = nullptr;

  ~State() {
    if (encoder != nullptr) {
      output.reset();  // nothing more reaches the file
      xmlOutputBufferClose(encoder);
    }
    if (tree != nullptr) {
      xmlFreeDoc(tree);
    }
  }

  static int Out(void* context, const char* bytes, int len) {
    auto* s = static_cast<State*>(context);
    if (s->failure) {
      return -1;
    }
    try {
      if (s->output) {
        s->output->Write(std::string_view(bytes, static_cast<size_t>(len)));
      }
    } catch (...) {
      s->failure = std::current_exception();
      return -1;
    }
    return len;
  }

  void Write(std::string_view bytes) {
    if (encoder != nullptr) {
      xmlOutputBufferWrite(encoder, static_cast<int>(bytes.size()), bytes.data());
      Check();
    } else if (output) {
      output->Write(bytes);
    }
  }

  void Push() {
    Write(pending);
    pending.clear();
  }

  void Check() {
    if (failure) {
      std::rethrow_exception(failure);
    }
    if (encoder->error != 0) {
      throw XmlError("No se pudo escribir el documento XML en la codificación " + encoding);
    }
  }

  void Start(std::string_view elementName) {
    name.assign(PlainName(elementName));
    const std::string& n = name;
    if (!rootStarted) {
      rootStarted = true;
      Begin(n);
      return;
    }
    if (open.empty()) {
      throw XmlError("El documento XML ya tiene un elemento raíz");
    }
    if (tree != nullptr) {
      xmlNodePtr e = xmlNewDocNode(tree, nullptr, Xml(n), nullptr);
      if (e == nullptr) {
        throw XmlError("No hay memoria para crear el elemento XML '" + n + "'");
      }
      LinkLast(current, e);
      current = e;
    } else {
      if (tagOpen) {
        pending += '>';
      }
      pending += '<';
      pending += n;
      tagOpen = true;
    }
    open.push_back(n);
  }

  // The declaration and the top-level nodes, then the root's start tag.
  void Begin(const std::string& root) {
    xmlDocPtr prolog = PrologOf(loaded->doc, root);
    std::string bytes;
    try {
      bytes = SerializeDoc(prolog);
    } catch (...) {
      xmlFreeDoc(prolog);
      throw;
    }
    const std::string tail = "<" + root + "/>\n";
    xmlCharEncodingHandlerPtr handler = nullptr;
    const bool ascii = bytes.size() >= tail.size() &&
                       bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0;
    if (ascii) {
      handler = xmlFindCharEncodingHandler(encoding.c_str());
    }
    if (handler == nullptr) {
      tree = prolog;
      current = xmlDocGetRootElement(tree);
      open.push_back(root);
      return;
    }
    xmlFreeDoc(prolog);
    if (output) {
      output->Write(std::string_view(bytes).substr(0, bytes.size() - tail.size()));
    }
    if (std::string_view(handler->name) == "UTF-8") {
      xmlCharEncCloseFunc(handler);  // UTF-8 goes out as it is
    } else {
      encoder = xmlOutputBufferCreateIO(Out, nullptr, this, handler);
      if (encoder == nullptr) {
        xmlCharEncCloseFunc(handler);
        throw XmlError("No hay memoria para escribir el documento XML");
      }
    }
    pending += '<';
    pending += root;
    tagOpen = true;
    open.push_back(root);
  }

  void SetAttribute(std::string_view attributeName, std::string_view value) {
    name.assign(PlainName(attributeName));
    const std::string& n = name;
    if (tree != nullptr) {
      if (open.empty() || current->children != nullptr) {
        throw XmlError("El atributo XML '" + n + "' llega después del contenido del elemento");
      }
      std::string utf8;
      AppendEscaped(utf8, value, /*attribute=*/true);  // the same checks
      utf8.clear();
      AppendCp1252AsUtf8(utf8, value.substr(0, value.find('\0')));
      if (xmlNewProp(current, Xml(n), Xml(utf8)) == nullptr) {
        throw XmlError("No se pudo poner el atributo XML '" + n + "'");
      }
      return;
    }
    if (!tagOpen) {
      throw XmlError("El atributo XML '" + n + "' llega después del contenido del elemento");
    }
    pending += ' ';
    pending += n;
    pending += "=\"";
    AppendEscaped(pending, value, /*attribute=*/true);
    pending += '"';
  }

  void SetText(std::string_view text) {
    if (open.empty()) {
      throw XmlError("Texto XML fuera del elemento raíz");
    }
    text = text.substr(0, text.find('\0'));
    if (text.empty()) {
      return;
    }
    if (tree != nullptr) {
      std::string utf8;
      AppendEscaped(utf8, text, /*attribute=*/false);  // the same checks
      utf8.clear();
      AppendCp1252AsUtf8(utf8, text);
      xmlNodePtr t = xmlNewDocTextLen(tree, Xml(utf8), static_cast<int>(utf8.size()));
      if (t == nullptr) {
        throw XmlError("No hay memoria para el texto del elemento XML");
      }
      LinkLast(current, t);
      return;
    }
    if (tagOpen) {
      pending += '>';
      tagOpen = false;
    }
    AppendEscaped(pending, text, /*attribute=*/false);
    if (pending.size() >= kPending) {
      Push();
    }
  }

  void End() {
    if (open.empty()) {
      throw XmlError("No hay ningún elemento XML abierto que cerrar");
    }
    if (tree != nullptr) {
      current = current->parent;
    } else if (tagOpen) {
      pending += "/>";
      tagOpen = false;
    } else {
      pending += "</";
      pending += open.back();
      pending += '>';
    }
    open.pop_back();
    if (pending.size() >= kPending) {
      Push();
    }
  }

  void Finish() {
    if (!rootStarted || !open.empty()) {
      throw XmlError("El documento XML no está completo: falta cerrar su elemento raíz");
    }
    if (tree != nullptr) {
      const std::string bytes = SerializeDoc(tree);
      if (output) {
        output->Write(bytes);
      }
    } else {
      pending += '\n';
      Push();
      if (encoder != nullptr) {
        xmlOutputBufferFlush(encoder);
        Check();
      }
    }
    if (output) {
      output->Commit();
    }
  }

  // Runs `step`; its errors name the file, as a failed save does.
  template <typename Step>
  void Guard(Step step) {
    try {
      step();
    } catch (const FileError& e) {
      output.reset();
      throw XmlError(e.what(), e.place());
    } catch (const XmlError& e) {
      output.reset();
      if (file.empty()) {
        throw;
      }
      throw XmlError(std::string("No se pudo guardar ") + file.string() + ": " + e.what(),
                     ErrorPlace{file.string(), {}, -1, {}});
    }
  }
};

XmlStreamWriter::XmlStreamWriter(const XmlDocument& loaded, const std::filesystem::path& file)
    : s_(std::make_unique<State>()) {
  InitLibrary();
  s_->loaded = loaded.data_;
  s_->file = file;
  const xmlDocPtr doc = s_->loaded->doc;
  s_->encoding = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  s_->pending.reserve(kPending + 4096);
  if (!file.empty()) {
    s_->Guard([&] { s_->output.emplace(file); });
  }
}

XmlStreamWriter::XmlStreamWriter(const XmlDocument& loaded)
    : XmlStreamWriter(loaded, std::filesystem::path()) {}

XmlStreamWriter::~XmlStreamWriter() = default;

void XmlStreamWriter::StartElement(std::string_view name) {
  s_->Guard([&] { s_->Start(name); });
}

void XmlStreamWriter::Attribute(std::string_view name, std::string_view value) {
  s_->Guard([&] { s_->SetAttribute(name, value); });
}

void XmlStreamWriter::Attribute(std::string_view name, int64_t value) {
  Attribute(name, std::to_string(value));
}

void XmlStreamWriter::Text(std::string_view text) {
  s_->Guard([&] { s_->SetText(text); });
}

void XmlStreamWriter::EndElement() {
  s_->Guard([&] { s_->End(); });
}

void XmlStreamWriter::Commit() {
  s_->Guard([&] { s_->Finish(); });
}

}  // namespace trasvelo::platform
