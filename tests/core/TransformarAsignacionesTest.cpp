
/*
 * Tests for the step that builds ASIGT. It reads course key, code and subject name from each
 * MATERIAS record, finds the subject in ASIGNOMT by name, and writes one row for every group in
 * GRUPOST whose CLAVECURSO equals that key. The fixture creates ASIGNOMT and GRUPOST directly,
 * with only the fields the step reads, so the step runs without the earlier steps. The tests check
 * the table's layout, the name and key matching, the empty cases, and how the step behaves when
 * another process holds one of its tables.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PasosFixture.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {
namespace {

using core::TransformarAsignaciones;
using Filas = std::vector<std::vector<std::string>>;
using platform::FieldType;

class AsignacionesTest : public PasosTest {
 protected:
  // ASIGNOMT as the subjects and activities steps leave it: COD, NOMBRE.
  void Asignaturas(const std::vector<std::pair<std::string, std::string>>& filas) {
    // Only COD and NOMBRE are created, and the step runs with that, so it finds ASIGNOMT's fields
    // by name.
    platform::CreateTable(trabajo.path(), "ASIGNOMT.DBF",
                          {{"COD", FieldType::Text, 10}, {"NOMBRE", FieldType::Text, 80}});
    // The handle is local to the helper, so it does not outlive the call; the step later opens the
    // same table for exclusive use.
    platform::Table tabla(trabajo.path(), "ASIGNOMT.DBF");
    tabla.Open(platform::OpenMode::Exclusive);
    for (const auto& [cod, nombre] : filas) {
      tabla.Append();
      tabla.SetString("COD", platform::Utf8To1252(cod));
      tabla.SetString("NOMBRE", platform::Utf8To1252(nombre));
      tabla.Post();
    }
  }
  // GRUPOST: ABREV, NIVEL, CURSO, GRUPO, CLAVECURSO.
  void Grupos(const std::vector<std::vector<std::string>>& filas) {
    // Each fila gives its values in this order and needs all five, since fila[i] is read without a
    // check.
    const std::vector<std::string> campos = {"ABREV", "NIVEL", "CURSO", "GRUPO", "CLAVECURSO"};
    platform::CreateTable(trabajo.path(), "GRUPOST.DBF",
                          {{"ABREV", FieldType::Text, 10},
                           {"NIVEL", FieldType::Text, 5},
                           {"CURSO", FieldType::Text, 3},
                           {"GRUPO", FieldType::Text, 2},
                           {"CLAVECURSO", FieldType::Text, 10}});
    platform::Table tabla(trabajo.path(), "GRUPOST.DBF");
    tabla.Open(platform::OpenMode::Exclusive);
    for (const auto& fila : filas) {
      tabla.Append();
      for (size_t i = 0; i < campos.size(); ++i) {
        tabla.SetString(campos[i], platform::Utf8To1252(fila[i]));
      }
      tabla.Post();
    }
  }
  // The source holds only MATERIAS, so Asignaturas and Grupos must be called first to give the
  // step its tables.
  void Importar(const std::vector<Valores>& materias) {
    Cargar({{"MATERIAS", materias}});
    TransformarAsignaciones(estado);
  }
  Filas Asignaciones() { return Leer("ASIGT", {"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"}); }
};

TEST_F(AsignacionesTest, TableHasItsLayout) {
  Asignaturas({});
  Grupos({});
  Importar({});
  // C marks the text fields and N the single numeric one, HORAS. The table is created with this
  // layout even when there is nothing to write.
  EXPECT_EQ(Campos("ASIGT"), (std::vector<Campo>{{"CASIG", 'C', 10},
                                                 {"CPROF", 'C', 10},
                                                 {"CGRUP", 'C', 10},
                                                 {"CAULA", 'C', 10},
                                                 {"TURNO", 'C', 1},
                                                 {"NIVEL", 'C', 5},
                                                 {"CURSO", 'C', 3},
                                                 {"GRUPO", 'C', 2},
                                                 {"HORAS", 'N', 20},
                                                 {"SESIONES", 'C', 20},
                                                 {"NCONEX", 'C', 4},
                                                 {"CLAVE", 'C', 10},
                                                 {"CLAVECURSO", 'C', 10},
                                                 {"CTAREA", 'C', 10}}));
  EXPECT_TRUE(Asignaciones().empty());
}

TEST_F(AsignacionesTest, EverySubjectMeetsEveryGroupOfItsCourse) {
  Asignaturas({{"LCL", "Lengua Castellana y Literatura"}, {"Matemá", "Matemáticas"}});
  Grupos({{"1ESOA", "ESO", "1", "A", "K1"},
          {"2ESOA", "ESO", "2", "A", "K2"},
          {"1ESOB", "ESO", "1", "B", "K1"},
          {"1ESOC", "ESO", "1", "C", "K1"}});
  Importar({{"K1", "M1", "Lengua Castellana y Literatura"}, {" K1 ", " M2 ", " Matemáticas "}});
  // Two records with key K1 times three K1 groups gives six rows; 2ESOA, keyed K2, is left out.
  // Rows follow the record order, then the GRUPOST order. " K1 ", " M2 " and " Matemáticas " are
  // trimmed before use. HORAS 4, SESIONES 1111 and CTAREA 1 are the same in every row, CPROF,
  // CAULA, TURNO and NCONEX stay empty, and NIVEL, CURSO and GRUPO come from the group.
  EXPECT_EQ(
      Leer("ASIGT", {"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL", "CURSO", "GRUPO",
                     "HORAS", "SESIONES", "NCONEX", "CLAVE", "CLAVECURSO", "CTAREA"}),
      (Filas{{"LCL", "", "1ESOA", "", "", "ESO", "1", "A", "4", "1111", "", "M1", "K1", "1"},
             {"LCL", "", "1ESOB", "", "", "ESO", "1", "B", "4", "1111", "", "M1", "K1", "1"},
             {"LCL", "", "1ESOC", "", "", "ESO", "1", "C", "4", "1111", "", "M1", "K1", "1"},
             {"Matemá", "", "1ESOA", "", "", "ESO", "1", "A", "4", "1111", "", "M2", "K1", "1"},
             {"Matemá", "", "1ESOB", "", "", "ESO", "1", "B", "4", "1111", "", "M2", "K1", "1"},
             {"Matemá", "", "1ESOC", "", "", "ESO", "1", "C", "4", "1111", "", "M2", "K1", "1"}}));
}

TEST_F(AsignacionesTest, SubjectsAreFoundByName) {
  const std::string largo(80, 'x');
  Asignaturas({{"LENG", "LENGUA"},
               {"FIS", "FÍSICA"},
               {"X1", largo},
               {"FQ", "Física y Química"},
               {"FQ2", "física y química"},  // the same name once raised: the first wins
               {"", "Sin código"},
               {"T", ""},  // an activity without a name
               {"MUS", "Música"}});
  Grupos({{"G1", "ESO", "1", "A", "K"}});
  // Both names have only a to z raised before they are compared: "Lengua" becomes LENGUA, while
  // "física" becomes FíSICA and so misses FÍSICA. Both "Física y Química" and "física y química"
  // become FíSICA Y QUíMICA, so the first subject, FQ, is the one taken. A name of 83 characters
  // matches the first 80.
  Importar({{"K", "1", "Lengua"},       // a to z raised: found
            {"K", "2", "física"},       // í is not raised: not found
            {"K", "3", largo + "yyy"},  // compared on 80 characters
            {"K", "4", "física y química"},
            {"K", "5", "Sin código"},  // its code is empty: nothing
            {"K", "6", "Dibujo"},      // no such subject
            {"K", "7", "   "},         // no name: nothing
            {"K", "8"},                // no name either
            {"K"},                     // a single value
            {"K", "9", "Música"},
            {"K", "9", "Música"}});  // listed twice, added twice
  EXPECT_EQ(Asignaciones(), (Filas{{"LENG", "G1", "1", "K"},
                                   {"X1", "G1", "3", "K"},
                                   {"FQ", "G1", "4", "K"},
                                   {"MUS", "G1", "9", "K"},
                                   {"MUS", "G1", "9", "K"}}));
}

TEST_F(AsignacionesTest, CourseKeysMatchExactly) {
  Asignaturas({{"M", "Música"}});
  Grupos({{"G1", "ESO", "1", "A", "K12"},
          {"G2", "ESO", "1", "B", "k12"},
          {"G3", "ESO", "1", "C", "1234567890"}});
  // CLAVECURSO must equal the key exactly: k12 differs in case, 12345678901 is not cut to the
  // stored ten characters, and the empty and unknown keys match nothing.
  Importar({{"K12", "1", "Música"},
            {"12345678901", "2", "Música"},
            {"", "3", "Música"},
            {"K99", "4", "Música"}});
  EXPECT_EQ(Asignaciones(), (Filas{{"M", "G1", "1", "K12"}}));
}

TEST_F(AsignacionesTest, NoSubjectsGiveAnEmptyTable) {
  Asignaturas({{"M", "Música"}});
  Grupos({{"G1", "ESO", "1", "A", "K"}});
  // The source holds no MATERIAS group, so nothing is read.
  Cargar({{"UNIDADES", {{"K", "1", "Música"}}}});
  TransformarAsignaciones(estado);
  EXPECT_TRUE(Existe("ASIGT"));
  EXPECT_TRUE(Asignaciones().empty());
}

// Another process holds a table that the step opens for exclusive use: the
// step ends with the engine's error naming the table, ASIGT stays empty, and
// the step leaves nothing open behind it.
TEST_F(AsignacionesTest, ATableHeldByAnotherProgram) {
  Asignaturas({{"M", "Música"}});
  Grupos({{"G1", "ESO", "1", "A", "K"}});
  Cargar({{"MATERIAS", {{"K", "1", "Música"}}}});
  // Each table is locked in turn by another holder in shared mode, which is enough to stop the
  // step's exclusive open.
  for (const std::string bloqueada : {"GRUPOST", "ASIGNOMT"}) {
    SCOPED_TRACE(bloqueada);
    TablaRetenida otro(trabajo.path(), bloqueada, platform::OpenMode::Shared);
    ASSERT_TRUE(otro.Abierta()) << "the other process could not open the table";

    try {
      TransformarAsignaciones(estado);
      ADD_FAILURE() << "no error";
    } catch (const platform::TableError& e) {
      EXPECT_NE(std::string(e.what()).find(bloqueada), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Asignaciones().empty());

    otro.Soltar();

    // Both tables are tried, not only the locked one, since the step may have opened the other one
    // before it failed.
    for (const std::string tabla : {"GRUPOST", "ASIGNOMT"}) {
      platform::Table otra(trabajo.path(), tabla);
      EXPECT_NO_THROW(otra.Open(platform::OpenMode::Exclusive)) << tabla << " left open";
    }
  }
  // Once let go, the step runs.
  TransformarAsignaciones(estado);
  EXPECT_EQ(Asignaciones(), (Filas{{"M", "G1", "1", "K"}}));
}

}  // namespace
}  // namespace trasvelo::test
