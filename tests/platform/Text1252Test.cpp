/*
 * Tests the Windows-1252 text helpers: conversion to and from UTF-8 and UTF-16, '?' for what the
 * code page lacks, ASCII-only and accent-aware casing, and strict parsing of decimal and
 * hexadecimal integers. Each test calls the helpers directly on literal bytes, with no shared
 * state.
 */
#include "platform/Text1252.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace trasvelo::platform {
namespace {

// Byte 0 is left out. All 255 other code-page bytes must come back unchanged through both
// encodings.
TEST(Text1252, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  EXPECT_EQ(Utf8To1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf16To1252(Cp1252ToUtf16(all)), all);
}

TEST(Text1252, KnownCharacters) {
  struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"Educación", "Educaci\xF3n"},
      {"Ñandú",
       "\xD1"
       "and\xFA"},
      {"€ “comillas” — Š",
       "\x80 \x93"
       "comillas\x94 \x97 \x8A"},
      {"1º ESO", "1\xBA ESO"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
  }
}

// Each character outside the code page becomes one '?', whatever its encoded length. A four-byte
// UTF-8 sequence, a UTF-16 surrogate pair and a lone surrogate each give a single mark.
TEST(Text1252, WhatItCannotHoldBecomesQuestionMark) {
  EXPECT_EQ(Utf8To1252("Łódź"),
            "?\xF3"
            "d?");
  EXPECT_EQ(Utf8To1252("日本"), "??");
  EXPECT_EQ(Utf8To1252("a\xF0\x9F\x98\x80z"), "a?z");  // beyond the BMP
  EXPECT_EQ(Utf16To1252(u"a\U0001F600z"), "a?z");
  EXPECT_EQ(Utf16To1252(std::u16string(1, u'\xD800')), "?");  // lone surrogate
}

// The inputs are truncated sequences, a stray continuation byte, an overlong form, an encoded
// surrogate and a code point past the Unicode range. Each must give at least one '?' and nothing
// else, without reading past the input.
TEST(Text1252, MalformedUtf8DoesNotOverrun) {
  const std::string bad[] = {"\xC3",     "\xE2\x82",     "\x80",
                             "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
  for (const std::string& s : bad) {
    std::string out = Utf8To1252(s);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.find_first_not_of('?'), std::string::npos) << out;
  }
}

// Only a-z and A-Z change case; bytes above 0x7F pass through.
TEST(Text1252, AsciiCasingLeavesAccentsAlone) {
  EXPECT_EQ(UpperAscii("f\xEDsica abc"), "F\xEDSICA ABC");
  EXPECT_EQ(LowerAscii("\xC9TICA ABC"), "\xC9tica abc");
}

// Accented upper- and lower-case letters pair up, but × and ÷ do not, although they stand the same
// distance apart as Á and á. Strings of different length are unequal, and so is an accented letter
// against its bare letter.
TEST(Text1252, CaseInsensitiveEqualityCoversAccentedLetters) {
  EXPECT_TRUE(EqualsIgnoreCase1252("\xC1", "\xE1"));  // Á á
  EXPECT_TRUE(
      EqualsIgnoreCase1252("\xD1"
                           "and\xDA",
                           "\xF1"
                           "AND\xFA"));
  EXPECT_TRUE(EqualsIgnoreCase1252("\x8A", "\x9A"));  // Š š
  EXPECT_TRUE(EqualsIgnoreCase1252("\x9F", "\xFF"));  // Ÿ ÿ
  EXPECT_TRUE(EqualsIgnoreCase1252("gla1", "GLA1"));
  EXPECT_FALSE(EqualsIgnoreCase1252("\xD7", "\xF7"));  // × and ÷ are no pair
  EXPECT_FALSE(EqualsIgnoreCase1252("a", "ab"));
  EXPECT_FALSE(EqualsIgnoreCase1252("\xC1", "A"));
}

TEST(Text1252, StrToInt) {
  // Leading blanks, a single sign and any number of leading zeros are accepted, as long as the
  // value fits in 32 bits. INT32_MIN is read with or without padding.
  const std::vector<std::pair<const char*, int32_t>> buenos = {
      {"42", 42},
      {"  -7", -7},
      {"+0480", 480},
      {"0", 0},
      {"-0", 0},
      {"0000", 0},
      {"0001876069738", 1876069738},  // a course key of thirteen characters
      {"000000000000000000000000002147483647", 2147483647},
      {"-000000000000000000002147483648", INT32_MIN},
      {"+00000000000000000000000000000001", 1},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"-2147483648", INT32_MIN},
      {"   0012", 12},
  };
  for (const auto& [texto, valor] : buenos) {
    EXPECT_EQ(StrToInt(texto), valor) << texto;
  }
  // A tab does not count as a leading blank, trailing blanks are refused, and a value past 32 bits
  // fails even behind zeros. Each refusal throws ConversionError with a message that quotes the
  // input exactly.
  for (const char* bad : {"",
                          " ",
                          "   ",
                          "12a",
                          "1 ",
                          "2147483648",
                          "-2147483649",
                          "0002147483648",
                          "-0002147483649",
                          "99999999999",
                          "10000000000",
                          "-",
                          "+",
                          "+-1",
                          "--1",
                          "0x10",
                          "99999999999999",
                          "1.5",
                          "1,5",
                          "	12",
                          "12	",
                          "0 1"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

TEST(Text1252, HexToInt) {
  // Hex digits are read in either case.
  EXPECT_EQ(HexToInt("1a2b"), 0x1A2Bu);
  EXPECT_EQ(HexToInt("1A2B"), 0x1A2Bu);
  // A prefix, a sign, a blank or an empty string throws.
  for (const char* bad : {"", "xyz", "0x12", "12 ", "-1"}) {
    EXPECT_THROW(HexToInt(bad), ConversionError) << bad;
  }
}

}  // namespace
}  // namespace trasvelo::platform
