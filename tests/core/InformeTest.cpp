// The run report: the notices that each import step and the export leave of
// what they did not carry over or changed, on small documents made to cause
// each, and the report's text and CSV forms.
#include "core/Informe.h"
#include "core/importacion/Importacion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PasosFixture.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "platform/XmlDom.h"
#include "support/InterfazGuionizada.h"
#include "tools/CamposSoluc.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Informe, TextHasOneLinePerNoticeAndCsvQuotesWhatNeedsIt) {
  core::Informe informe;
  EXPECT_TRUE(informe.Vacio());
  EXPECT_EQ(informe.Csv(), "origen,registro,clave,motivo\r\n");
  informe.Anotar("MATERIAS", 3, "M1", "se omite");
  informe.Anotar("DEPENDENCIAS", 2, "A,\"1\"", "dos\nlíneas");
  informe.Anotar("PROFT", 0, "", "sin clave");
  EXPECT_FALSE(informe.Vacio());
  EXPECT_EQ(informe.Texto(),
            "MATERIAS, registro 3, clave 'M1': se omite\n"
            "DEPENDENCIAS, registro 2, clave 'A,\"1\"': dos líneas\n"
            "PROFT: sin clave\n");
  EXPECT_EQ(informe.Csv(),
            "origen,registro,clave,motivo\r\n"
            "MATERIAS,3,M1,se omite\r\n"
            "DEPENDENCIAS,2,\"A,\"\"1\"\"\",\"dos\nlíneas\"\r\n"
            "PROFT,,,sin clave\r\n");
  informe.Vaciar();
  EXPECT_TRUE(informe.Vacio());
}

TEST(Informe, LongValuesControlCharactersAndFormulas) {
  // A value is quoted whole up to 200 characters; a longer one is cut and
  // its length given. Characters, not bytes.
  const std::string ene = "ñ";
  std::string largo;
  for (int i = 0; i < 1000; ++i)
    largo += ene;
  std::string doscientos;
  for (int i = 0; i < 200; ++i)
    doscientos += ene;
  EXPECT_EQ(core::Citar(""), "''");
  EXPECT_EQ(core::Citar(doscientos), "'" + doscientos + "'");
  EXPECT_EQ(core::Citar(largo), "'" + doscientos + "…' (1000 caracteres)");
  EXPECT_EQ(core::Citar(std::string("A\0B\x1B[1m\n", 8)), "'A\\x00B\\x1B[1m\\x0A'");

  core::Informe informe;
  informe.Anotar("SOLUC", 1, largo, "=HYPERLINK(\"http://x\")");
  informe.Anotar("SOLUC", 2, "\x1B]0;t\x07-3", "+1");
  informe.Anotar("SOLUC", 3, "@A1", "-2 más\tseguido");
  EXPECT_EQ(informe.Avisos()[0].clave, doscientos + "… (1000 caracteres)");
  EXPECT_EQ(core::Informe::Linea(informe.Avisos()[1]),
            "SOLUC, registro 2, clave '\\x1B]0;t\\x07-3': +1");
  EXPECT_EQ(informe.Csv(),
            "origen,registro,clave,motivo\r\n"
            "SOLUC,1," +
                doscientos +
                "… (1000 caracteres),\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                "SOLUC,2,\\x1B]0;t\\x07-3,\"'+1\"\r\n"
                "SOLUC,3,\"'@A1\",\"'-2 más\tseguido\"\r\n");
}

// Notices of one origin and kind make one group, in the order each group
// first arose; its summary counts them in the singular or the plural.
TEST(Informe, NoticesAreGroupedByOriginAndKindWithACount) {
  const core::TipoAviso dia0{"entrada de SOLUC con DIA 0: no se exporta",
                             "entradas de SOLUC con DIA 0: no se exportan"};
  const core::TipoAviso sinTramo{"entrada de SOLUC sin tramo", "entradas de SOLUC sin tramo"};
  core::Informe informe;
  informe.Anotar("SOLUC", 1, "PLA", "DIA 0", dia0);
  informe.Anotar("SOLUC", 2, "PLA", "sin tramo", sinTramo);
  informe.Anotar("SOLUC", 3, "GLA", "DIA 0", dia0);
  informe.Anotar("MATERIAS", 4, "M1", "algo");  // no kind: one group for its origin
  informe.Anotar("MATERIAS", 5, "M2", "otra cosa");
  informe.Anotar("SOLUC", 9, "PLA", "DIA 0", dia0);

  const auto grupos = informe.Grupos();
  ASSERT_EQ(grupos.size(), 3u);
  EXPECT_EQ(grupos[0].avisos, (std::vector<size_t>{0, 2, 5}));
  EXPECT_EQ(grupos[1].avisos, (std::vector<size_t>{1}));
  EXPECT_EQ(grupos[2].avisos, (std::vector<size_t>{3, 4}));
  EXPECT_EQ(informe.Resumen(),
            "3 entradas de SOLUC con DIA 0: no se exportan\n"
            "1 entrada de SOLUC sin tramo\n"
            "2 avisos de MATERIAS\n");
  EXPECT_EQ(informe.TextoAgrupado(),
            "3 entradas de SOLUC con DIA 0: no se exportan\n"
            "    SOLUC, registro 1, clave 'PLA': DIA 0\n"
            "    SOLUC, registro 3, clave 'GLA': DIA 0\n"
            "    SOLUC, registro 9, clave 'PLA': DIA 0\n"
            "1 entrada de SOLUC sin tramo\n"
            "    SOLUC, registro 2, clave 'PLA': sin tramo\n"
            "2 avisos de MATERIAS\n"
            "    MATERIAS, registro 4, clave 'M1': algo\n"
            "    MATERIAS, registro 5, clave 'M2': otra cosa\n");
  // The CSV keeps the order in which they arose.
  EXPECT_THAT(informe.Csv(), HasSubstr("SOLUC,1,PLA,DIA 0\r\nSOLUC,2,PLA,sin tramo\r\n"));
}

// A document that every step carries over whole.
const std::map<std::string, std::vector<Valores>> kLimpio = {
    {"MATERIAS", {{"101", "M1", "Matemáticas"}}},
    {"ACTIVIDADES", {{"x", "48", "Guardia"}}},
    {"EMPLEADOS", {{"E1", "01/09/2020", "", "Pérez", "López", "Ana"}}},
    {"DEPENDENCIAS", {{"A1", "Aula 1"}}},
    {"CURSOS_DEL_CENTRO", {{"101", "1 ESO"}}},
    {"UNIDADES", {{"U1", "1 ESO A", "101"}}},
    {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "15/09/2026", "23/06/2027"}}},
    {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}, {"2", "2ª", "535", "590", "JM"}}},
};

// What a notice must be: where, which record, and words of its reason.
struct Esperado {
  std::string origen;
  int registro;
  std::string clave;
  std::string motivo;
};

class InformeImportacionTest : public PasosTest {
 protected:
  InformeImportacionTest() { CrearNiveles({{101, "1ESO", "ESO"}, {102, "", "Bachillerato"}}); }

  // Imports the clean document with these groups put in place of its own.
  void Importar(const std::map<std::string, std::vector<Valores>>& cambios,
                std::deque<core::EleccionMarcos> marcos = {}) {
    std::map<std::string, std::vector<Valores>> grupos = kLimpio;
    for (const auto& [seq, registros] : cambios)
      grupos[seq] = registros;
    std::vector<GrupoPrueba> documento;
    for (const auto& [seq, registros] : grupos)
      documento.push_back({seq, registros});
    WriteFile(documentos / "centro.xml", DocumentoXml(documento));
    ui = InterfazGuionizada();
    ui.archivos.push_back(documentos / "centro.xml");
    ui.marcos = std::move(marcos);
    core::Importar(estado, ui);
    ASSERT_THAT(ui.Errores(), IsEmpty());
    // The end counts the notices: "Proceso finalizado — 2 avisos", or alone.
    const size_t n = estado.informe.Avisos().size();
    ASSERT_EQ(ui.Mensajes(),
              std::vector<std::string>{n == 0   ? std::string("Proceso finalizado")
                                       : n == 1 ? std::string("Proceso finalizado — 1 aviso")
                                                : "Proceso finalizado — " + std::to_string(n) +
                                                      " avisos"});
  }

  TempDir documentos;
  InterfazGuionizada ui;
};

TEST_F(InformeImportacionTest, ACleanRunHasNoReport) {
  Importar({});
  EXPECT_THAT(ui.informes, IsEmpty());
  EXPECT_TRUE(estado.informe.Vacio());
}

TEST_F(InformeImportacionTest, EachLossOrChangeIsNotedWhereItHappens) {
  const std::string nombreLargo(90, 'a');
  struct Caso {
    const char* nombre;
    std::map<std::string, std::vector<Valores>> cambios;
    std::vector<Esperado> avisos;
    std::deque<core::EleccionMarcos> marcos = {};
  };
  const std::vector<Caso> casos = {
      {"records of one value are skipped, once though two steps read them",
       {{"MATERIAS", {{"101", "M1", "Matemáticas"}, {"101"}}},
        {"ACTIVIDADES", {{"x"}}},
        {"EMPLEADOS", {{"E1", "01/09/2020", "", "Pérez", "López", "Ana"}, {"E2"}}},
        {"DEPENDENCIAS", {{"A9"}, {"A1", "Aula 1"}}},
        {"CURSOS_DEL_CENTRO", {{"101", "1 ESO"}, {"7"}}},
        {"UNIDADES", {{"U9"}, {"U1", "1 ESO A", "101"}}}},
       {{"MATERIAS", 2, "101", "al menos dos"},
        {"ACTIVIDADES", 1, "x", "al menos dos"},
        {"EMPLEADOS", 2, "E2", "al menos dos"},
        {"DEPENDENCIAS", 1, "A9", "al menos dos"},
        {"CURSOS_DEL_CENTRO", 2, "7", "al menos dos"},
        {"UNIDADES", 1, "U9", "al menos dos"}}},
      {"a subject without a name",
       {{"MATERIAS", {{"101", "M1", "Matemáticas"}, {"101", "M2", "  "}, {"101", "M3"}}}},
       {{"MATERIAS", 2, "M2", "no tiene nombre"}, {"MATERIAS", 3, "M3", "no tiene nombre"}}},
      {"names and keys longer than their fields",
       {{"MATERIAS", {{"101", "M1", "Matemáticas"}, {"101", "MAT-0000000002", nombreLargo}}},
        {"ACTIVIDADES", {{"x", "ACT-0000000048", "Guardia"}}},
        {"EMPLEADOS", {{"EMP-0000000001", "01/09/2020", "", "Pérez", "López", "Ana"}}},
        {"DEPENDENCIAS", {{"A1", "Aula " + nombreLargo}}},
        {"UNIDADES", {{"UNI-0000000001", "1 ESO A", "101"}}},
        {"TRAMOS_HORARIOS",
         {{"1", "Primera hora de la mañana", "480", "535", "JM"},
          {"2", "2ª", "535", "590", "JM"}}}},
       {{"MATERIAS", 2, "MAT-0000000002", "NOMBRE de ASIGNOMT2 guarda 80 de los 90 caracteres"},
        {"ACTIVIDADES", 1, "ACT-0000000048", "COD de ASIGNOMT guarda 10 de los 14 caracteres"},
        {"EMPLEADOS", 1, "EMP-0000000001", "X_EMPLEADO de PROFT guarda 10 de los 14"},
        {"DEPENDENCIAS", 1, "A1", "NOMBRE de AULAT guarda 80 de los 95"},
        {"UNIDADES", 1, "UNI-0000000001", "CLAVE de GRUPOST guarda 10 de los 14"},
        {"MATERIAS", 2, "MAT-0000000002", "CLAVE de ASIGT guarda 10 de los 14 caracteres"},
        {"TRAMOS_HORARIOS", 1, "1", "TEXTOHOR de DIASHORAST guarda 15 de los 25"}}},
      {"codes numbered to stay unique",
       {{"MATERIAS", {{"101", "M1", "Tecnología"}, {"101", "M2", "Tecnologías"}}},
        {"EMPLEADOS",
         {{"E1", "", "", "Pérez", "López", "Ana"}, {"E2", "", "", "Pons", "Lara", "Alba"}}},
        {"DEPENDENCIAS", {{"A1", "Aula 1"}, {"a1", "Aula 2"}}},
        {"UNIDADES", {{"U1", "1 ESO A", "101"}, {"U2", "1 ESO A", "101"}}}},
       {{"MATERIAS", 2, "M2", "'Tecnol' ya estaba en uso: se numera como 'Tecnol1'"},
        {"EMPLEADOS", 2, "E2", "'PLA' ya estaba en uso: se numera como 'PLA1'"},
        {"DEPENDENCIAS", 2, "a1", "'a1' ya estaba en uso: se numera como 'a11'"},
        {"UNIDADES", 2, "U2", "'1ESOA' ya estaba en uso: se numera como '1ESOA1'"}}},
      {"rooms whose codes end alike share their ABREV",
       {{"DEPENDENCIAS", {{"X100A5", "Aula 1"}, {"Y200A5", "Aula 2"}}}},
       {{"DEPENDENCIAS", 2, "Y200A5", "la misma que el aula del registro 1"}}},
      {"a subject whose course has no group",
       {{"MATERIAS", {{"101", "M1", "Matemáticas"}, {"999", "M2", "Música"}}}},
       {{"MATERIAS", 2, "M2", "ningún grupo de GRUPOST es del curso '999'"}}},
      {"courses without a level, a unit without a course",
       {{"CURSOS_DEL_CENTRO", {{"101", "1 ESO"}, {"555", "2 ESO"}, {"102", "1 Bach"}}},
        {"UNIDADES", {{"U1", "1 ESO A", "101"}, {"U2", "3 ESO A", "888"}}}},
       {{"CURSOS_DEL_CENTRO", 2, "555", "no está en la tabla de niveles NIVELLARI"},
        {"CURSOS_DEL_CENTRO", 3, "102", "no da nivel"},
        {"UNIDADES", 2, "U2", "el curso '888' de la unidad no está en CURSOS_DEL_CENTRO"}}},
      {"frames not chosen, with their slot count",
       {{"JORNADAS_ESCOLARES",
         {{"JM", "Mañana", "15/09/2026", "23/06/2027"},
          {"JT", "Tarde", "15/09/2026", "23/06/2027"},
          {"JN", "Noche", "15/09/2026", "23/06/2027"}}},
        {"TRAMOS_HORARIOS",
         {{"1", "1ª", "480", "535", "JM"},
          {"2", "1ª", "900", "955", "JT"},
          {"3", "2ª", "955", "1010", "JT"}}}},
       {{"JORNADAS_ESCOLARES", 2, "JT", "no elegido: sus 2 tramo(s)"},
        {"JORNADAS_ESCOLARES", 3, "JN", "no elegido: sus 0 tramo(s)"}},
       {Eleccion("JM        ")}},
      // Both names read 'Lengua ?????' and make one subject: only these
      // notices tell of it. A value no step reads (EMPLEADOS' third) is not
      // noted.
      {"characters the tables cannot hold, noted once for each value read",
       {{"MATERIAS", {{"101", "M1", "Lengua Δέλτα"}, {"101", "M2", "Lengua Ωμέγα"}}},
        {"EMPLEADOS", {{"E1", "01/09/2020", "Ω", "Pérez", "López", "Łucja"}}}},
       {{"MATERIAS", 1, "101",
         "valor 2 (V2) 'Lengua Δέλτα' tiene caracteres que las tablas no pueden guardar: se lee "
         "'Lengua ?????"
         "'"},
        {"MATERIAS", 2, "101",
         "valor 2 (V2) 'Lengua Ωμέγα' tiene caracteres que las tablas no pueden guardar: se lee "
         "'Lengua ?????"
         "'"},
        {"EMPLEADOS", 1, "E1", "valor 5 (V5) 'Łucja' tiene caracteres"}}},
      {"a long value is quoted cut, with its length",
       {{"DEPENDENCIAS", {{"A1", "Aula " + std::string(1000, 'a')}}}},
       {{"DEPENDENCIAS", 1, "A1",
         "NOMBRE de AULAT guarda 80 de los 1005 caracteres de 'Aula " + std::string(195, 'a') +
             "…' (1005 caracteres): queda 'Aula " + std::string(75, 'a') + "'"}}},
      {"a chosen frame whose code PERIODOS cannot match",
       {{"JORNADAS_ESCOLARES", {{"JORNADA-MANANA", "Mañana", "15/09/2026", "23/06/2027"}}},
        {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JORNADA-MANANA"}}}},
       {{"JORNADAS_ESCOLARES", 1, "JORNADA-MANANA", "no pasa a PERIODOS"}}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Importar(caso.cambios, caso.marcos);
    ASSERT_EQ(ui.informes.size(), 1u);
    const auto& avisos = ui.informes[0].Avisos();
    EXPECT_EQ(avisos, estado.informe.Avisos());
    ASSERT_EQ(avisos.size(), caso.avisos.size()) << ui.informes[0].Texto();
    for (size_t i = 0; i < avisos.size(); ++i) {
      SCOPED_TRACE(core::Informe::Linea(avisos[i]));
      EXPECT_EQ(avisos[i].origen, caso.avisos[i].origen);
      EXPECT_EQ(avisos[i].registro, caso.avisos[i].registro);
      EXPECT_EQ(avisos[i].clave, caso.avisos[i].clave);
      EXPECT_THAT(avisos[i].motivo, HasSubstr(caso.avisos[i].motivo));
    }
  }
}

TEST_F(InformeImportacionTest, ASubjectNameWithoutACodeGetsNoAssignment) {
  // The subjects step codes every name it keeps; this state only arises when
  // ASIGNOMT does not hold the name, as after another program edited it.
  Cargar({{"MATERIAS", {{"101", "M1", "Matemáticas"}}}, {"UNIDADES", {{"U1", "1 ESO A", "101"}}}});
  platform::CreateTable(
      trabajo.path(), "ASIGNOMT.DBF",
      {{"COD", platform::FieldType::Text, 10}, {"NOMBRE", platform::FieldType::Text, 80}});
  core::TransformarCursosUnidades(estado);
  core::TransformarAsignaciones(estado);
  ASSERT_EQ(estado.informe.Avisos().size(), 2u) << estado.informe.Texto();
  EXPECT_EQ(estado.informe.Avisos()[1],
            (core::Aviso{"MATERIAS",
                         1,
                         "M1",
                         "no se asigna a ningún grupo: el nombre 'Matemáticas' no da ninguna "
                         "materia con código en ASIGNOMT",
                         {"materia de MATERIAS sin código en ASIGNOMT: no se asigna a ningún "
                          "grupo",
                          "materias de MATERIAS sin código en ASIGNOMT: no se asignan a ningún "
                          "grupo"}}));
}

TEST_F(InformeImportacionTest, EveryRunStartsWithAnEmptyReport) {
  Importar({{"MATERIAS", {{"101"}}}});
  ASSERT_FALSE(estado.informe.Vacio());
  Importar({});
  EXPECT_TRUE(estado.informe.Vacio());
  EXPECT_THAT(ui.informes, IsEmpty());
}

// ---- The export ------------------------------------------------------------

struct Entrada {
  std::string prof;
  int dia;
  int hora;
  std::string asig, grupo, tarea;
};

class InformeExportacionTest : public InformeImportacionTest {
 protected:
  // Imports two teachers (PLA and GLA), then writes SOLUC.
  void Preparar(const std::vector<Entrada>& entradas) {
    Importar({{"EMPLEADOS",
               {{"E1", "01/09/2020", "", "Pérez", "López", "Ana"},
                {"E2", "01/09/2021", "", "Gómez", "Luna", "Antonio"}}}});
    platform::CreateTable(trabajo.path(), "SOLUC.DBF", tools::CamposSoluc());
    platform::Table soluc(trabajo.path(), "SOLUC.DBF");
    soluc.Open(platform::OpenMode::Exclusive);
    for (const Entrada& e : entradas) {
      soluc.Append();
      soluc.SetString("PROF", e.prof);
      soluc.SetInteger("DIA", e.dia);
      soluc.SetInteger("HORA", e.hora);
      soluc.SetString("MARCO", "0");
      soluc.SetString("ASIG", platform::Utf8To1252(e.asig));
      soluc.SetString("CODGRUPO", e.grupo);
      soluc.SetString("TAREA", e.tarea);
      soluc.SetString("AULA", "A1");
      soluc.Post();
    }
    soluc.Close();
    ui = InterfazGuionizada();
    ui.archivos.push_back(documentos / "centro.xml");
  }
  fs::path Salida() const { return documentos / "ResultadoVelmoscentro.xml"; }
};

TEST_F(InformeExportacionTest, EntriesNotCarriedOverOrIncompleteAreNoted) {
  Preparar({
      {"PLA", 1, 1, "Matemá", "1ESOA", ""},  // whole
      {"XYZ", 1, 2, "Matemá", "1ESOA", ""},  // nobody's
      {"PLA", 0, 1, "Matemá", "1ESOA", ""},  // day 0
      {"PLA", 1, 9, "Matemá", "1ESOA", ""},  // no slot 9
      {"PLA", 2, 1, "Nada", "9Z", ""},       // no subject, no unit
      {"PLA", 3, 1, "48", "", "48"},         // an activity: needs neither
  });
  core::Exportar(estado, ui);
  // The end says how many notices and where the document went.
  ASSERT_EQ(ui.Mensajes(), std::vector<std::string>{"Proceso finalizado — 6 avisos\r\n"
                                                    "Documento escrito: " +
                                                    Salida().string()});
  ASSERT_EQ(ui.informes.size(), 1u);
  EXPECT_EQ(ui.informes[0].Resumen(),
            "1 entrada de SOLUC de un profesor que no está en PROFT: no se exporta\n"
            "1 entrada de SOLUC con DIA 0: no se exporta\n"
            "1 entrada de SOLUC sin tramo en DIASHORAST: N_DIASEMANA y X_TRAMO quedan vacíos\n"
            "1 entrada de SOLUC sin materia en ASIGT ni ASIGNOMT2: X_MATERIAOMG queda vacío\n"
            "1 entrada de SOLUC sin unidad en GRUPOST: X_UNIDAD queda vacío\n"
            "1 profesor de PROFT sin entradas en SOLUC: se exporta sin actividades\n");
  std::vector<std::string> lineas;
  for (const auto& aviso : ui.informes[0].Avisos())
    lineas.push_back(core::Informe::Linea(aviso));
  EXPECT_THAT(
      lineas,
      ElementsAre(
          "SOLUC, registro 2, clave 'XYZ': DIA 1, HORA 2: el profesor no está en PROFT: la "
          "entrada no se exporta",
          "SOLUC, registro 3, clave 'PLA': DIA 0, HORA 1: DIA 0: la entrada no se exporta",
          "SOLUC, registro 4, clave 'PLA': DIA 1, HORA 9: ningún tramo de DIASHORAST tiene DIHO "
          "'19' y MARCO '0': N_DIASEMANA y X_TRAMO quedan vacíos, N_HORINI y N_HORFIN 0",
          "SOLUC, registro 5, clave 'PLA': DIA 2, HORA 1: sin asignación de materia: ni ASIGT "
          "(ASIG 'Nada', CODGRUPO '9Z') ni ASIGNOMT2 dan su materia; X_MATERIAOMG queda vacío",
          "SOLUC, registro 5, clave 'PLA': DIA 2, HORA 1: sin unidad: el grupo '9Z' no está en "
          "GRUPOST; X_UNIDAD queda vacío",
          "PROFT, registro 2, clave 'GLA': el profesor no tiene entradas en SOLUC (con DIA "
          "distinto de 0): se exporta sin actividades"));
  EXPECT_TRUE(fs::exists(Salida()));
}

TEST_F(InformeExportacionTest, ControlCharactersAreLeftOutOfTheDocumentAndNoted) {
  Preparar({{"PLA", 1, 1, "Matemá", "1ESOA", ""}, {"PLA", 1, 2, "48", "", "48"}});
  {
    platform::Table soluc(trabajo.path(), "SOLUC.DBF");
    soluc.Open(platform::OpenMode::Exclusive);
    soluc.First();
    soluc.Edit();
    soluc.SetString("AULA", std::string("A1\0XYZ", 6));
    soluc.Next();
    soluc.Edit();
    soluc.SetString("TAREA",
                    "4\x01"
                    "8\t");
    soluc.Post();
  }
  core::Exportar(estado, ui);
  ASSERT_EQ(ui.Mensajes().size(), 1u) << ui.Errores()[0];
  ASSERT_EQ(ui.Mensajes()[0].rfind("Proceso finalizado", 0), 0u) << ui.Mensajes()[0];
  std::vector<std::string> lineas;
  for (const auto& aviso : ui.informes.at(0).Avisos())
    lineas.push_back(core::Informe::Linea(aviso));
  EXPECT_THAT(lineas,
              ElementsAre("SOLUC, registro 1: AULA 'A1\\x00XYZ' lleva caracteres de control, que "
                          "un documento XML no admite: se escribe 'A1XYZ'",
                          "SOLUC, registro 2: TAREA '4\\x018\\x09' lleva caracteres de control, "
                          "que un documento XML no admite: se escribe '48\\x09'",
                          "PROFT, registro 2, clave 'GLA': el profesor no tiene entradas en SOLUC "
                          "(con DIA distinto de 0): se exporta sin actividades"));
  // Both values make one group of their kind, apart from the teacher's.
  EXPECT_EQ(ui.informes.at(0).Resumen(),
            "2 valores de SOLUC con caracteres de control: se escriben sin ellos\n"
            "1 profesor de PROFT sin entradas en SOLUC: se exporta sin actividades\n");
  platform::XmlDocument escrito;
  ASSERT_TRUE(escrito.Load(Salida()));
  EXPECT_EQ(escrito.SelectSingleNode("//dato[@nombre_dato='X_DEPENDENCIA']").Text(), "A1XYZ");
  EXPECT_EQ(escrito
                .SelectSingleNode("//grupo_datos[@seq='ACTIVIDAD_2']"
                                  "/dato[@nombre_dato='X_ACTIVIDAD']")
                .Text(),
            "48\t");
}

TEST_F(InformeExportacionTest, ACleanExportHasNoReport) {
  Preparar({{"PLA", 1, 1, "Matemá", "1ESOA", ""}, {"GLA", 1, 2, "48", "", "48"}});
  core::Exportar(estado, ui);
  EXPECT_EQ(ui.Mensajes(), std::vector<std::string>{"Proceso finalizado\r\nDocumento escrito: " +
                                                    Salida().string()});
  EXPECT_THAT(ui.informes, IsEmpty());
}

TEST_F(InformeExportacionTest, ATrialBuildsTheDocumentAndWritesNothing) {
  Preparar({{"PLA", 1, 1, "Matemá", "1ESOA", ""},
            {"PLA", 1, 2, "Matemá", "1ESOA", ""},
            {"PLA", 0, 3, "Matemá", "1ESOA", ""}});
  estado.resultado = 0;
  const auto resumen = core::ProbarExportacion(estado, ui);
  ASSERT_TRUE(resumen.has_value()) << ui.Errores()[0];
  EXPECT_EQ(resumen->profesores, 2);
  EXPECT_EQ(resumen->actividades, 2);
  EXPECT_FALSE(fs::exists(Salida()));
  EXPECT_EQ(estado.resultado, 0);
  EXPECT_EQ(ui.llamadas, (std::vector<std::string>{"ElegirArchivo", "Cursor: 1", "Cursor: 0"}));
  EXPECT_EQ(estado.informe.Avisos().size(), 2u);  // day 0, GLA without entries

  // The real export then writes what the trial counted.
  ui = InterfazGuionizada();
  ui.archivos.push_back(documentos / "centro.xml");
  core::Exportar(estado, ui);
  platform::XmlDocument escrito;
  ASSERT_TRUE(escrito.Load(Salida()));
  EXPECT_EQ(
      escrito.SelectNodes("//grupo_datos[starts-with(@seq,'HORARIO_REGULAR_PROFESOR_')]").Length(),
      2u);
  EXPECT_EQ(escrito.SelectNodes("//grupo_datos[starts-with(@seq,'ACTIVIDAD_')]").Length(), 2u);
}

}  // namespace
}  // namespace trasvelo::test
