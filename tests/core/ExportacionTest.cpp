// The export: the solved timetable (SOLUC) and the import's working tables
// written back as an exchange document, checked by reading the document back.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Catalogo.h"
#include "core/EstadoPrograma.h"
#include "core/Mensajes.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/exportacion/Exportacion.h"
#include "platform/Clock.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "platform/XmlDom.h"
#include "support/Child.h"
#include "support/InterfazGuionizada.h"
#include "support/TablaRetenida.h"
#include "support/TablasLibres.h"
#include "support/TempDir.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using platform::FieldDef;
using platform::FieldType;
using platform::OpenMode;
using platform::XmlDocument;
using platform::XmlNode;

// ---- Working tables ------------------------------------------------------

// One record: field name -> value, in UTF-8; numbers in decimal.
using Fila = std::map<std::string, std::string>;
// Table name -> its records, in table order.
using Tablas = std::map<std::string, std::vector<Fila>>;

// A character field of the given width. N makes an integer field, whose width is passed as 0.
FieldDef C(const char* nombre, int ancho) {
  return {nombre, FieldType::Text, ancho};
}
FieldDef N(const char* nombre) {
  return {nombre, FieldType::Integer, 0};
}

// The layouts the import writes, and the host's solution table as our
// fixtures define it (DIA and HORA numeric, or character when asked; PROF
// character, or numeric when asked).
std::vector<FieldDef> Diseno(const std::string& tabla, bool solucDeTexto, bool profNumerico) {
  // Tables the catalog defines keep the catalog's layout. Only names it does not know, in practice
  // SOLUC, get the fixture layout below.
  if (const core::catalogo::Tabla* escrita = core::catalogo::Buscar(tabla))
    return escrita->Definicion();
  // Field order matters here: indexes 0, 1 and 2 are PROF, DIA and HORA, which the two options
  // below replace by position.
  std::vector<FieldDef> campos = {C("PROF", 10), N("DIA"),          N("HORA"),      C("MARCO", 1),
                                  C("ASIG", 10), C("CODGRUPO", 10), C("TAREA", 10), C("AULA", 10)};
  if (solucDeTexto) {
    campos[1] = C("DIA", 2);
    campos[2] = C("HORA", 2);
  }
  if (profNumerico)
    campos[0] = N("PROF");
  return campos;
}

// The tables the export reads: the import's, and the host's solution.
const std::vector<std::string> kTablas = [] {
  std::vector<std::string> tablas;
  for (const core::catalogo::Tabla* tabla : core::catalogo::kTablas) {
    if (tabla->Exportada())
      tablas.emplace_back(tabla->nombre);
  }
  tablas.emplace_back(core::catalogo::kSoluc);
  return tablas;
}();

// Creates all ten tables in `dir`, each holding the rows given for it.
void CrearTablas(const fs::path& dir, const Tablas& tablas, bool solucDeTexto = false,
                 bool profNumerico = false) {
  // Every table is created even when no rows are given, so the export finds an empty table rather
  // than a missing file.
  for (const std::string& nombre : kTablas) {
    const auto campos = Diseno(nombre, solucDeTexto, profNumerico);
    platform::CreateTable(dir, nombre + ".DBF", campos);
    auto filas = tablas.find(nombre);
    if (filas == tablas.end())
      continue;
    platform::Table tabla(dir, nombre + ".DBF");
    tabla.Open(OpenMode::Exclusive);
    for (const Fila& fila : filas->second) {
      tabla.Append();
      for (const auto& [campo, valor] : fila) {
        // The field's type comes from the layout by name. A name the layout lacks is treated as
        // text, and a repeated name takes its last definition.
        FieldType tipo = FieldType::Text;
        for (const auto& def : campos) {
          if (def.name == campo)
            tipo = def.type;
        }
        switch (tipo) {
          case FieldType::Integer:
            // std::stoll throws on a non-numeric value, so fixtures must give decimal digits for
            // numeric fields (here DIA, HORA, and PROF when numeric).
            tabla.SetInteger(campo, std::stoll(valor));
            break;
          case FieldType::Float:
            tabla.SetFloat(campo, std::stod(valor));
            break;
          case FieldType::Logical:
            // A logical field is true only for "T"; any other text stores false.
            tabla.SetBoolean(campo, valor == "T");
            break;
          case FieldType::Text:
            // Text is stored as Windows-1252, so fixtures written in UTF-8 reach the DBF as the
            // code-page bytes the export reads.
            tabla.SetString(campo, platform::Utf8To1252(valor));
            break;
        }
      }
      // Each row is posted before the next Append, and the table is closed before the export opens
      // it.
      tabla.Post();
    }
    tabla.Close();
  }
}

// The tables named in `cambios` replace those of `base`.
Tablas Con(Tablas base, const Tablas& cambios) {
  // Replaces a whole table rather than merging rows. Giving a table an empty vector therefore
  // empties it, as the PERIODOS case does.
  for (const auto& [nombre, filas] : cambios)
    base[nombre] = filas;
  return base;
}

// One SOLUC entry with TAREA and AULA empty unless given. Values stay text here; CrearTablas
// converts DIA and HORA by the field type.
Fila Entrada(const std::string& prof, const std::string& dia, const std::string& hora,
             const std::string& marco, const std::string& asig, const std::string& grupo,
             const std::string& tarea = "", const std::string& aula = "") {
  return {{"PROF", prof}, {"DIA", dia},        {"HORA", hora},   {"MARCO", marco},
          {"ASIG", asig}, {"CODGRUPO", grupo}, {"TAREA", tarea}, {"AULA", aula}};
}

// One DIASHORAST row. The tests pair an entry's DIA 3 and HORA 2 with DIHO "32", and a frame given
// in MARCO.
Fila Tramo(const std::string& diho, const std::string& marco, const std::string& dia,
           const std::string& codigo, const std::string& desde, const std::string& hasta) {
  return {{"DIHO", diho},      {"MARCO", marco},     {"DIA", dia},
          {"CODDIHO", codigo}, {"HORADESDE", desde}, {"HORAHASTA", hasta}};
}

// One teacher, P1, and what the lookups need. Slot 11 exists in both frames,
// frame "0" first; the first period row is the one exported.
Tablas Base() {
  // The times give the worked minute values the cases expect: 08:30–09:25 is 510–565 (8·60+30,
  // 9·60+25), 09:25–10:20 is 565–620, 17:05–18:00 is 1025–1080, and frame "1"'s 8:00–8:50 is
  // 480–530. ASIGNOMT2 lists MAT for course C200 (M200) before C100 (MXX), so the course chosen
  // decides the subject.
  return {
      {"PROFT", {{{"ABREV", "P1"}, {"X_EMPLEADO", "E1"}, {"F_TOMAPOS", "01/09/2009"}}}},
      {"DIASHORAST",
       {Tramo("11", "0", "1", "T11", "08:30", "09:25"),
        Tramo("11", "1", "1", "T11B", "8:00", "8:50"),
        Tramo("32", "0", "3", "T32", "09:25", "10:20"),
        Tramo("55", "0", "5", "T55", "17:05", "18:00")}},
      {"PERIODOS",
       {{{"CJORNADA", "JM"}, {"FECINI", "15/09/2009"}, {"FECFIN", "22/06/2010"}},
        {{"CJORNADA", "JT"}, {"FECINI", "01/01/2010"}, {"FECFIN", "31/01/2010"}}}},
      {"ASIGT", {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M100"}, {"CLAVECURSO", "C100"}}}},
      {"GRUPOST",
       {{{"ABREV", "1A"}, {"CLAVE", "U1"}, {"CLAVECURSO", "C999"}},
        {{"ABREV", "2B"}, {"CLAVE", "U2"}, {"CLAVECURSO", "C200"}}}},
      {"ASIGNOMT",
       {{{"COD", "MAT"}, {"CODTAREA", ""}},
        {{"COD", "GUA"}, {"CODTAREA", "T77"}, {"ESTAREA", "T"}}}},
      {"ASIGNOMT2",
       {{{"COD", "MAT"}, {"OFERTAMATRI", "C200"}, {"MATERIA", "M200"}},
        {{"COD", "MAT"}, {"OFERTAMATRI", "C100"}, {"MATERIA", "MXX"}}}},
  };
}

// ---- Exchange documents --------------------------------------------------

std::string Documento(const std::string& bloque, const std::string& declaracion =
                                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>") {
  // The root carries tipo="O" and autor="Centro"; the written document is expected to carry
  // tipo="I" and autor="HORARIOS" instead.
  return declaracion +
         "\n<SERVICIO modulo=\"HORARIOS\" tipo=\"O\" autor=\"Centro\"><BLOQUE_DATOS>" + bloque +
         "</BLOQUE_DATOS></SERVICIO>\n";
}

// A document as Racima exports it: the academic year first, other groups
// after it.
std::string DocumentoNormal() {
  // The EMPLEADOS group is old content that the export must not carry over.
  return Documento(
      "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2009/2010</dato>"
      "</grupo_datos><grupo_datos seq=\"EMPLEADOS\"><grupo_datos><dato>x</dato></grupo_datos>"
      "</grupo_datos>");
}

fs::path Salida(const fs::path& archivo) {
  // The output lies next to the document, named with a fifteen-character prefix: "horario.xml"
  // gives "ResultadoVelmoshorario.xml".
  return archivo.parent_path() / ("ResultadoVelmos" + archivo.filename().string());
}

// The fecha attribute of the root replaced by "#".
std::string SinFecha(const std::string& xml) {
  // Captures everything up to the opening quote of fecha inside the SERVICIO start tag. Only the
  // first match is replaced, so the clock-dependent date compares as "#".
  static const std::regex fecha("(<SERVICIO [^>]*fecha=\")[^\"]*\"");
  return std::regex_replace(xml, fecha, "$1#\"", std::regex_constants::format_first_only);
}

// The document as an outline, one line per node, two blanks of indent per
// level: an element with its attributes in written order, a dato with its
// text; comments, instructions and stray text shown as such. Text is UTF-8.
void Esquema(const XmlNode& nodo, int nivel, std::string& salida) {
  // Names and texts come back as code-page bytes and are converted so the outline compares with
  // UTF-8 literals.
  const std::string nombre = platform::Cp1252ToUtf8(nodo.Name());
  std::string linea(2 * nivel, ' ');
  // Text and comment nodes are printed with their quoted value. Any other node, a processing
  // instruction included, is printed by name like an element.
  if (nombre == "#text" || nombre == "#comment") {
    salida += linea + nombre + " '" + platform::Cp1252ToUtf8(nodo.Text()) + "'\n";
    return;
  }
  linea += nombre;
  const auto atributos = nodo.SelectNodes("@*");
  for (size_t i = 0; i < atributos.Length(); ++i) {
    const XmlNode a = atributos.Item(i);
    const std::string an = platform::Cp1252ToUtf8(a.Name());
    // fecha is masked here as SinFecha masks it in the raw bytes, so outlines from different days
    // still match.
    linea += " " + an + "=" + (an == "fecha" ? "#" : platform::Cp1252ToUtf8(a.Text()));
  }
  const auto hijos = nodo.SelectNodes("node()");
  // A dato with at most one child node prints on one line with its text. One with several
  // children, such as text around a comment, is printed as a subtree.
  if (nombre == "dato" && hijos.Length() <= 1) {
    salida += linea + ": " + platform::Cp1252ToUtf8(nodo.Text()) + "\n";
    return;
  }
  salida += linea + "\n";
  for (size_t i = 0; i < hijos.Length(); ++i)
    Esquema(hijos.Item(i), nivel + 1, salida);
}

std::string Esquema(const XmlDocument& doc) {
  std::string salida;
  // "/node()" yields every top-level node, so instructions and comments around the root appear in
  // the outline besides the root itself.
  const auto nodos = doc.SelectNodes("/node()");
  for (size_t i = 0; i < nodos.Length(); ++i)
    Esquema(nodos.Item(i), 0, salida);
  return salida;
}

// The parsed document serves queries, while the raw bytes let tests check the declaration, the
// encoding and the exact layout.
struct Leido {
  XmlDocument doc;
  std::string bytes;
};

std::unique_ptr<Leido> Leer(const fs::path& archivo) {
  auto leido = std::make_unique<Leido>();
  leido->bytes = ReadFile(archivo);
  // EXPECT rather than ASSERT, so a document that fails to load still returns, and queries on it
  // then find nothing.
  EXPECT_TRUE(leido->doc.Load(archivo)) << leido->doc.LoadError();
  return leido;
}

// Each node matched is one teacher's group inside HORARIOS_REGULARES.
const char* const kProfesores =
    "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos";

// The values of every activity group of the document, in document order, each
// as its eleven dato texts joined by '|'. Checks on the way what every
// export must hold: teachers and activities numbered from 1 without gaps and
// each teacher's registros equal to its activity groups.
std::vector<std::string> Actividades(const XmlDocument& doc) {
  std::vector<std::string> actividades;
  const auto profesores = doc.SelectNodes(kProfesores);
  for (size_t p = 0; p < profesores.Length(); ++p) {
    const XmlNode profesor = profesores.Item(p);
    // Teachers are numbered by position from 1: the first is HORARIO_REGULAR_PROFESOR_1.
    EXPECT_EQ(profesor.Attribute("seq"), "HORARIO_REGULAR_PROFESOR_" + std::to_string(p + 1));
    const auto grupos = profesor.SelectNodes("grupo_datos");
    // registros must equal the number of activity groups, so a teacher with no entries carries
    // registros="0".
    EXPECT_EQ(profesor.Attribute("registros"), std::to_string(grupos.Length()));
    for (size_t a = 0; a < grupos.Length(); ++a) {
      EXPECT_EQ(grupos.Item(a).Attribute("seq"), "ACTIVIDAD_" + std::to_string(a + 1));
      const auto datos = grupos.Item(a).SelectNodes("dato");
      // The eleven values are, in order, N_DIASEMANA, X_TRAMO, X_DEPENDENCIA, X_UNIDAD,
      // X_OFERTAMATRIG, X_MATERIAOMG, F_INICIO, F_FIN, N_HORINI, N_HORFIN and X_ACTIVIDAD, as the
      // full document test spells out.
      EXPECT_EQ(datos.Length(), 11u);
      std::string valores;
      for (size_t d = 0; d < datos.Length(); ++d) {
        valores += (d ? "|" : "") + platform::Cp1252ToUtf8(datos.Item(d).Text());
      }
      actividades.push_back(valores);
    }
  }
  return actividades;
}

// ---- The fixture -----------------------------------------------------------

class ExportacionTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the trabajo and programa directories already
  // exist when estado is built from their paths.
  ExportacionTest() : estado(core::Directorios{trabajo.path(), programa.path()}) {}

  // Writes the document into carpeta. Its name may hold a subfolder, which must already exist.
  fs::path Archivo(const std::string& xml, const std::string& nombre = "horario.xml") {
    const fs::path archivo = carpeta / nombre;
    WriteFile(archivo, xml);
    return archivo;
  }

  // Runs the export with the file dialog confirming `archivo` (or cancelled).
  void Exportar(const std::optional<fs::path>& archivo) {
    // Queues the dialog's answer, which core::Exportar takes when it asks for a file. nullopt
    // stands for a cancelled dialog.
    ui.archivos.push_back(archivo);
    core::Exportar(estado, ui);
  }

  // True when no table in either directory is still held, whether the run ended in success or
  // failure.
  bool TablasCerradas() { return TablasLibres(trabajo.path(), programa.path()); }

  // What every failed export leaves: the cursor shown and restored before
  // the one message, run result and buttons untouched, the window open and
  // no tables held.
  void ComprobarFallo(const std::string& mensaje) {
    // The exact call sequence: one dialog, the busy cursor on and off, then the single message.
    // Any extra call, such as disabling buttons, fails the check.
    EXPECT_EQ(ui.llamadas,
              (std::vector<std::string>{"ElegirArchivo", "Cursor: 1", "Cursor: 0", mensaje}));
    EXPECT_EQ(estado.resultado, 0);
    EXPECT_TRUE(TablasCerradas());
  }

  // The one error line shown, or an empty text.
  std::string Error() const {
    // An empty result covers both no error and several errors, so comparing it with an expected
    // text catches either.
    const auto errores = ui.Errores();
    return errores.size() == 1 ? errores[0] : std::string();
  }

  TempDir trabajo;
  TempDir programa;
  TempDir carpeta;
  core::EstadoPrograma estado;
  InterfazGuionizada ui;
};

// Dates of the first PERIODOS row in Base; later rows are not used.
const std::string F = "15/09/2009|22/06/2010";  // the first period row's dates

// ---- Activity values -------------------------------------------------------

struct CasoActividad {
  const char* nombre;
  Tablas tablas;  // replacing those of Base()
  std::vector<std::string> actividades;
  bool solucDeTexto = false;
  bool profNumerico = false;
};

// For each case the fixture rebuilds the tables, exports DocumentoNormal and compares every
// activity's eleven values with the expected lines.
TEST_F(ExportacionTest, ValoresDeLasActividades) {
  // Reading "1|T11|A1|U1|C100|M100|" + F + "|510|565|1": day 1, slot T11, room A1, unit U1
  // (GRUPOST for 1A), course C100 and subject M100 (ASIGT for MAT/1A), the period dates, 08:30 and
  // 09:25 as minutes, activity 1. Entries with no slot keep empty day and slot and 0–0 times. Day
  // 0 entries are dropped. PROF values that are not an exact PROFT ABREV, such as PX or p1, are
  // dropped.
  const std::vector<CasoActividad> casos = {
      {"una entrada con asignación, grupo y aula",
       {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A", "", "A1")}}},
       {"1|T11|A1|U1|C100|M100|" + F + "|510|565|1"}},
      {"un profesor sin entradas", {}, {}},
      {"días 0 ni contados ni numerados",
       {{"SOLUC",
         {Entrada("P1", "0", "0", "0", "MAT", "1A"), Entrada("P1", "3", "2", "0", "MAT", "1A"),
          Entrada("P1", "0", "4", "0", "MAT", "1A"), Entrada("P1", "5", "5", "0", "MAT", "1A")}}},
       {"3|T32||U1|C100|M100|" + F + "|565|620|1", "5|T55||U1|C100|M100|" + F + "|1025|1080|1"}},
      {"PROF que no es ABREV de PROFT, ni en otra caja",
       {{"SOLUC",
         {Entrada("PX", "1", "1", "0", "MAT", "1A"), Entrada("p1", "1", "1", "0", "MAT", "1A"),
          Entrada("P1", "3", "2", "0", "MAT", "1A")}}},
       {"3|T32||U1|C100|M100|" + F + "|565|620|1"}},
      {"sin tramo que corresponda",
       {{"SOLUC", {Entrada("P1", "2", "9", "0", "MAT", "1A")}}},
       {"|||U1|C100|M100|" + F + "|0|0|1"}},
      {"dos marcos: MARCO 1 toma el tramo de su marco; MARCO vacío ninguno",
       {{"SOLUC",
         {Entrada("P1", "1", "1", "1", "MAT", "1A"), Entrada("P1", "1", "1", "", "MAT", "1A")}}},
       {"1|T11B||U1|C100|M100|" + F + "|480|530|1", "|||U1|C100|M100|" + F + "|0|0|1"}},
      {"clave de actividad: TAREA, CODTAREA o 1",
       {{"SOLUC",
         {Entrada("P1", "1", "1", "0", "GUA", "", "TX"),
          Entrada("P1", "1", "1", "0", "GUA", "", "  "),
          Entrada("P1", "1", "1", "0", "ZZZ", "1A")}}},
       {"1|T11|||||" + F + "|510|565|TX", "1|T11|||||" + F + "|510|565|T77",
        "1|T11||U1|C999||" + F + "|510|565|1"}},
      {"sin ASIGT: curso de GRUPOST y materia de ASIGNOMT2",
       {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "2B")}}},
       {"1|T11||U2|C200|M200|" + F + "|510|565|1"}},
      {"ASIGT sin CLAVE: materia de ASIGNOMT2 con el curso de ASIGT",
       {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}},
        {"ASIGT", {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVECURSO", "C100"}}}}},
       {"1|T11||U1|C100|MXX|" + F + "|510|565|1"}},
      {"las claves distinguen mayúsculas",
       {{"SOLUC", {Entrada("P1", "1", "1", "0", "mat", "1a")}}},
       {"1|T11|||||" + F + "|510|565|1"}},
      {"el primer registro de cada clave",
       {{"SOLUC",
         {Entrada("P1", "1", "1", "0", "MAT", "1A"), Entrada("P1", "1", "1", "0", "GUA", "")}},
        {"ASIGT",
         {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M100"}, {"CLAVECURSO", "C100"}},
          {{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M101"}, {"CLAVECURSO", "C101"}}}},
        {"GRUPOST", {{{"ABREV", "1A"}, {"CLAVE", "U1"}}, {{"ABREV", "1A"}, {"CLAVE", "U1X"}}}},
        {"ASIGNOMT",
         {{{"COD", "GUA"}, {"CODTAREA", "T77"}}, {{"COD", "GUA"}, {"CODTAREA", "T78"}}}},
        {"DIASHORAST",
         {Tramo("11", "0", "1", "T11", "08:30", "09:25"),
          Tramo("11", "0", "1", "T11X", "10:00", "11:00")}}},
       {"1|T11||U1|C100|M100|" + F + "|510|565|1", "1|T11|||||" + F + "|510|565|T77"}},
      {"AULA en blanco vacía, cualquier otra tal cual",
       {{"SOLUC",
         {Entrada("P1", "1", "1", "0", "MAT", "1A", "", "   "),
          Entrada("P1", "1", "1", "0", "MAT", "1A", "", " B 2")}}},
       {"1|T11||U1|C100|M100|" + F + "|510|565|1", "1|T11| B 2|U1|C100|M100|" + F + "|510|565|1"}},
      {"PERIODOS vacía: fechas vacías",
       {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}}, {"PERIODOS", {}}},
       {"1|T11||U1|C100|M100|||510|565|1"}},
      {"comilla en ABREV",
       {{"PROFT", {{{"ABREV", "D'AR"}, {"X_EMPLEADO", "E1"}}}},
        {"SOLUC",
         {Entrada("D'AR", "1", "1", "0", "MAT", "1A"), Entrada("D", "3", "2", "0", "MAT", "1A")}}},
       {"1|T11||U1|C100|M100|" + F + "|510|565|1"}},
      {"DIA y HORA en campos de caracteres",
       {{"SOLUC",
         {Entrada("P1", "3", "2", "0", "MAT", "1A"), Entrada("P1", "0", "0", "0", "MAT", "1A")}}},
       {"3|T32||U1|C100|M100|" + F + "|565|620|1"},
       true},
      // Another writer's numeric PROF goes through the filter, which compares
      // it as a number.
      {"PROF en un campo numérico",
       {{"PROFT", {{{"ABREV", "12"}, {"X_EMPLEADO", "E1"}}}},
        {"SOLUC",
         {Entrada("12", "1", "1", "0", "MAT", "1A"), Entrada("13", "3", "2", "0", "MAT", "1A"),
          Entrada("12", "3", "2", "0", "MAT", "1A")}}},
       {"1|T11||U1|C100|M100|" + F + "|510|565|1", "3|T32||U1|C100|M100|" + F + "|565|620|1"},
       false,
       true},
  };
  // Further readings: TAREA wins as activity key, then ASIGNOMT's CODTAREA, else "1"; a blank
  // TAREA counts as none. Without ASIGT the unit's course from GRUPOST picks the ASIGNOMT2 subject
  // (2B → C200 → M200). With only the first matching record of each table used, ASIGT's M101,
  // GRUPOST's U1X, CODTAREA T78 and slot T11X never appear.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // A fresh ui each case so the call log, the errors and the dialog queue start empty.
    ui = InterfazGuionizada();
    CrearTablas(trabajo.path(), Con(Base(), caso.tablas), caso.solucDeTexto, caso.profNumerico);
    const fs::path archivo = Archivo(DocumentoNormal());
    // Removing the previous case's output keeps Leer from passing on a stale document if this
    // export writes nothing.
    fs::remove(Salida(archivo));
    Exportar(archivo);
    ASSERT_EQ(ui.Errores(), std::vector<std::string>{});
    ASSERT_EQ(estado.resultado, 1);
    const auto leido = Leer(Salida(archivo));
    // Exactly one teacher group even with no entries, as the "un profesor sin entradas" case
    // shows.
    EXPECT_EQ(leido->doc.SelectNodes(kProfesores).Length(), 1u);
    EXPECT_EQ(Actividades(leido->doc), caso.actividades);
  }
}

// ---- The written document ------------------------------------------------

// Today's date as the C locale writes it, for the fecha attribute.
std::string Hoy() {
  // dd/mm/yyyy from the local date, the prefix expected for fecha outside Windows.
  const platform::LocalDate hoy = platform::TodayLocal();
  char texto[64];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", hoy.day, hoy.month,
                hoy.yearsSince1900 + 1900);
  return texto;
}

TEST_F(ExportacionTest, DocumentoEscritoEnSuOrdenYSinEspacios) {
  CrearTablas(trabajo.path(),
              Con(Base(), {{"PROFT",
                            {{{"ABREV", "P1"}, {"X_EMPLEADO", "E1"}, {"F_TOMAPOS", "01/09/2009"}},
                             {{"ABREV", "P2"}, {"X_EMPLEADO", "E2"}}}},
                           {"SOLUC",
                            {Entrada("P1", "1", "1", "0", "MAT", "1A", "", "A1"),
                             Entrada("P2", "0", "0", "0", "MAT", "1A")}}}));
  const fs::path archivo = Archivo(DocumentoNormal());
  // Taken before and after the export, so a run that crosses midnight still matches one of the two
  // dates.
  const std::string antes = Hoy();
  Exportar(archivo);
  const std::string despues = Hoy();
  ASSERT_EQ(ui.Errores(), std::vector<std::string>{});

  const auto leido = Leer(Salida(archivo));
  // The whole file byte for byte: no whitespace between elements, C_ANNO cut from "2009/2010" to
  // "2009", P2's day-0 entry dropped, leaving registros="0", and P2's missing F_TOMAPOS written as
  // an empty element.
  EXPECT_EQ(SinFecha(leido->bytes),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SERVICIO modulo=\"HORARIOS\" tipo=\"I\" autor=\"HORARIOS\" fecha=\"#\">"
            "<BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2009"
            "</dato></grupo_datos><grupo_datos seq=\"HORARIOS_REGULARES\" registros=\"2\">"
            "<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_1\" registros=\"1\">"
            "<dato nombre_dato=\"X_EMPLEADO\">E1</dato><dato nombre_dato=\"F_TOMAPOS\">01/09/2009"
            "</dato><grupo_datos seq=\"ACTIVIDAD_1\"><dato nombre_dato=\"N_DIASEMANA\">1</dato>"
            "<dato nombre_dato=\"X_TRAMO\">T11</dato><dato nombre_dato=\"X_DEPENDENCIA\">A1</dato>"
            "<dato nombre_dato=\"X_UNIDAD\">U1</dato><dato nombre_dato=\"X_OFERTAMATRIG\">C100"
            "</dato><dato nombre_dato=\"X_MATERIAOMG\">M100</dato>"
            "<dato nombre_dato=\"F_INICIO\">15/09/2009</dato><dato nombre_dato=\"F_FIN\">22/06/2010"
            "</dato><dato nombre_dato=\"N_HORINI\">510</dato><dato nombre_dato=\"N_HORFIN\">565"
            "</dato><dato nombre_dato=\"X_ACTIVIDAD\">1</dato></grupo_datos></grupo_datos>"
            "<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_2\" registros=\"0\">"
            "<dato nombre_dato=\"X_EMPLEADO\">E2</dato><dato nombre_dato=\"F_TOMAPOS\"/>"
            "</grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>\n");

  const std::string fecha = leido->doc.DocumentElement().Attribute("fecha");
#ifndef _WIN32
  // Without a locale of its own: day/month/four-digit year and 24-hour time.
  EXPECT_TRUE(std::regex_match(fecha, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << fecha;
  // rfind(x, 0) == 0 is a starts-with test on the date part.
  EXPECT_TRUE(fecha.rfind(antes, 0) == 0 || fecha.rfind(despues, 0) == 0) << fecha;
#else
  // The user's short date and long time, as the system writes them.
  const std::string ahora = platform::UserDateTimeNow();
  // Only the date before the first blank is compared. The length check requires some time part of
  // more than four characters after it.
  const std::string dia = ahora.substr(0, ahora.find(' '));
  EXPECT_EQ(fecha.substr(0, fecha.find(' ')), dia) << fecha;
  EXPECT_GT(fecha.size(), dia.size() + 4) << fecha;
  (void)antes;
  (void)despues;
#endif
}

TEST_F(ExportacionTest, DeclaracionYNodosDeNivelSuperiorSeConservan) {
  // An ISO-8859-1 document with an instruction and comments around its root:
  // the written file keeps its declaration and encoding and every other
  // top-level node, ahead of the new root.
  CrearTablas(trabajo.path(),
              Con(Base(), {{"PROFT", {{{"ABREV", "P1"}, {"X_EMPLEADO", "Peña"}}}},
                           {"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A", "", "Aula·1")}}}));
  // Every non-ASCII character here exists in Windows-1252, so the converted bytes match the
  // ISO-8859-1 declaration.
  const std::string latin1 = platform::Utf8To1252(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?aplicacion version=\"2\"?>\n"
      "<!-- exportado -->\n<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\">"
      "<dato>2010/2011</dato></grupo_datos><grupo_datos seq=\"EMPLEADOS\"><grupo_datos>"
      "<dato>Muñoz</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>\n"
      "<!-- fin -->\n");
  const fs::path archivo = Archivo(latin1);
  Exportar(archivo);
  ASSERT_EQ(ui.Errores(), std::vector<std::string>{});

  const auto leido = Leer(Salida(archivo));
  const std::string& bytes = leido->bytes;
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u) << bytes;
  // "Peña" from PROFT is written as a single byte, in the document's own encoding.
  EXPECT_NE(bytes.find("Pe\xF1"
                       "a"),
            std::string::npos);  // one byte, as Latin-1 holds it
  EXPECT_NE(bytes.find("Aula\xB7"
                       "1"),
            std::string::npos);
  // The old EMPLEADOS content, written here as UTF-8 bytes, must not reach the output in any form.
  EXPECT_EQ(bytes.find("Muñoz"), std::string::npos);
  const std::string esquema = Esquema(leido->doc);
  // The outline up to BLOQUE_DATOS: the instruction and both comments, including the one that
  // followed the old root, come before the new root.
  EXPECT_EQ(esquema.substr(0, esquema.find("  BLOQUE_DATOS")),
            "aplicacion\n"
            "#comment ' exportado '\n"
            "#comment ' fin '\n"
            "SERVICIO modulo=HORARIOS tipo=I autor=HORARIOS fecha=#\n");
  EXPECT_NE(esquema.find("    dato nombre_dato=X_EMPLEADO: Peña\n"), std::string::npos) << esquema;
  EXPECT_NE(esquema.find("      dato nombre_dato=X_DEPENDENCIA: Aula·1\n"), std::string::npos);
  // The year is cut from the source's "2010/2011".
  EXPECT_NE(esquema.find("dato nombre_dato=C_ANNO: 2010\n"), std::string::npos);
}

TEST_F(ExportacionTest, AnnoAcademicoDelPrimerHijoDeBloqueDatos) {
  struct Caso {
    const char* nombre;
    std::string bloque;
    std::string anno;  // UTF-8
  };
  // Each expectation is the first four characters of all the text below BLOQUE_DATOS's first
  // child, or all of it when shorter. "20"+"1"+"5/16" gives "2015"; a first text node "2011-12"
  // gives "2011"; "  ABC " gives "  AB"; and "Año 2009" keeps the ñ whole.
  const std::vector<Caso> casos = {
      {"curso de nueve caracteres",
       "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato>2009/2010</dato></grupo_datos>", "2009"},
      {"dos caracteres", "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato>09</dato></grupo_datos>", "09"},
      {"el primer hijo, se llame como se llame",
       "<grupo_datos seq=\"EMPLEADOS\"><dato>1998</dato><dato>x</dato></grupo_datos>"
       "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato>2009</dato></grupo_datos>",
       "1998"},
      {"todo el texto bajo el hijo",
       "<grupo_datos><dato>20</dato><dato>1</dato><dato>5/16</dato></grupo_datos>", "2015"},
      {"un texto como primer hijo", "2011-12<grupo_datos seq=\"ANNO_ACADEMICO\"/>", "2011"},
      {"documento con sangrías",
       "\n    <grupo_datos seq=\"ANNO_ACADEMICO\">\n      <dato>2026</dato>\n    </grupo_datos>\n",
       "2026"},
      {"un blanco junto a un comentario es texto",
       "\n  <grupo_datos seq=\"ANNO_ACADEMICO\">\n    <dato> <!-- x --> ABC </dato>\n"
       "  </grupo_datos>\n",
       "  AB"},
      {"cuatro caracteres, no cuatro bytes", "<grupo_datos><dato>Año 2009</dato></grupo_datos>",
       "Año "},
  };
  CrearTablas(trabajo.path(), Base());
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    ui = InterfazGuionizada();
    const fs::path archivo = Archivo(Documento(caso.bloque));
    Exportar(archivo);
    ASSERT_EQ(ui.Errores(), std::vector<std::string>{});
    const auto leido = Leer(Salida(archivo));
    // The year's dato is read as code-page text and converted, so "Año " compares as four UTF-8
    // characters.
    EXPECT_EQ(platform::Cp1252ToUtf8(
                  leido->doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS/grupo_datos[1]/dato").Text()),
              caso.anno);
    // Whatever the first child was, the written first group is ANNO_ACADEMICO.
    EXPECT_EQ(leido->doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS/*[1]").Attribute("seq"),
              "ANNO_ACADEMICO");
    // Nothing of the old content survives.
    EXPECT_EQ(leido->doc.SelectNodes("//grupo_datos").Length(), 3u);
  }
}

// ---- Completion, the file dialog and the output file ------------------------

TEST_F(ExportacionTest, CompletaEnAmbosModos) {
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    SCOPED_TRACE(modo);
    ui = InterfazGuionizada();
    // resultado is reset so that the check for 1 below proves this run set it.
    estado.modoEjecucion = modo;
    estado.resultado = 0;
    // Tables are rebuilt each mode so both runs start from the same data.
    CrearTablas(trabajo.path(), Base());
    const fs::path archivo = Archivo(DocumentoNormal());
    Exportar(archivo);
    // The end counts the notices and says where the document went.
    std::vector<std::string> esperado = {
        "ElegirArchivo", "Cursor: 1", "Cursor: 0",
        "Mensaje: Proceso finalizado — 1 aviso\r\nDocumento escrito: " + Salida(archivo).string(),
        "DesactivarBotones"};
    // The hosted mode additionally closes the window after a completed run.
    if (modo == core::kModoHospedado)
      esperado.push_back("CerrarVentana");
    EXPECT_EQ(ui.llamadas, esperado);
    EXPECT_EQ(estado.resultado, 1);
    EXPECT_TRUE(TablasCerradas());
    EXPECT_TRUE(fs::exists(Salida(archivo)));
    // The dialog is titled "Archivo XML".
    EXPECT_EQ(ui.dialogos.at(0).titulo, "Archivo XML");
  }
}

TEST_F(ExportacionTest, NoCambiaNingunaTabla) {
  CrearTablas(trabajo.path(),
              Con(Base(), {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A", "", "A1")}}}));
  // Every file but the lock file that the run held.
  auto tablas = [&] {
    // Snapshot of every file's bytes in the working directory, leaving out the lock file
    // kArchivoReserva.
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::directory_iterator(trabajo.path())) {
      if (e.path().filename() != core::kArchivoReserva)
        bytes[e.path().filename().string()] = ReadFile(e.path());
    }
    return bytes;
  };
  const auto antes = tablas();
  Exportar(Archivo(DocumentoNormal()));
  ASSERT_EQ(estado.resultado, 1);
  // Byte-equal snapshots show the export only read the tables.
  EXPECT_TRUE(antes == tablas());
}

TEST_F(ExportacionTest, DialogoCanceladoUsaElArchivoAnteriorYReemplazaLaSalida) {
  // The first try fails on the missing periods; the user imports again and
  // exports with the dialog cancelled: the earlier file is used, and an
  // older output of that name is replaced.
  CrearTablas(trabajo.path(),
              Con(Base(), {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}}}));
  // A subfolder and a name with a blank check that the output lands next to the document, wherever
  // it is.
  fs::create_directory(carpeta / "sub");
  const fs::path archivo = Archivo(DocumentoNormal(), "sub/Horario 2009.xml");
  WriteFile(Salida(archivo), "<viejo/>");
  // Renaming PERIODOS makes the first export fail with kFaltaPeriodos before anything is written.
  fs::rename(trabajo / "PERIODOS.DBF", trabajo / "PERIODOS.BAK");
  Exportar(archivo);
  ASSERT_EQ(ui.Mensajes(), std::vector<std::string>{core::mensajes::kFaltaPeriodos});
  EXPECT_EQ(ReadFile(Salida(archivo)), "<viejo/>");

  fs::rename(trabajo / "PERIODOS.BAK", trabajo / "PERIODOS.DBF");
  ui = InterfazGuionizada();
  // The dialog is cancelled and the file from the failed run is reused. The end message here
  // carries no notice count, unlike the "— 1 aviso" of CompletaEnAmbosModos.
  Exportar(std::nullopt);
  EXPECT_EQ(ui.Mensajes(), std::vector<std::string>{"Proceso finalizado\r\nDocumento escrito: " +
                                                    Salida(archivo).string()});
  EXPECT_EQ(carpeta / "sub" / "ResultadoVelmosHorario 2009.xml", Salida(archivo));
  const auto leido = Leer(Salida(archivo));
  EXPECT_EQ(Actividades(leido->doc).size(), 1u);
  std::vector<std::string> nombres;
  // Only the document and its output remain in the subfolder, so no intermediate file is left
  // behind.
  for (const auto& e : fs::directory_iterator(carpeta / "sub")) {
    nombres.push_back(e.path().filename().string());
  }
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres,
            (std::vector<std::string>{"Horario 2009.xml", "ResultadoVelmosHorario 2009.xml"}));
}

TEST_F(ExportacionTest, UnDocumentoDeNombreLargoSeExporta) {
  // The output's name is fifteen characters longer than the document's:
  // 240 characters give the longest name a file system takes.
  CrearTablas(trabajo.path(),
              Con(Base(), {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}}}));
  // A file name of largo characters gives an output of largo+15: 248, then 255.
  for (size_t largo : {size_t{233}, size_t{240}}) {
    SCOPED_TRACE(largo);
    ui = InterfazGuionizada();
    // largo-4 'h' characters plus ".xml" make a name of exactly largo characters.
    const fs::path archivo = Archivo(DocumentoNormal(), std::string(largo - 4, 'h') + ".xml");
    Exportar(archivo);
    ASSERT_EQ(ui.Errores(), std::vector<std::string>{});
    EXPECT_EQ(Actividades(Leer(Salida(archivo))->doc).size(), 1u);
  }
}

TEST_F(ExportacionTest, SinArchivoNoExisteArchivo) {
  CrearTablas(trabajo.path(), Base());
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    SCOPED_TRACE(modo);
    ui = InterfazGuionizada();
    estado.modoEjecucion = modo;
    estado.resultado = 0;
    // A cancelled dialog with no earlier file gives "No existe archivo" without the busy cursor.
    // Only the hosted mode sets resultado to -1 and closes the window.
    Exportar(std::nullopt);
    std::vector<std::string> esperado = {"ElegirArchivo", "Mensaje: No existe archivo"};
    if (modo == core::kModoHospedado)
      esperado.push_back("CerrarVentana");
    EXPECT_EQ(ui.llamadas, esperado);
    EXPECT_EQ(estado.resultado, modo == core::kModoHospedado ? -1 : 0);
  }
}

// ---- Failures --------------------------------------------------------------

TEST_F(ExportacionTest, SinAnnoAcademicoNoSeEscribeNada) {
  // Each document lacks a root SERVICIO holding BLOQUE_DATOS with a first child, or fails to
  // parse. Every case must fail with an error that names the file.
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"sin BLOQUE_DATOS", "<SERVICIO><OTRO><g>2009</g></OTRO></SERVICIO>"},
      {"BLOQUE_DATOS sin hijos", "<SERVICIO><BLOQUE_DATOS/></SERVICIO>"},
      {"BLOQUE_DATOS fuera de SERVICIO", "<OTRO><BLOQUE_DATOS><g>2009</g></BLOQUE_DATOS></OTRO>"},
      {"no es XML", "<SERVICIO><BLOQUE_DATOS><g>2009</g>"},
      {"archivo vacío", ""},
  };
  CrearTablas(trabajo.path(), Base());
  for (const auto& [nombre, xml] : casos) {
    for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
      SCOPED_TRACE(std::string(nombre) + ", modo " + std::to_string(modo));
      ui = InterfazGuionizada();
      estado.modoEjecucion = modo;
      const fs::path archivo = Archivo(xml);
      Exportar(archivo);
      // Error() is empty unless exactly one error line was shown.
      const std::string error = Error();
      EXPECT_NE(error.find(archivo.string()), std::string::npos) << error;
      ComprobarFallo("Error: " + error);
      EXPECT_FALSE(fs::exists(Salida(archivo)));
    }
  }
}

TEST_F(ExportacionTest, SinPeriodosAvisaYNoEscribe) {
  CrearTablas(trabajo.path(), Base());
  // With PERIODOS missing, the export warns with kFaltaPeriodos rather than an error, and writes
  // nothing.
  fs::remove(trabajo / "PERIODOS.DBF");
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    SCOPED_TRACE(modo);
    ui = InterfazGuionizada();
    estado.modoEjecucion = modo;
    const fs::path archivo = Archivo(DocumentoNormal());
    Exportar(archivo);
    ComprobarFallo(std::string("Mensaje: ") + core::mensajes::kFaltaPeriodos);
    EXPECT_FALSE(fs::exists(Salida(archivo)));
  }
  // The working directory's names are found in any case, as on Windows.
  CrearTablas(trabajo.path(), Base());
  // The lower-case file name must still be found.
  fs::rename(trabajo / "PERIODOS.DBF", trabajo / "periodos.dbf");
  ui = InterfazGuionizada();
  Exportar(Archivo(DocumentoNormal()));
  ASSERT_EQ(ui.Mensajes().size(), 1u);
  // The completed message starts with kProcesoFinalizado.
  EXPECT_EQ(ui.Mensajes()[0].rfind(core::mensajes::kProcesoFinalizado, 0), 0u) << ui.Mensajes()[0];
}

TEST_F(ExportacionTest, UnaTablaEnUsoTerminaLaExportacion) {
  CrearTablas(trabajo.path(),
              Con(Base(), {{"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}}}));
  // Each exported table and SOLUC is held in turn. The error must name the held table, and no
  // output may appear.
  for (const std::string& tabla : kTablas) {
    SCOPED_TRACE(tabla);
    ui = InterfazGuionizada();
    estado.modoEjecucion = core::kModoHospedado;
    const fs::path archivo = Archivo(DocumentoNormal());
    {
      // The lock is released at the closing brace, before ComprobarFallo checks that the export
      // itself left nothing held.
      TablaRetenida bloqueo(trabajo.path(), tabla + ".DBF");
      ASSERT_TRUE(bloqueo.Abierta());
      Exportar(archivo);
    }
    const std::string error = Error();
    EXPECT_NE(error.find(tabla), std::string::npos) << error;
    ComprobarFallo("Error: " + error);
    EXPECT_FALSE(fs::exists(Salida(archivo)));
  }
}

TEST_F(ExportacionTest, UnaTablaQueFaltaTerminaLaExportacion) {
  // Two tables, one from the catalog and the solution, whose absence must end the export with an
  // error naming them.
  for (const std::string tabla : {"SOLUC", "ASIGT"}) {
    SCOPED_TRACE(tabla);
    ui = InterfazGuionizada();
    // Tables are rebuilt each round because the previous round removed one.
    CrearTablas(trabajo.path(), Base());
    fs::remove(trabajo / (tabla + ".DBF"));
    const fs::path archivo = Archivo(DocumentoNormal());
    Exportar(archivo);
    const std::string error = Error();
    EXPECT_NE(error.find(tabla), std::string::npos) << error;
    ComprobarFallo("Error: " + error);
    EXPECT_FALSE(fs::exists(Salida(archivo)));
  }
}

TEST_F(ExportacionTest, UnaHoraQueNoEsNumeroTerminaLaExportacion) {
  // The location suffix of the message: the DIASHORAST record and field, and the SOLUC record
  // whose slot was being read.
  const auto lugar = [](const std::string& campo) {
    return ", en la tabla DIASHORAST, registro 1, campo " + campo +
           " (el tramo de la entrada del registro 1 de SOLUC)";
  };
  // Each bad time yields the exact message, quoting the piece of the time that failed to read as
  // an integer. The DIASHORAST location carries no path.
  const std::vector<std::tuple<std::string, std::string, std::string>> casos = {
      {"ab:30", "09:25", "'ab' is not a valid integer value" + lugar("HORADESDE")},
      {"08:30", "09:xy", "'xy' is not a valid integer value" + lugar("HORAHASTA")},
      {"8:3", "09:25", "':3' is not a valid integer value" + lugar("HORADESDE")},
      {"08.30h", "09:25", "'0h' is not a valid integer value" + lugar("HORADESDE")},
  };
  for (const auto& [desde, hasta, mensaje] : casos) {
    SCOPED_TRACE(desde + " - " + hasta);
    ui = InterfazGuionizada();
    CrearTablas(trabajo.path(),
                Con(Base(), {{"DIASHORAST", {Tramo("11", "0", "1", "T11", desde, hasta)}},
                             {"SOLUC", {Entrada("P1", "1", "1", "0", "MAT", "1A")}}}));
    const fs::path archivo = Archivo(DocumentoNormal());
    // The old output must stay untouched when the export fails.
    WriteFile(Salida(archivo), "<viejo/>");
    Exportar(archivo);
    EXPECT_EQ(Error(), mensaje);
    ComprobarFallo("Error: " + mensaje);
    EXPECT_EQ(ReadFile(Salida(archivo)), "<viejo/>");
  }
}

TEST_F(ExportacionTest, UnDiaQueNoEsNumeroDiceDondeEsta) {
  CrearTablas(trabajo.path(),
              Con(Base(), {{"SOLUC",
                            {Entrada("P1", "1", "1", "0", "MAT", "1A"),
                             Entrada("P1", "x", "2", "0", "MAT", "1A")}}}),
              /*solucDeTexto=*/true);
  const fs::path archivo = Archivo(DocumentoNormal());
  Exportar(archivo);
  // For a SOLUC field the message gives the table's full path, the 1-based record number and the
  // field name.
  const std::string mensaje = "'x' is not a valid integer value, en la tabla SOLUC (" +
                              (trabajo / "SOLUC.DBF").string() + "), registro 2, campo DIA";
  EXPECT_EQ(Error(), mensaje);
  ComprobarFallo("Error: " + mensaje);
  EXPECT_FALSE(fs::exists(Salida(archivo)));
}

TEST_F(ExportacionTest, UnGuardadoQueFallaDejaLaSalidaAnterior) {
  // Enough entries for an output well past the limit; the tables stay below.
  std::vector<Fila> entradas;
  for (int i = 0; i < 20; ++i)
    entradas.push_back(Entrada("P1", "1", "1", "0", "MAT", "1A"));
  CrearTablas(trabajo.path(), Con(Base(), {{"SOLUC", entradas}}));
  const fs::path archivo = Archivo(DocumentoNormal());
  WriteFile(Salida(archivo), "<viejo/>");
  constexpr long kLimite = 4096;
  // With every working file under the limit, only the output write can hit it.
  for (const auto& e : fs::directory_iterator(trabajo.path())) {
    ASSERT_LT(fs::file_size(e.path()), static_cast<uintmax_t>(kLimite)) << e.path();
  }

  // Skips when child processes are unavailable, giving the reason.
  if (const char* razon = SinProcesosHijos())
    GTEST_SKIP() << razon;
  // The lambda's return value comes back as resultado. Codes 10 to 13 name the check that failed,
  // and 0 means all passed.
  const int resultado = RunWithFileSizeLimit(kLimite, [&] {
    estado.modoEjecucion = core::kModoHospedado;
    Exportar(archivo);
    const std::string error = Error();
    // The failing save's error must name the output path.
    if (error.find(Salida(archivo).string()) == std::string::npos) {
      std::fprintf(stderr, "error shown: '%s'\n", error.c_str());
      return 10;
    }
    if (ui.llamadas !=
        std::vector<std::string>{"ElegirArchivo", "Cursor: 1", "Cursor: 0", "Error: " + error}) {
      return 11;
    }
    if (estado.resultado != 0)
      return 12;
    if (!TablasCerradas())
      return 13;
    return 0;
  });
  EXPECT_EQ(resultado, 0);
  // The old output survives the failed save, and the folder listing below shows no temporary file
  // left beside it.
  EXPECT_EQ(ReadFile(Salida(archivo)), "<viejo/>");
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta.path())) {
    nombres.push_back(e.path().filename().string());
  }
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"ResultadoVelmoshorario.xml", "horario.xml"}));

  // Without the limit the same export writes it.
  Exportar(archivo);
  // Larger than the limit, which shows the limit alone caused the earlier failure.
  EXPECT_GT(ReadFile(Salida(archivo)).size(), static_cast<size_t>(kLimite));
}

// ---- The sample, there and back ------------------------------------------

// Runs a command with the working directory under `prefijo`; its output goes
// to `registro`. True when it exits with 0.
bool Ejecutar(const fs::path& prefijo, const std::string& orden, const fs::path& registro) {
  // Sets WINEPREFIX for the one command and appends both its output and its errors to registro.
  const std::string linea =
      "WINEPREFIX='" + prefijo.string() + "' " + orden + " >>'" + registro.string() + "' 2>&1";
  return std::system(linea.c_str()) == 0;
}

// The first line where two outlines part, for a readable failure.
std::string PrimeraDiferencia(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  // Lines are counted from 1. When one outline runs out, the line where it stopped is reported.
  for (int n = 1;; ++n) {
    const bool ha = static_cast<bool>(std::getline(sa, la));
    const bool hb = static_cast<bool>(std::getline(sb, lb));
    if (!ha && !hb)
      return "outlines equal; bytes differ";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(n) + ": '" + la + "' vs '" + lb + "'";
  }
}

// Runs the sample through the three commands and compares the written document, date masked, with
// the reviewed expected file.
TEST(ExportacionMuestra, IdaYVueltaIgualAlResultadoRevisado) {
#ifdef _WIN32
  GTEST_SKIP() << "corre las órdenes de Linux con su intérprete de órdenes; en Windows, la misma "
                  "muestra pasa por trasvelo-lote.exe en la prueba de los dos sistemas";
#endif
  // Import with two time frames, the demonstration solver, the export.
  TempDir prefijo, carpeta;
  // A copy of the sample, so its output is written in the temporary folder and not beside the
  // source.
  const fs::path archivo = carpeta / "centro.xml";
  fs::copy_file(SourceDir() / "data/muestra/centro.xml", archivo);
  const fs::path registro = carpeta / "registro.txt";
  const std::string lote = TRASVELO_LOTE;
  // The VTEMP folder inside the prefix, which the solver is given.
  const fs::path vtemp = prefijo / "drive_c/VTEMP";
  fs::create_directories(vtemp);
  // The first run loads the sample with the two frames JM and JT. Its log is shown on failure.
  ASSERT_TRUE(Ejecutar(prefijo.path(),
                       "'" + lote + "' exportar '" + archivo.string() + "' --marcos JM,JT",
                       registro))
      << ReadFile(registro);
  ASSERT_TRUE(Ejecutar(prefijo.path(),
                       std::string("'") + TRASVELO_RESOLVER + "' '" + vtemp.string() + "'",
                       registro))
      << ReadFile(registro);
  const fs::path exportacion = carpeta / "exportacion.txt";
  // The third run writes the document; its report is kept apart in exportacion.txt for the checks
  // below.
  ASSERT_TRUE(
      Ejecutar(prefijo.path(), "'" + lote + "' importar '" + archivo.string() + "'", exportacion))
      << ReadFile(exportacion);
  // Its report comes as one summary line per group, never one line per entry.
  {
    std::istringstream lineas(ReadFile(exportacion));
    std::set<std::string> resumenes;
    size_t avisos = 0;
    for (std::string linea; std::getline(lineas, linea);) {
      // No line may be a single "Aviso:" notice.
      EXPECT_NE(linea.rfind("Aviso:", 0), 0u) << linea;
      if (linea.rfind("Resumen: ", 0) == 0) {
        EXPECT_TRUE(resumenes.insert(linea).second) << "twice: " << linea;
        // Each "Resumen: " line is unique, and the number right after its nine characters adds to
        // the total of notices.
        avisos += std::stoul(linea.substr(9));
      }
    }
    EXPECT_FALSE(resumenes.empty());
    // The final line must give that total and the output path.
    const std::string fin =
        "Proceso finalizado — " + std::to_string(avisos) + " avisos\n" +
        "Documento escrito: " + (carpeta / "ResultadoVelmoscentro.xml").string();
    EXPECT_NE(ReadFile(exportacion).find(fin), std::string::npos) << ReadFile(exportacion);
  }

  const fs::path salida = carpeta / "ResultadoVelmoscentro.xml";
  const std::string escrito = SinFecha(ReadFile(salida));
  const fs::path esperado = SourceDir() / "tests/data/expected/ResultadoVelmoscentro.xml";
  // With TRASVELO_ACTUALIZAR_ESPERADOS=1 the written document replaces the expected file and the
  // test is skipped.
  const char* actualizar = std::getenv("TRASVELO_ACTUALIZAR_ESPERADOS");
  if (actualizar != nullptr && std::string(actualizar) == "1") {
    WriteFile(esperado, escrito);
    GTEST_SKIP() << "rewritten " << esperado;
  }
  const std::string revisado = SinFecha(ReadFile(esperado));
  // Documents that differ are parsed and outlined, so the failure names the first differing line
  // rather than dumping both files.
  if (escrito != revisado) {
    XmlDocument a, b;
    a.LoadFromMemory(escrito);
    b.LoadFromMemory(revisado);
    ADD_FAILURE() << "differs from " << esperado << ": "
                  << PrimeraDiferencia(Esquema(a), Esquema(b));
  }
  // Whatever the solver placed, the document is whole.
  XmlDocument doc;
  ASSERT_TRUE(doc.Load(salida));
  EXPECT_FALSE(Actividades(doc).empty());
  // HORARIOS_REGULARES' registros must equal the number of teacher groups.
  EXPECT_EQ(doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']")
                .Attribute("registros"),
            std::to_string(doc.SelectNodes(kProfesores).Length()));
}

}  // namespace
}  // namespace trasvelo::test
