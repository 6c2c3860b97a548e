/*
 * Checks the step that turns the document's DEPENDENCIAS group into the AULAT rooms table. Each
 * record gives a key and a name. The key, trimmed and cut to ten characters, becomes DEPCENTRO,
 * and the name, trimmed and cut to eighty, becomes NOMBRE. ABREV comes from the key, or from the
 * name when the key is empty, after that code has been numbered if it was already taken.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PasosFixture.h"
#include "core/importacion/PasosImportacion.h"

namespace trasvelo::test {
namespace {

using core::TransformarDependencias;
using Filas = std::vector<std::vector<std::string>>;

class DependenciasTest : public PasosTest {
 protected:
  void Importar(const std::vector<Valores>& aulas) {
    Cargar({{"DEPENDENCIAS", aulas}});
    TransformarDependencias(estado);
  }
};

// An empty group still creates the table with its five fields and no rows.
TEST_F(DependenciasTest, TableHasItsLayout) {
  Importar({});
  EXPECT_EQ(Campos("AULAT"), (std::vector<Campo>{{"ABREV", 'C', 10},
                                                 {"NOMBRE", 'C', 80},
                                                 {"EDIFICIO", 'C', 1},
                                                 {"MAXALUM", 'N', 11},
                                                 {"DEPCENTRO", 'C', 10}}));
  EXPECT_TRUE(Leer("AULAT", {"ABREV"}).empty());
}

TEST_F(DependenciasTest, RoomCodes) {
  // ABREV is the last four characters of the room's code, so 4711AB gives 11AB. With no key, the
  // name's first six characters serve as the code: Laboratorio gives Labora and then bora. Codes
  // already taken, compared without regard to case, get a number. Aula 1B also yields Aula 1,
  // which becomes Aula 11 and so a 11. The second 101 becomes 1011. X100A5 and Y200A5 differ as
  // codes, so both keep 00A5.
  Importar({
      {"4711AB", "Aula 1"},
      {"101", "Aula 101"},
      {"", "Laboratorio"},
      {"101", "Aula 101 (desdoble)"},  // the same key: numbered
      {"", "Aula 1A"},
      {"", "Aula 1B"},
      {"", "Aula 1C"},
      {"A7", "Seminario"},
      {"a7", "Seminario 2"},  // case is ignored
      {"X100A5", "Desdoble norte"},
      {"Y200A5", "Desdoble sur"},  // ABREV repeats: the code as a whole is unique
      {"999"},                     // a single value takes no code
      {" 999 ", "  Gimnasio "},
      {"ABCDEFGHIJKL", std::string(90, 'g')},
      {"", ""},
      {"", ""},
  });
  // EDIFICIO stays empty in every row. The one-value record leaves no row and takes no code, so
  // the later 999 is not numbered.
  EXPECT_EQ(Leer("AULAT", {"ABREV", "NOMBRE", "EDIFICIO", "DEPCENTRO"}),
            (Filas{{"11AB", "Aula 1", "", "4711AB"},
                   {"101", "Aula 101", "", "101"},
                   {"bora", "Laboratorio", "", ""},
                   {"1011", "Aula 101 (desdoble)", "", "101"},
                   {"la 1", "Aula 1A", "", ""},
                   {"a 11", "Aula 1B", "", ""},
                   {"a 12", "Aula 1C", "", ""},
                   {"A7", "Seminario", "", "A7"},
                   {"a71", "Seminario 2", "", "a7"},
                   {"00A5", "Desdoble norte", "", "X100A5"},
                   {"00A5", "Desdoble sur", "", "Y200A5"},
                   {"999", "Gimnasio", "", "999"},
                   {"IJKL", std::string(80, 'g'), "", "ABCDEFGHIJ"},
                   {"", "", "", ""},
                   {"1", "", "", ""}}));
}

}  // namespace
}  // namespace trasvelo::test
