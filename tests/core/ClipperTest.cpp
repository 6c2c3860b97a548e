/*
 * Checks the Clipper string helpers against a table of examples. Each case pairs a name with a
 * lambda that makes one call and the text it must return, and one loop runs them all. The cases
 * pin edge behaviour: trimming touches only blanks, Left and Right give the whole text past their
 * length and nothing at zero or below, SoloMayusculas keeps only unaccented capitals, and
 * Iniciales takes the character after each blank.
 */
#include "core/Clipper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace trasvelo::core {
namespace {

// A call is held as a std::function so that cases for different helpers, with different arguments,
// fit one array.
struct Case {
  const char* name;
  std::function<std::string()> call;
  std::string expected;
};

// Program text is Windows-1252: "\xE1" is á, "\xC9" is É, "\xBA" is º.
TEST(Clipper, Examples) {
  // Iniciales on "Lengua  Castellana" gives " C", because the second blank follows the first and C
  // follows the second.
  const Case cases[] = {
      {"AllTrim both sides", [] { return AllTrim("  Lengua  "); }, "Lengua"},
      {"AllTrim only blanks", [] { return AllTrim("    "); }, ""},
      {"AllTrim empty", [] { return AllTrim(""); }, ""},
      {"AllTrim keeps a tab", [] { return AllTrim("\tLengua "); }, "\tLengua"},
      {"AllTrim keeps inner blanks", [] { return AllTrim(" a  b "); }, "a  b"},
      {"LTrim", [] { return LTrim("  x "); }, "x "},
      {"RTrim", [] { return RTrim("  x "); }, "  x"},
      {"Left 3", [] { return Left("ABCDEF", 3); }, "ABC"},
      {"Left 6", [] { return Left("ABCDEF", 6); }, "ABCDEF"},
      {"Left 10", [] { return Left("ABCDEF", 10); }, "ABCDEF"},
      {"Left 0", [] { return Left("ABCDEF", 0); }, ""},
      {"Left negative", [] { return Left("ABCDEF", -2); }, ""},
      {"Right 2", [] { return Right("ABCDEF", 2); }, "EF"},
      {"Right 6", [] { return Right("ABCDEF", 6); }, "ABCDEF"},
      {"Right 10", [] { return Right("ABCDEF", 10); }, "ABCDEF"},
      {"Right 0", [] { return Right("ABCDEF", 0); }, ""},
      {"Right negative", [] { return Right("ABCDEF", -1); }, ""},
      {"SoloMayusculas accents",
       [] { return SoloMayusculas("Educaci\xF3n F\xEDsica y Deportiva"); }, "EFD"},
      {"SoloMayusculas accented capital", [] { return SoloMayusculas("\xC9TICA"); }, "TICA"},
      {"SoloMayusculas digits", [] { return SoloMayusculas("1\xBA ESO"); }, "ESO"},
      {"Iniciales", [] { return Iniciales("lengua castellana y literatura"); }, "cyl"},
      {"Iniciales run of blanks", [] { return Iniciales("Lengua  Castellana"); }, " C"},
      {"Iniciales trailing blank", [] { return Iniciales("M\xFAsica "); }, ""},
      {"Iniciales first character never", [] { return Iniciales(" a"); }, "a"},
      {"Iniciales empty", [] { return Iniciales(""); }, ""},
  };
  for (const Case& c : cases) {
    // The name is streamed because every case shares this one check, and it tells which case
    // failed.
    EXPECT_EQ(c.call(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace trasvelo::core
