/*
 * Tests that RegistrosDeGrupo finds the records of a named group directly under
 * /SERVICIO/BLOQUE_DATOS, and that each Registro gives back its dato values by position. A table
 * of cases loads each XML into a platform::XmlDocument and flattens every record to its values
 * through Leer. The cases cover group-name matching, nesting, ordering, encoding and whitespace.
 * Further tests check the text of the data block's first child, reads past a record's last value,
 * and records still read after their document object is gone.
 */
#include "core/DocumentoIntercambio.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace trasvelo::core {
namespace {

using Valores = std::vector<std::vector<std::string>>;

// Every value of every record, by position.
Valores Leer(const platform::XmlDocument& documento, std::string_view seq) {
  // A record with no dato adds an empty row, so the number of rows always equals the number of
  // records found.
  Valores valores;
  for (const Registro& r : RegistrosDeGrupo(documento, seq)) {
    std::vector<std::string> fila;
    for (size_t k = 0; k < r.NumeroValores(); ++k) {
      // Valor(k) for k below NumeroValores is the k-th direct dato child's text, in document
      // order.
      fila.push_back(r.Valor(k));
    }
    valores.push_back(fila);
  }
  return valores;
}

// Wraps a block in the root SERVICIO and BLOQUE_DATOS under a UTF-8 declaration. The values read
// back are therefore code-page bytes, as the expectations spell with \x escapes.
std::string Documento(std::string_view bloque) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO><BLOQUE_DATOS>" +
         std::string(bloque) + "</BLOQUE_DATOS></SERVICIO>";
}

// One table-driven case: nombre labels failures through SCOPED_TRACE, and esperado holds one row
// per record, in record order.
struct Caso {
  const char* nombre;
  std::string xml;
  const char* seq;
  Valores esperado;
};

TEST(DocumentoIntercambio, RecordsOfAGroupAndTheirValuesByPosition) {
  // Two records of two values each; the registros attribute does not decide how many records are
  // read, as a later case checks.
  const std::string materias =
      "<grupo_datos seq=\"MATERIAS\" registros=\"2\">"
      "<grupo_datos><dato nombre_dato=\"X_MATERIAOMG\">10</dato>"
      "<dato nombre_dato=\"D_MATERIAC\">Lengua</dato></grupo_datos>"
      "<grupo_datos><dato nombre_dato=\"X_MATERIAOMG\">11</dato>"
      "<dato nombre_dato=\"D_MATERIAC\">Música</dato></grupo_datos>"
      "</grupo_datos>";
  // The cases fix these rules. Groups are matched by exact, case-sensitive seq. Only groups
  // directly under BLOQUE_DATOS directly under a root named SERVICIO count. Same-named groups
  // contribute their records in document order. A record is a grupo_datos child of the group, and
  // its values are only its direct dato children. nombre_dato is not consulted. Values are all the
  // text below a dato, with comments dropped and blanks kept. Characters the code page lacks read
  // as '?'.
  const std::vector<Caso> casos = {
      {"one group", Documento(materias), "MATERIAS", {{"10", "Lengua"}, {"11", "M\xFAsica"}}},
      {"missing group", Documento(materias), "EMPLEADOS", {}},
      {"empty document", "", "MATERIAS", {}},
      {"two groups of one name, the first one's records first",
       Documento("<grupo_datos seq=\"UNIDADES\"><grupo_datos><dato>a</dato></grupo_datos>"
                 "</grupo_datos>"
                 "<grupo_datos seq=\"MATERIAS\"><grupo_datos><dato>m</dato></grupo_datos>"
                 "</grupo_datos>"
                 "<grupo_datos seq=\"UNIDADES\"><grupo_datos><dato>b</dato></grupo_datos>"
                 "<grupo_datos><dato>c</dato></grupo_datos></grupo_datos>"),
       "UNIDADES",
       {{"a"}, {"b"}, {"c"}}},
      {"a dato nested deeper is no value",
       Documento("<grupo_datos seq=\"MATERIAS\"><grupo_datos><dato>1</dato>"
                 "<otro><dato>hondo</dato></otro><dato>2</dato>"
                 "<grupo_datos><dato>hijo</dato></grupo_datos></grupo_datos></grupo_datos>"),
       "MATERIAS",
       {{"1", "2"}}},
      {"reordered dato moves values; nombre_dato is not read",
       Documento("<grupo_datos seq=\"MATERIAS\"><grupo_datos>"
                 "<dato nombre_dato=\"D_MATERIAC\">Lengua</dato>"
                 "<dato nombre_dato=\"X_MATERIAOMG\">10</dato>"
                 "<dato nombre_dato=\"CUALQUIERA\">x</dato>"
                 "<dato>sin nombre</dato></grupo_datos></grupo_datos>"),
       "MATERIAS",
       {{"Lengua", "10", "x", "sin nombre"}}},
      {"root of another name",
       "<servicio><BLOQUE_DATOS>" + materias + "</BLOQUE_DATOS></servicio>",
       "MATERIAS",
       {}},
      {"data block not under the root",
       "<SERVICIO><OTRO><BLOQUE_DATOS>" + materias + "</BLOQUE_DATOS></OTRO></SERVICIO>",
       "MATERIAS",
       {}},
      {"group name in another case", Documento(materias), "materias", {}},
      {"registros and root attributes are ignored",
       "<SERVICIO modulo=\"X\" registros=\"9\"><BLOQUE_DATOS>"
       "<grupo_datos seq=\"EMPLEADOS\" registros=\"7\"><grupo_datos registros=\"0\">"
       "<dato>e</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>",
       "EMPLEADOS",
       {{"e"}}},
      {"a group holding dato directly has no records",
       Documento("<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2009/2010</dato>"
                 "</grupo_datos>"),
       "ANNO_ACADEMICO",
       {}},
      {"empty values, text below a value, characters outside Windows-1252",
       Documento("<grupo_datos seq=\"DEPENDENCIAS\"><grupo_datos><dato/><dato></dato>"
                 "<dato> a <b>b</b> </dato><dato>Łódź €</dato></grupo_datos>"
                 "<grupo_datos/></grupo_datos>"),
       "DEPENDENCIAS",
       {{"", "", " a b ",
         "?\xF3"
         "d? \x80"},
        {}}},
      {"a group name holding a double quote",
       Documento("<grupo_datos seq='A\"B'><grupo_datos><dato>q</dato></grupo_datos>"
                 "</grupo_datos>"),
       "A\"B",
       {{"q"}}},
      {"a blank next to a comment belongs to the value, in any layout",
       Documento("<grupo_datos seq=\"EMPLEADOS\">\n  <grupo_datos>\n"
                 "    <dato nombre_dato=\"DES_APELLIDO1\"> <!-- nota -->P\xC3\xA9rez</dato>\n"
                 "    <dato><!-- a --> <!-- b -->\n</dato>\n"
                 "    <dato> <![CDATA[ x ]]> </dato>\n"
                 "    <dato>\n<!-- c -->\n</dato>\n"
                 "  </grupo_datos>\n</grupo_datos>"),
       "EMPLEADOS",
       {{" P\xE9rez", " \n", "  x  ", "\n\n"}}},
      {"indented file",
       "<SERVICIO>\n  <BLOQUE_DATOS>\n    <grupo_datos seq=\"TRAMOS_HORARIOS\">\n"
       "      <grupo_datos>\n        <dato>1</dato>\n        <dato>08:00</dato>\n"
       "      </grupo_datos>\n    </grupo_datos>\n  </BLOQUE_DATOS>\n</SERVICIO>\n",
       "TRAMOS_HORARIOS",
       {{"1", "08:00"}}},
  };
  // SCOPED_TRACE attaches the case name to any failure inside this iteration.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    platform::XmlDocument documento;
    // The load result is not checked: the empty-document case relies on a failed load simply
    // yielding no records.
    documento.LoadFromMemory(c.xml);
    EXPECT_EQ(Leer(documento, c.seq), c.esperado);
  }
}

// The export's academic year is the text of the first child of the data
// block: the indentation before it is no child, a blank inside it is text.
TEST(DocumentoIntercambio, FirstChildOfTheDataBlock) {
  // Both layouts expect "  ABC ": the blank before the comment plus " ABC " after it, with the
  // comment itself contributing nothing.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {Documento("<dato> <!-- x --> ABC </dato><grupo_datos seq=\"MATERIAS\"/>"), "  ABC "},
      {"<SERVICIO>\n  <BLOQUE_DATOS>\n    <grupo_datos seq=\"ANNO_ACADEMICO\">\n"
       "      <dato> <!-- x --> ABC </dato>\n    </grupo_datos>\n  </BLOQUE_DATOS>\n"
       "</SERVICIO>\n",
       "  ABC "},
  };
  for (const auto& [xml, texto] : casos) {
    SCOPED_TRACE(xml);
    platform::XmlDocument documento;
    ASSERT_TRUE(documento.LoadFromMemory(xml));
    // FirstChild is taken straight from BLOQUE_DATOS, not from the ANNO_ACADEMICO group, so the
    // same node is read in both layouts.
    const platform::XmlNode primero =
        documento.SelectSingleNode("/SERVICIO/BLOQUE_DATOS").FirstChild();
    // In the indented layout the first node after <BLOQUE_DATOS> is a newline and blanks.
    // Requiring a non-text node shows that whitespace-only text between elements is not kept as a
    // node.
    EXPECT_NE(primero.Name(), "#text");
    EXPECT_EQ(primero.Text(), texto);
  }
}

TEST(DocumentoIntercambio, APositionTheRecordLacksReadsAsEmptyText) {
  platform::XmlDocument documento;
  ASSERT_TRUE(documento.LoadFromMemory(
      Documento("<grupo_datos seq=\"EMPLEADOS\"><grupo_datos><dato>1</dato><dato>Ana</dato>"
                "</grupo_datos></grupo_datos>")));
  // A record with two dato children: positions 0 and 1 hold values, and anything from 2 up is past
  // the end.
  const std::vector<Registro> registros = RegistrosDeGrupo(documento, "EMPLEADOS");
  ASSERT_EQ(registros.size(), 1u);
  EXPECT_EQ(registros[0].NumeroValores(), 2u);
  EXPECT_EQ(registros[0].Valor(1), "Ana");
  // Reading past the last value, whether just past or far past, gives an empty string rather than
  // failing.
  EXPECT_EQ(registros[0].Valor(2), "");
  EXPECT_EQ(registros[0].Valor(1000), "");
  // Nodo is the record's own grupo_datos element.
  EXPECT_EQ(registros[0].Nodo().Name(), "grupo_datos");
}

TEST(DocumentoIntercambio, RecordsOutliveTheDocumentObject) {
  std::vector<Registro> registros;
  {
    platform::XmlDocument documento;
    ASSERT_TRUE(documento.LoadFromMemory(Documento(
        "<grupo_datos seq=\"CURSOS_DEL_CENTRO\"><grupo_datos><dato>6001</dato></grupo_datos>"
        "</grupo_datos>")));
    // The records are copied out before the closing brace destroys documento.
    registros = RegistrosDeGrupo(documento, "CURSOS_DEL_CENTRO");
  }
  ASSERT_EQ(registros.size(), 1u);
  // The value still reads after documento's destruction, so a Registro keeps what Valor needs
  // beyond the XmlDocument's lifetime.
  EXPECT_EQ(registros[0].Valor(0), "6001");
}

}  // namespace
}  // namespace trasvelo::core
