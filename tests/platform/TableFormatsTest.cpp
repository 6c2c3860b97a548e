// Tables written by other programs (dBase III/IV, FoxPro, level 7), built
// here byte by byte, and damaged files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TableTestSupport.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "support/TempDir.h"

namespace trasvelo::platform {
namespace {

using test::Be;
using test::Le;
using test::RawTable;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using ::testing::AllOf;
using ::testing::HasSubstr;

// For level 7, a negative double has all its bits inverted, and any other double only has its top
// bit flipped. Compared as unsigned integers, larger doubles then give larger values. For example,
// 2.5 (0x4004000000000000) becomes 0xC004000000000000, and -1.0 (0xBFF0000000000000) becomes
// 0x400FFFFFFFFFFFFF.
std::string DoubleBits(double d, bool level7) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if (!level7)
    return Le(bits, 8);
  bits = (bits & 0x8000000000000000ull) ? ~bits : (bits ^ 0x8000000000000000ull);
  return Be(bits, 8);
}

// Reads one field from every record in order. The cursor is left at Eof, so later reads call First
// again.
std::vector<std::string> Column(Table& t, const std::string& field) {
  std::vector<std::string> values;
  for (t.First(); !t.Eof(); t.Next())
    values.push_back(t.AsString(field));
  return values;
}

TEST(TableFormats, ReadsDbaseFourWithDeletedRecordsAndNoEndMark) {
  RawTable raw;
  raw.version = 0x8B;  // dBase IV with memo
  raw.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2}, {"RATE", 'F', 10, 3},
                {"BORN", 'D', 8}, {"OK", 'L', 1},  {"NOTE", 'M', 10}};
  // Each value as its writer pads it: text left, numbers right.
  auto rec = [&](char flag, const std::vector<std::string>& values) {
    // The first byte is the record flag: ' ' for a live record, '*' for a deleted one.
    std::string r(1, flag);
    for (size_t i = 0; i < values.size(); ++i) {
      const int w = raw.fields[i].width;
      // Each value must fit its field width.
      const std::string pad(w - values[i].size(), ' ');
      const char type = raw.fields[i].type;
      r += (type == 'N' || type == 'F' || type == 'M') ? pad + values[i] : values[i] + pad;
    }
    return r;
  };
  raw.records = {
      rec(' ', {"Juan", "12", "-3.50", "1.500E+02", "19990615", "T", "1"}),
      rec('*', {"Borrado", "1", "1.00", "1.000", "20000101", "F", ""}),
      rec(' ', {"Ana", "", "********", "", "00000000", "?", ""}),
      rec(' ', {"Luis", "007", "0.10", "-0.001", "", "f", ""}),
  };
  raw.endMark = false;
  TempDir dir;
  WriteFile(dir / "VIEJA.DBF", raw.Bytes());
  Table t(dir.path(), "VIEJA");
  t.Open();
  // Three, because the '*' record is not counted.
  EXPECT_EQ(t.RecordCount(), 3);
  ASSERT_EQ(t.Fields().size(), 7u);
  EXPECT_EQ(t.Fields()[3].type, 'F');
  EXPECT_EQ(t.Fields()[2].decimals, 2);

  EXPECT_EQ(Column(t, "NAME"), (std::vector<std::string>{"Juan", "Ana", "Luis"}));
  // "007" is read as "7", and an empty number as "".
  EXPECT_EQ(Column(t, "QTY"), (std::vector<std::string>{"12", "", "7"}));
  EXPECT_EQ(Column(t, "PRICE"), (std::vector<std::string>{"-3.5", "", "0.1"}));
  // "1.500E+02" is read as "150", so values are given back as numbers rather than as stored text.
  EXPECT_EQ(Column(t, "RATE"), (std::vector<std::string>{"150", "", "-0.001"}));
  EXPECT_EQ(Column(t, "BORN"), (std::vector<std::string>{"19990615", "", ""}));
  // "f" is read as "F", and "?" as blank.
  EXPECT_EQ(Column(t, "OK"), (std::vector<std::string>{"T", "", "F"}));
  // The memo field keeps its padding as stored: ten characters, right-aligned.
  EXPECT_EQ(Column(t, "NOTE"), (std::vector<std::string>{"         1", "", ""}));

  t.First();
  t.Next();  // Ana: unset numbers, "********", "00000000" and "?" are blank
  for (const char* f : {"QTY", "PRICE", "RATE", "BORN", "OK", "NOTE"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(t.IsBlank(f));
  }
  // A blank number reads as 0.
  EXPECT_EQ(t.AsInteger("QTY"), 0);
  EXPECT_DOUBLE_EQ(t.AsFloat("PRICE"), 0.0);
  // "7" finds the record stored as "007". RecordNumber 4 counts the deleted record, so numbering
  // is by position in the file.
  ASSERT_TRUE(t.Locate("QTY", {"7"}));
  EXPECT_EQ(t.RecordNumber(), 4);
  EXPECT_DOUBLE_EQ(t.AsFloat("RATE"), -0.001);

  // The engine appends to such a table in its own encodings.
  t.Append();
  t.SetString("NAME", "Nuevo");
  t.SetInteger("QTY", 5);
  t.SetFloat("RATE", 2.25);
  // Closing and reopening rereads the appended record from disk, so the engine's encodings are
  // read back as well as written.
  t.Close();
  t.Open();
  ASSERT_TRUE(t.Locate("NAME", {"Nuevo"}));
  // The record is 5, after all four existing records, including the deleted one.
  EXPECT_EQ(t.RecordNumber(), 5);
  EXPECT_DOUBLE_EQ(t.AsFloat("RATE"), 2.25);
  EXPECT_EQ(t.AsInteger("QTY"), 5);
}

TEST(TableFormats, ReadsFoxProBinaryNumbers) {
  RawTable raw;
  raw.version = 0x30;
  raw.language = 0x03;
  raw.fields = {{"ID", 'I', 4},
                {"AMOUNT", 'B', 8},
                {"PRICE", 'Y', 8},
                {"NAME", 'C', 5},
                {"_NullFlags", '0', 1}};
  // The 'Y' field stores 12345 and reads as 1.2345, and -20000 reads as -2.0: the stored integer
  // is divided by 10000.
  raw.records = {
      " " + Le(static_cast<uint32_t>(-2), 4) + DoubleBits(1.25, false) + Le(12345, 8) + "abc  " +
          std::string(1, '\0'),
      " " + Le(2147483647, 4) + DoubleBits(-1e-3, false) + Le(static_cast<uint64_t>(-20000), 8) +
          "     " + std::string(1, '\0'),
  };
  raw.tail = std::string(263, '\0');  // the backlink area
  TempDir dir;
  WriteFile(dir / "FOX.DBF", raw.Bytes());
  Table t(dir.path(), "FOX");
  t.Open();
  t.First();
  EXPECT_EQ(t.AsInteger("ID"), -2);
  // A binary integer is also given as decimal text, sign included.
  EXPECT_EQ(t.AsString("ID"), "-2");
  EXPECT_DOUBLE_EQ(t.AsFloat("AMOUNT"), 1.25);
  EXPECT_DOUBLE_EQ(t.AsFloat("PRICE"), 1.2345);
  EXPECT_EQ(t.AsString("NAME"), "abc");
  EXPECT_FALSE(t.IsBlank("ID"));
  t.Next();
  EXPECT_EQ(t.AsInteger("ID"), 2147483647);
  EXPECT_DOUBLE_EQ(t.AsFloat("AMOUNT"), -1e-3);
  EXPECT_DOUBLE_EQ(t.AsFloat("PRICE"), -2.0);
  // AsInteger on the 'Y' field gives the scaled value, -2.
  EXPECT_EQ(t.AsInteger("PRICE"), -2);
  EXPECT_TRUE(t.Locate("ID", {"-2"}));
  EXPECT_EQ(t.RecordNumber(), 1);
}

TEST(TableFormats, ReadsLevelSevenBinaryNumbers) {
  RawTable raw;
  raw.version = 0x04;
  raw.level7 = true;
  raw.fields = {
      {"X_OFERTAMATRIG", 'I', 4}, {"CONTADOR", '+', 4}, {"VALOR", 'O', 8}, {"NIVEL_ABREV", 'C', 5}};
  // Level-7 integers have their top bit flipped. 0x80000000 + 10101 reads as 10101. 0x7FFFFFFF
  // becomes 0xFFFFFFFF, which reads as -1. 0x80000007 in the '+' field reads as 7.
  raw.records = {
      " " + Be(0x80000000u + 10101, 4) + Be(0x80000007u, 4) + DoubleBits(2.5, true) + "ESO  ",
      " " + Be(0x7FFFFFFFu, 4) + Be(0x80000008u, 4) + DoubleBits(-1.0, true) + "BAC  ",
      " " + std::string(16, '\0') + "     ",  // unset
  };
  raw.tail = std::string(14, '\x01');  // field properties that follow the terminator
  TempDir dir;
  WriteFile(dir / "nivellari.dbf", raw.Bytes());
  // The file on disk is lower case and is opened by an upper-case name with the extension. The
  // lookup ignores case and accepts a name given with ".DBF".
  Table t(dir.path(), "NIVELLARI.DBF");
  t.Open();
  EXPECT_EQ(Column(t, "X_OFERTAMATRIG"), (std::vector<std::string>{"10101", "-1", ""}));
  EXPECT_EQ(Column(t, "CONTADOR"), (std::vector<std::string>{"7", "8", ""}));
  EXPECT_EQ(Column(t, "VALOR"), (std::vector<std::string>{"2.5", "-1", ""}));
  t.First();
  t.Next();
  t.Next();
  EXPECT_TRUE(t.IsBlank("X_OFERTAMATRIG"));
  // All-zero bytes count as blank, and a blank reads as 0 and 0.0.
  EXPECT_EQ(t.AsInteger("X_OFERTAMATRIG"), 0);
  EXPECT_DOUBLE_EQ(t.AsFloat("VALOR"), 0.0);
  ASSERT_TRUE(t.Locate("X_OFERTAMATRIG", {"10101"}));
  EXPECT_EQ(t.AsString("NIVEL_ABREV"), "ESO");
  EXPECT_DOUBLE_EQ(t.AsFloat("VALOR"), 2.5);
}

TEST(TableFormats, ReadsDayAndHourHeldAsText) {
  // The host's solution table may keep the day and slot as text.
  RawTable raw;
  raw.fields = {{"PROF", 'C', 10}, {"DIA", 'C', 2}, {"HORA", 'C', 3}};
  // Record 1 holds DIA " 1" and HORA " 12". Record 2 holds "0 " and "3  ". Record 3 holds "  " and
  // "x  ". Text padded on either side reads as an integer; a blank or non-digit text does not.
  raw.records = {" ANA       1  12", " O'NEIL    0 3  ", " PEPE        x  "};
  TempDir dir;
  WriteFile(dir / "SOLUC.DBF", raw.Bytes());
  Table t(dir.path(), "SOLUC");
  t.Open();
  t.First();
  EXPECT_EQ(t.AsInteger("DIA"), 1);
  EXPECT_EQ(t.AsString("DIA"), "1");
  EXPECT_EQ(t.AsInteger("HORA"), 12);
  t.Next();
  EXPECT_EQ(t.AsInteger("DIA"), 0);
  EXPECT_EQ(t.AsInteger("HORA"), 3);
  t.Next();
  try {
    t.AsInteger("DIA");
    ADD_FAILURE() << "blank day read as a number";
  } catch (const ConversionError& e) {
    // The message gives the trimmed value, then the table, its path, the record number counted
    // from 1 and the field.
    EXPECT_EQ(std::string(e.what()), "'' is not a valid integer value, en la tabla SOLUC (" +
                                         (dir / "SOLUC.DBF").string() + "), registro 3, campo DIA");
  }
  EXPECT_THROW(t.AsInteger("HORA"), ConversionError);
}

TEST(TableFormats, ANameGivenTwiceAlwaysMeansItsFirstField) {
  // A foreign table may name two fields alike but for letter case; the first
  // is the one read and written, whichever field was named before.
  RawTable raw;
  raw.fields = {{"COD", 'C', 3}, {"NOMBRE", 'C', 4}, {"cod", 'C', 3}};
  // After the flag, COD holds "abc", NOMBRE holds "ZZZZ" and cod holds "xyz". Any spelling of cod
  // resolves to the first field, so "cod" reads "abc", not "xyz".
  raw.records = {" abcZZZZxyz"};
  TempDir dir;
  WriteFile(dir / "T.DBF", raw.Bytes());
  {
    Table t(dir.path(), "T");
    t.Open();
    t.First();
    for (const char* name : {"NOMBRE", "cod", "NOMBRE", "COD", "cod", "Cod"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(t.AsString(name), std::string(name) == "NOMBRE" ? "ZZZZ" : "abc");
    }
    t.Append();
    t.SetString("NOMBRE", "N");
    t.SetString("cod", "1");
    t.SetString("NOMBRE", "M");
    // This overwrites the "1" written through "cod", since both names reach the first field. The
    // third field is never written.
    t.SetString("COD", "2");
    t.Post();
  }
  const size_t header = 32 + 3 * 32 + 1;
  // The header is 129 bytes and each record is 1 + 3 + 4 + 3 = 11 bytes. The appended record
  // starts at 129 + 11, with flag ' ', COD "2  ", NOMBRE "M   " and a blank third field.
  EXPECT_EQ(test::Bytes(ReadFile(dir / "T.DBF"), header + 11, 11), " 2  M      ");
}

TEST(TableFormats, DamagedFilesGiveErrorsNamingTheFile) {
  TempDir dir;
  CreateTable(dir.path(), "BUENA.DBF",
              {{"COD", FieldType::Text, 10}, {"N", FieldType::Integer}, {"F", FieldType::Float}});
  {
    Table t(dir.path(), "BUENA");
    t.Open();
    for (int i = 0; i < 2; ++i) {
      t.Append();
      // F is left unset on purpose; only COD and N are given values.
      t.SetString("COD", "X");
      t.SetInteger("N", i);
      t.Post();
    }
  }
  const std::string good = ReadFile(dir / "BUENA.DBF");
  // Each of the three fields adds 32 bytes to a 32-byte fixed part, plus one byte.
  const size_t header = 32 + 3 * 32 + 1;   // 129
  // The record length is the flag byte plus the three field widths.
  const size_t length = 1 + 10 + 11 + 20;  // 42
  RawTable seven;
  seven.version = 0x04;
  seven.level7 = true;
  seven.fields = {{"X_OFERTAMATRIG", 'I', 4}};
  seven.records = {" " + Be(0x80000001u, 4)};
  const std::string goodSeven = seven.Bytes();

  // Takes the bytes by value and patches a copy, so good and goodSeven stay intact for every case.
  auto with = [](std::string b, size_t at, const std::string& bytes) {
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  std::string garbage;
  // A fixed formula gives the same 700 bytes on every run.
  for (int i = 0; i < 700; ++i)
    garbage += static_cast<char>((i * 7919 + 13) % 251);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Offsets 4, 8 and 10 of the fixed part hold the record count, header length and record length
  // that the case names describe. At 32 + 2 * 32 + 16, the third field's width becomes 0x30 (48),
  // beyond the 42-byte record.
  const std::vector<Case> cases = {
      {"zero-length file", ""},
      {"header cut short", good.substr(0, 20)},
      {"header cut inside a field descriptor", good.substr(0, 50)},
      {"level-7 header cut short", goodSeven.substr(0, 100)},
      {"records cut short", good.substr(0, header + length + 5)},
      {"record count past the records", with(good, 4, Le(1000, 4))},
      {"huge record count", with(good, 4, Le(0xFFFFFFFFu, 4))},
      {"header length past the end of the file", with(good, 8, Le(5000, 2))},
      {"header length inside the descriptors", with(good, 8, Le(80, 2))},
      {"header length below the fixed part", with(good, 8, Le(20, 2))},
      {"header length one short of the terminator", with(good, 8, Le(header - 1, 2))},
      {"level-7 header length one short of the terminator",
       with(goodSeven, 8, Le(68 + 48 + 1 - 1, 2))},
      {"record length one more than the fields", with(good, 10, Le(length + 1, 2))},
      {"record length one less than the fields", with(good, 10, Le(length - 1, 2))},
      {"field running past the record", with(good, 32 + 2 * 32 + 16, std::string(1, '\x30'))},
      {"field of width zero", with(good, 32 + 16, std::string(1, '\0'))},
      {"integer field of the wrong width", with(goodSeven, 68 + 33, std::string(1, '\x05'))},
      {"no fields", with(good.substr(0, 33), 8, Le(33, 2) + Le(1, 2)).replace(32, 1, "\r")},
      {"unknown version byte", with(good, 0, "\x7F")},
      {"garbage", garbage},
      {"garbage behind a version byte", "\x03" + garbage},
  };
  // MALA.DBF is rewritten for each case and opened by a fresh Table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "MALA.DBF", c.bytes);
    Table t(dir.path(), "MALA");
    try {
      t.Open();
      // Every record is read as well, so damage that shows only when reading must still throw
      // TableError rather than return bad data.
      std::string all;
      for (t.First(); !t.Eof(); t.Next())
        all += t.AsString(t.Fields()[0].name);
      ADD_FAILURE() << "opened; read " << all.size() << " bytes";
    } catch (const TableError& e) {
      EXPECT_THAT(std::string(e.what()),
                  AllOf(HasSubstr((dir / "MALA.DBF").string()), HasSubstr("dañada")));
      // A failed open or read must leave the table inactive.
      EXPECT_FALSE(t.Active());
    }
  }
}

}  // namespace
}  // namespace trasvelo::platform
