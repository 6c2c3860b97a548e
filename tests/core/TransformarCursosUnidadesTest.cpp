/*
 * Checks the step that turns the document's CURSOS_DEL_CENTRO and UNIDADES groups into the CURSOST
 * and GRUPOST tables. Each course is looked up by numeric key in a level table that the fixture
 * builds. Each test loads the groups, runs the step once through Importar, and then reads the
 * tables back. Courses take their level's short and long names. Units join their course by the
 * course key as text and take its level and course number, and both kinds of record get short
 * codes that are numbered when already taken. The failure cases check the error's message and
 * place, and what is left on disk.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PasosFixture.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Error.h"
#include "platform/Table.h"

namespace trasvelo::test {
namespace {

using core::TransformarCursosUnidades;
using Filas = std::vector<std::vector<std::string>>;

class CursosUnidadesTest : public PasosTest {
 protected:
  CursosUnidadesTest() {
    // Levels by numeric key. 301 has an empty short name and 101 appears twice, so the tests can
    // show that an empty short name falls back to Niv and that only the first record of a key is
    // used: courses with key 101 get ESO, never XXX.
    CrearNiveles({{101, "ESO", "Educación Secundaria Obligatoria"},
                  {201, "BACH", "Bachillerato"},
                  {301, "", "Programa de Diversificación"},  // no short name
                  {101, "XXX", "a later record of the same key"}});
  }
  // Loads courses and units as the two groups the step reads, then runs the step on the fixture's
  // state.
  void Importar(const std::vector<Valores>& cursos, const std::vector<Valores>& unidades) {
    Cargar({{"CURSOS_DEL_CENTRO", cursos}, {"UNIDADES", unidades}});
    TransformarCursosUnidades(estado);
  }
};

// Even with no records the step creates both tables. Every field is of character type, and ABREV
// is ten wide in GRUPOST against three in CURSOST.
TEST_F(CursosUnidadesTest, TablesHaveTheirLayouts) {
  Importar({}, {});
  EXPECT_EQ(Campos("CURSOST"), (std::vector<Campo>{{"ABREV", 'C', 3},
                                                   {"TURNO", 'C', 1},
                                                   {"NIVEL", 'C', 5},
                                                   {"CURSO", 'C', 3},
                                                   {"CLAVE", 'C', 10},
                                                   {"ESTUD", 'C', 80}}));
  EXPECT_EQ(Campos("GRUPOST"), (std::vector<Campo>{{"ABREV", 'C', 10},
                                                   {"TURNO", 'C', 1},
                                                   {"NIVEL", 'C', 5},
                                                   {"CURSO", 'C', 3},
                                                   {"GRUPO", 'C', 2},
                                                   {"MARCO", 'C', 1},
                                                   {"CLAVE", 'C', 10},
                                                   {"CLAVECURSO", 'C', 10},
                                                   {"DESCRIP", 'C', 80}}));
}

// Keys are trimmed before storing, so " 101 " is stored as 101. 0201 keeps its text but finds
// level 201, because the lookup parses the key as a number. CURSO is the first character of the
// trimmed study text, so "  2 Bachillerato" gives 2. ESTUD is the level's long name, or empty when
// no level has the key. Both 301, whose level has no short name, and 999, which has no level, get
// NIVEL Niv.
TEST_F(CursosUnidadesTest, CoursesTakeLevelAndStudy) {
  Importar({{" 101 ", "1º ESO"},
            {"201", "  2 Bachillerato"},
            {"301", "3º Diversificación"},
            {"999", "Curso sin nivel"},
            {"-7", ""},
            {"0201", "1 Bachillerato"},  // read as the number 201
            {"101"},                     // a single value: skipped
            {"101", "4º ESO"}},          // the same key again: stored too
           {});
  // ABREV and TURNO stay empty for every course. A repeated key is not merged, so 101 yields two
  // rows.
  EXPECT_EQ(Leer("CURSOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "CLAVE", "ESTUD"}),
            (Filas{{"", "", "ESO", "1", "101", "Educación Secundaria Obligatoria"},
                   {"", "", "BACH", "2", "201", "Bachillerato"},
                   {"", "", "Niv", "3", "301", "Programa de Diversificación"},
                   {"", "", "Niv", "C", "999", ""},
                   {"", "", "Niv", "", "-7", ""},
                   {"", "", "BACH", "1", "0201", "Bachillerato"},
                   {"", "", "ESO", "4", "101", "Educación Secundaria Obligatoria"}}));
}

// ABREV is the unit's description without blanks, at most ten characters long, and GRUPO is the
// description's last character.
TEST_F(CursosUnidadesTest, GroupCodes) {
  std::vector<Valores> unidades = {
      {"U1", "2 ESO B", "101"},
      {"U2", "1 BACHILLERATO A", "201"},
      {"U3", "2 ESO B", "101"},
      {"U4", "1 BACHILLERATO A", "201"},
      {"U5", "1 BACHILLERATO  A", "201"},  // the same code a third time
      {"U6", "2 eso b", "101"},            // case is ignored
      {"U7", "", "101"},
      {"U8", "", "101"},
  };
  // Eleven identical nine-character descriptions push the number to two digits, which no longer
  // fits beside the full text.
  for (int i = 0; i < 11; ++i) {
    unidades.push_back({"A" + std::to_string(i), "ABCDEFGHI", "999"});
  }
  Importar({{"101", "1º ESO"}, {"201", "1 Bachillerato"}}, unidades);
  // 1BACHILLERATOA has 14 characters, so ABREV is its first nine plus its last, 1BACHILLEA. Its
  // repeat needs room for one digit, so it keeps eight characters plus the last one plus 1, giving
  // 1BACHILLA1. ABCDEFGHI fits, so its copies append 1 to 9 directly, and the tenth copy is cut to
  // eight characters before the 10. Clashes ignore case, so 2esob passes over 2ESOB and 2ESOB1 and
  // becomes 2esob2. Two empty descriptions give an empty code and then 1.
  EXPECT_EQ(Leer("GRUPOST", {"ABREV", "GRUPO", "CLAVE"}), (Filas{{"2ESOB", "B", "U1"},
                                                                 {"1BACHILLEA", "A", "U2"},
                                                                 {"2ESOB1", "B", "U3"},
                                                                 {"1BACHILLA1", "A", "U4"},
                                                                 {"1BACHILLA2", "A", "U5"},
                                                                 {"2esob2", "b", "U6"},
                                                                 {"", "", "U7"},
                                                                 {"1", "", "U8"},
                                                                 {"ABCDEFGHI", "I", "A0"},
                                                                 {"ABCDEFGHI1", "I", "A1"},
                                                                 {"ABCDEFGHI2", "I", "A2"},
                                                                 {"ABCDEFGHI3", "I", "A3"},
                                                                 {"ABCDEFGHI4", "I", "A4"},
                                                                 {"ABCDEFGHI5", "I", "A5"},
                                                                 {"ABCDEFGHI6", "I", "A6"},
                                                                 {"ABCDEFGHI7", "I", "A7"},
                                                                 {"ABCDEFGHI8", "I", "A8"},
                                                                 {"ABCDEFGHI9", "I", "A9"},
                                                                 {"ABCDEFGH10", "I", "A10"}}));
}

// Each unit finds its course through its third value, as trimmed text. When a key repeats, the
// first course record is the one used. MARCO is 0 and TURNO is empty in every row. NIVEL and CURSO
// come from the course. DESCRIP is "(description) study" when the course's level has a long name.
// Otherwise it is study, level, course number and group joined with single blanks, so a unit
// without a course gets three blanks and its group, as in "   e".
TEST_F(CursosUnidadesTest, UnitRecords) {
  Importar({{"201", "1 Bachillerato"},
            {"999", "1º ESO"},
            {"301", "3 Diversificación"},
            {"999", "2º ESO"}},  // the same key: units take the first
           {{"U1", "1 BACHILLERATO A", "201"},
            {"U2", "1º ESO A", "999"},
            {"U3", "3 PDC", "301"},
            {"U4", "Aula de enlace", "888"},  // no such course
            {" U5 ", "  1º ESO B ", " 999 "},
            {"U6", "Desdoble", "99912345678"},  // longer than CLAVE: never found
            {"U7", "Sin curso"},                // no course key
            {"U8"},                             // a single value: skipped
            {"U12345678901", "1º ESO C", "999"}});
  // Values longer than their fields are cut: U12345678901 is stored as U123456789 and 99912345678
  // as 9991234567. U7 has no course key, so its CLAVECURSO, NIVEL and CURSO stay empty.
  EXPECT_EQ(
      Leer("GRUPOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "MARCO", "CLAVE", "CLAVECURSO",
                       "DESCRIP"}),
      (Filas{
          {"1BACHILLEA", "", "BACH", "1", "A", "0", "U1", "201", "(1 BACHILLERATO A) Bachillerato"},
          {"1ºESOA", "", "Niv", "1", "A", "0", "U2", "999", " Niv 1 A"},
          {"3PDC", "", "Niv", "3", "C", "0", "U3", "301", "(3 PDC) Programa de Diversificación"},
          {"Auladeenle", "", "", "", "e", "0", "U4", "888", "   e"},
          {"1ºESOB", "", "Niv", "1", "B", "0", "U5", "999", " Niv 1 B"},
          {"Desdoble", "", "", "", "e", "0", "U6", "9991234567", "   e"},
          {"Sincurso", "", "", "", "o", "0", "U7", "", "   o"},
          {"1ºESOC", "", "Niv", "1", "C", "0", "U123456789", "999", " Niv 1 C"}}));
}

// With no courses the course table is still created, empty, and the unit's group still ends its
// DESCRIP.
TEST_F(CursosUnidadesTest, NoCoursesLeaveUnitsWithoutLevel) {
  Importar({}, {{"U1", "2 ESO B", "101"}});
  EXPECT_TRUE(Leer("CURSOST", {"CLAVE"}).empty());
  EXPECT_EQ(Leer("GRUPOST", {"NIVEL", "CURSO", "DESCRIP"}), (Filas{{"", "", "   B"}}));
}

// Only the courses group is loaded. The step still creates GRUPOST and leaves it empty.
TEST_F(CursosUnidadesTest, NoUnitsGiveAnEmptyGroupTable) {
  Cargar({{"CURSOS_DEL_CENTRO", {{"101", "1º ESO"}}}});
  TransformarCursosUnidades(estado);
  EXPECT_EQ(Columna("CURSOST", "CLAVE"), (std::vector<std::string>{"101"}));
  EXPECT_TRUE(Leer("GRUPOST", {"ABREV"}).empty());
}

// A course key that is not a 32-bit whole number stops the step: the
// courses before it stay, the group table exists and is empty.
TEST_F(CursosUnidadesTest, NonNumericCourseKey) {
  // Each key fails in its own way: letters after digits, empty, blanks only, one past the largest
  // 32-bit value, a fraction, and a letter prefix.
  for (const std::string clave : {"12a", "", "  ", "2147483648", "1.5", "K12"}) {
    SCOPED_TRACE("key '" + clave + "'");
    // The bad key is placed second, so the test can show that the first course was already written
    // and the third never is.
    Cargar({{"CURSOS_DEL_CENTRO", {{"101", "1º ESO"}, {clave, "2º ESO"}, {"201", "1 Bach"}}},
            {"UNIDADES", {{"U1", "1º ESO A", "101"}}}});
    try {
      TransformarCursosUnidades(estado);
      FAIL() << "no error";
    } catch (const platform::ConversionError& e) {
      // The message quotes the key without its trailing blanks, so an all-blank key is quoted as
      // ''. Records are counted from 1 and values from 0.
      EXPECT_EQ(std::string(e.what()),
                "'" + clave.substr(0, clave.find_last_not_of(' ') + 1) +
                    "' is not a valid integer value, en el grupo CURSOS_DEL_CENTRO del documento, "
                    "registro 2, valor 0 (V0)");
      EXPECT_EQ(e.place().table, "CURSOS_DEL_CENTRO");
      EXPECT_EQ(e.place().record, 2);
    }
    // Only the course before the bad key survives. GRUPOST exists even though no unit was written.
    EXPECT_EQ(Columna("CURSOST", "CLAVE"), (std::vector<std::string>{"101"}));
    EXPECT_TRUE(Existe("GRUPOST"));
    EXPECT_TRUE(Leer("GRUPOST", {"ABREV"}).empty());
    // The level table was let go: it opens for exclusive use.
    platform::Table niveles(programa.path(), "NIVELLARI.dbf");
    EXPECT_NO_THROW(niveles.Open(platform::OpenMode::Exclusive));
  }
}

// Keys at both ends of the 32-bit range, with a plus sign, or with leading zeros are accepted. The
// lookup uses the number, while CLAVE stores the text cut to ten characters.
TEST_F(CursosUnidadesTest, ExtremeKeysAreNumbers) {
  Importar({{"2147483647", "1"},
            {"-2147483648", "2"},
            {"+101", "3"},
            {"0000000000201", "4"},  // thirteen characters, the number 201
            {"-0000000000000000000000101", "5"}},
           {});
  // 0000000000201 is 201 and finds BACH, yet its CLAVE keeps only ten zeros. The last key is -101,
  // which has no level, so it gets Niv.
  EXPECT_EQ(Leer("CURSOST", {"CLAVE", "NIVEL"}),
            (Filas{{"2147483647", "Niv"},
                   {"-214748364", "Niv"},  // a number, but stored cut to ten characters
                   {"+101", "ESO"},
                   {"0000000000", "BACH"},
                   {"-000000000", "Niv"}}));
}

// Without the level table the step throws TableError, but both output tables still exist
// afterwards.
TEST_F(CursosUnidadesTest, WithoutTheLevelTableTheEngineFails) {
  std::filesystem::remove(programa / "NIVELLARI.dbf");
  Cargar({{"CURSOS_DEL_CENTRO", {{"101", "1º ESO"}}}});
  EXPECT_THROW(TransformarCursosUnidades(estado), platform::TableError);
  EXPECT_TRUE(Existe("CURSOST"));
  EXPECT_TRUE(Existe("GRUPOST"));
}

}  // namespace
}  // namespace trasvelo::test
