/*
 * Tests for the step that appends the activities to the subject table as tasks.
 * TransformarMaterias runs first and writes the subjects to ASIGNOMT and fills the code and name
 * sets in estado. TransformarActividades then adds one row per activity after those subjects and
 * empties the sets, but only once it has succeeded. The tests check the rows written, the release
 * of the sets, and the refusal of a missing table or of one with another layout.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PasosFixture.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Error.h"
#include "platform/Table.h"

namespace trasvelo::test {
namespace {

using core::TransformarActividades;
using core::TransformarMaterias;
using Filas = std::vector<std::vector<std::string>>;

class ActividadesTest : public PasosTest {};

TEST_F(ActividadesTest, ActivitiesFollowTheSubjectsAsTasks) {
  Cargar({{"MATERIAS", {{"C1", "M1", "Física y Química"}}},
          {"ACTIVIDADES",
           {{"S", "48", "Guardia de recreo"},
            {"N", " 5 ", "  Tutoría  "},               // trimmed; ten characters or fewer
            {"N"},                                     // a single value
            {"S", "48", "Guardia de recreo (patio)"},  // the same key again
            {"S", "FQ", "Física y Química"},           // a subject's code: no test
            {"S", "7"},                                // no name
            {"", "12345678901", std::string(90, 'r')}}}});
  TransformarMaterias(estado);
  TransformarActividades(estado);
  // A subject row has an empty CODTAREA and ESTAREA F, while an activity repeats its code in
  // CODTAREA with ESTAREA T. Codes are trimmed and cut to ten characters (12345678901 becomes
  // 1234567890), names are cut to 80 characters and CODLARGO to ten, the repeated key 48 and the
  // subject's code FQ are written again unchanged, and the record with a single value gives no
  // row.
  EXPECT_EQ(Leer("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "CODTAREA", "ESTAREA"}),
            (Filas{{"FQ", "Física y Q", "Física y Química", "", "F"},
                   {"48", "Guardia de", "Guardia de recreo", "48", "T"},
                   {"5", "Tutoría", "Tutoría", "5", "T"},
                   {"48", "Guardia de", "Guardia de recreo (patio)", "48", "T"},
                   {"FQ", "Física y Q", "Física y Química", "FQ", "T"},
                   {"7", "", "", "7", "T"},
                   {"1234567890", std::string(10, 'r'), std::string(80, 'r'), "1234567890", "T"}}));
  // ASIGNOMT2 is the subjects' alone.
  EXPECT_EQ(Columna("ASIGNOMT2", "COD"), (std::vector<std::string>{"FQ"}));
}

TEST_F(ActividadesTest, ReleasesTheSubjectSetsAlsoWithoutActivities) {
  Cargar({{"MATERIAS", {{"C1", "M1", "Física y Química"}}}});
  TransformarMaterias(estado);
  ASSERT_FALSE(estado.ListaCod.empty());
  TransformarActividades(estado);
  EXPECT_EQ(Columna("ASIGNOMT", "COD"), (std::vector<std::string>{"FQ"}));
  // All four sets are emptied even though there were no activities to add.
  EXPECT_TRUE(estado.ListaCod.empty());
  EXPECT_TRUE(estado.ListaCodLargo.empty());
  EXPECT_TRUE(estado.ListaNombre.empty());
  EXPECT_TRUE(estado.ListaCodLargoNombre.empty());
}

TEST_F(ActividadesTest, WithoutTheSubjectTableTheEngineFails) {
  Cargar({{"ACTIVIDADES", {{"S", "48", "Guardia de recreo"}}}});
  // A set given a value beforehand shows whether the failing step touched it.
  estado.ListaCod = {"LCL"};
  try {
    TransformarActividades(estado);
    FAIL() << "no error";
  } catch (const platform::TableError& e) {
    EXPECT_NE(std::string(e.what()).find("ASIGNOMT"), std::string::npos) << e.what();
  }
  EXPECT_EQ(estado.ListaCod, (core::ConjuntoTexto{"LCL"}));  // not released
}

// The step writes ASIGNOMT by the catalogue's field positions: a table of
// another layout under that name is refused when opened, naming the field
// that differs, and nothing is written into it.
TEST_F(ActividadesTest, ASubjectTableOfAnotherLayoutIsRefusedBeforeAnyRow) {
  Cargar({{"ACTIVIDADES", {{"S", "48", "Guardia de recreo"}}}});
  using platform::FieldType;
  // Three cases: the second field has the wrong name, the fields are swapped, and the second field
  // is missing; each error names the field expected at that position.
  const std::vector<std::pair<std::vector<platform::FieldDef>, std::string>> casos = {
      {{{"COD", FieldType::Text, 10}, {"CODLARG", FieldType::Text, 10}}, "CODLARGO"},
      {{{"CODLARGO", FieldType::Text, 10}, {"COD", FieldType::Text, 10}}, "COD"},
      {{{"COD", FieldType::Text, 10}}, "CODLARGO"},
  };
  for (const auto& [campos, esperado] : casos) {
    SCOPED_TRACE(esperado);
    // Each case creates ASIGNOMT again with its own layout before the step runs.
    platform::CreateTable(trabajo.path(), "ASIGNOMT.DBF", campos);
    try {
      TransformarActividades(estado);
      FAIL() << "no error";
    } catch (const platform::TableError& e) {
      EXPECT_NE(std::string(e.what()).find("ASIGNOMT"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("espera " + esperado), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Columna("ASIGNOMT", "COD").empty());
  }
}

}  // namespace
}  // namespace trasvelo::test
