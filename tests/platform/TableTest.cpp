/*
 * Tests the table engine on real files in a temporary folder, each test with its own TempDir:
 * tables made by CreateTable, opened by Table and removed by DropTable. A Table must be opened
 * before it can move; a record is changed by Append or Edit, then the Set calls, then Post, or by
 * a move or Close, which also post. Some tests check the bytes of the level-four and level-seven
 * files and of the production index. Others cover what another process sees mid-run, a full disk,
 * navigation, Locate, filters, conversions, error texts, non-regular files and letter case in file
 * names.
 */
#include "platform/Table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <optional>

#include "TableTestSupport.h"
#include "platform/Error.h"
#include "support/Child.h"
#include "support/TempDir.h"

namespace trasvelo::platform {
namespace {

using test::Bytes;
using test::ReadFile;
using test::RunWithFileSizeLimit;
using test::TempDir;
using test::WriteFile;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Program text is Windows-1252: "Educación", "ÑANDÚ".
const std::string kEducacion = "Educaci\xF3n";
// The literal is split in two because a hex escape swallows every hex digit after it: written as
// one, "\xD1AND" would read A and D as part of the escape.
const std::string kNandu =
    "\xD1"
    "AND\xDA";

// One field of each kind. Integer fields come out 11 wide and Float fields 20 wide with 4
// decimals, so a record is 1 + 10 + 80 + 11 + 1 + 20 = 123 bytes, counting the deletion flag.
const std::vector<FieldDef> kAllKinds = {
    {"COD", FieldType::Text, 10},    {"NOMBRE", FieldType::Text, 80}, {"DNI", FieldType::Integer},
    {"ESTAREA", FieldType::Logical}, {"HORAS", FieldType::Float},
};

// Builds the header's three date bytes: years since 1900, month 1–12 and day. The test that uses
// it fails if the date changes between writing the file and this call.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {static_cast<char>(tm.tm_year), static_cast<char>(tm.tm_mon + 1),
          static_cast<char>(tm.tm_mday)};
}

// The text of what() of the error `f` throws; fails the test when it throws
// nothing or something else.
template <typename E = TableError>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  // Reached only when f returns normally; the empty result then also fails any HasSubstr check
  // with a non-empty text.
  ADD_FAILURE() << "no error thrown";
  return "";
}

// Collects 1-based record numbers from First to Eof, so deleted and filtered-out records are
// skipped. It leaves the table past its end, with the last visited record still current.
std::vector<long> Visit(Table& t) {
  std::vector<long> seen;
  for (t.First(); !t.Eof(); t.Next())
    seen.push_back(t.RecordNumber());
  return seen;
}

TEST(Table, EveryFieldKindRoundTrips) {
  struct Row {
    std::optional<std::string> cod;
    std::optional<int64_t> dni;
    std::optional<bool> tarea;
    std::optional<double> horas;
    // Text reads drop trailing blanks, keep leading ones and hold at most the field's width, which
    // is 10 for COD.
    std::string codRead;  // what AsString gives back
  };
  // DNI's extremes are the 32-bit limits; "-2147483648" is 11 characters, exactly the width of an
  // Integer field.
  const std::vector<Row> rows = {
      {"ABC", 42, true, 4.0, "ABC"},
      {kEducacion, -2147483648LL, false, -2.5, kEducacion},
      {kNandu + "   ", 2147483647, std::nullopt, 0.0001, kNandu},  // trailing blanks go
      {"  lead", 0, true, 123456789012345.0, "  lead"},            // leading blanks stay
      {"ABCDEFGHIJKLMNO", -1, false, -0.5, "ABCDEFGHIJ"},          // cut to the width
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
  };
  TempDir dir;
  CreateTable(dir.path(), "ASIGNOMT.DBF", kAllKinds);
  {
    Table t(dir.path(), "ASIGNOMT");
    t.Open();
    for (const Row& r : rows) {
      t.Append();
      if (r.cod)
        t.SetString("COD", *r.cod);
      if (r.dni)
        t.SetInteger("DNI", *r.dni);
      if (r.tarea)
        t.SetBoolean("ESTAREA", *r.tarea);
      if (r.horas)
        t.SetFloat("HORAS", *r.horas);
      t.Post();
    }
  }
  Table t(dir.path(), "ASIGNOMT");
  t.Open();
  ASSERT_EQ(t.RecordCount(), static_cast<long>(rows.size()));
  t.First();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.codRead);
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.AsString("COD"), r.codRead);
    EXPECT_EQ(t.IsBlank("COD"), !r.cod.has_value());
    EXPECT_EQ(t.AsString("NOMBRE"), "");
    EXPECT_TRUE(t.IsBlank("NOMBRE"));
    // A blank number reads as 0 and a blank float as 0.0, so IsBlank is what tells unset from
    // zero.
    EXPECT_EQ(t.AsInteger("DNI"), r.dni.value_or(0));
    EXPECT_EQ(t.IsBlank("DNI"), !r.dni.has_value());
    // A logical field reads as "T" or "F", or as "" when unset.
    EXPECT_EQ(t.AsString("ESTAREA"), r.tarea ? (*r.tarea ? "T" : "F") : "");
    EXPECT_EQ(t.IsBlank("ESTAREA"), !r.tarea.has_value());
    EXPECT_DOUBLE_EQ(t.AsFloat("HORAS"), r.horas.value_or(0.0));
    EXPECT_EQ(t.IsBlank("HORAS"), !r.horas.has_value());
    t.Next();
  }
  EXPECT_TRUE(t.Eof());
}

// Fields resolved once by name and then written by position store what the
// by-name calls store, and a text write says whether it was cut.
TEST(Table, WritesByPositionAndTellsWhatItCut) {
  TempDir dir;
  CreateTable(dir.path(), "PORNOMBRE.DBF", kAllKinds);
  CreateTable(dir.path(), "PORPOSICION.DBF", kAllKinds);
  struct Caso {
    std::string cod;
    bool cortado;
  };
  // COD is 10 wide: "ABCDEFGHIJ" fits exactly and the 11-letter text is cut. kEducacion is 9 bytes
  // in Windows-1252 and fits, while adding "es" makes 11 and is cut.
  const std::vector<Caso> casos = {{"", false},
                                   {"ABCDEFGHIJ", false},
                                   {"ABCDEFGHIJK", true},
                                   {kEducacion, false},
                                   {kEducacion + "es", true}};
  Table nombre(dir.path(), "PORNOMBRE");
  Table posicion(dir.path(), "PORPOSICION");
  nombre.Open();
  posicion.Open();
  // FieldIndex ignores letter case: "cod" resolves to the field stored as COD.
  const size_t cod = posicion.FieldIndex("cod");
  const size_t estarea = posicion.FieldIndex("ESTAREA");
  const size_t horas = posicion.FieldIndex("HORAS");
  EXPECT_EQ(posicion.Fields()[cod].name, "COD");
  // An unknown name throws a TableError whose text holds the table file's full path.
  EXPECT_THAT(MessageOf([&] { posicion.FieldIndex("FALTA"); }),
              HasSubstr((dir / "PORPOSICION.DBF").string()));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.cod);
    nombre.Append();
    nombre.SetString("COD", caso.cod);
    nombre.SetBoolean("ESTAREA", true);
    nombre.SetFloat("HORAS", 2.5);
    nombre.Post();
    posicion.Append();
    // SetStringAt returns true only when the value had to be cut to the width.
    EXPECT_EQ(posicion.SetStringAt(cod, caso.cod), caso.cortado);
    posicion.SetBooleanAt(estarea, true);
    posicion.SetFloatAt(horas, 2.5);
    posicion.Post();
    EXPECT_EQ(posicion.AsStringAt(cod), nombre.AsString("COD"));
  }
  // After Post no record is being changed, so a write throws, naming the field.
  EXPECT_THAT(MessageOf([&] { posicion.SetStringAt(cod, "x"); }), HasSubstr("COD"));  // no Append
  nombre.Close();
  posicion.Close();
  std::string a = ReadFile(dir / "PORNOMBRE.DBF");
  std::string b = ReadFile(dir / "PORPOSICION.DBF");
  // Both files were written on the same day from the same values, so equal bytes show that
  // by-position writes store exactly what by-name writes do.
  EXPECT_EQ(a, b);
}

TEST(Table, WritesLevelFourFileByteForByte) {
  TempDir dir;
  CreateTable(dir.path(), "T.DBF",
              {{"COD", FieldType::Text, 3},
               {"N", FieldType::Integer},
               {"L", FieldType::Logical},
               {"F", FieldType::Float}});
  {
    Table t(dir.path(), "T");
    t.Open(OpenMode::Exclusive);
    t.Append();
    t.SetString("COD", "A\xF1");  // "Añ"
    t.SetInteger("N", -5);
    t.SetBoolean("L", true);
    t.SetFloat("F", 2.5);
    t.Post();
    // An all-unset record is stored as blanks: 36 spaces, the flag plus 3 + 11 + 1 + 20 field
    // bytes.
    t.Append();  // all unset
    t.Post();
  }
  const std::string f = ReadFile(dir / "T.DBF");
  auto descriptor = [](std::string name, char type, int width, int decimals) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    return d;
  };
  // Header: version byte 3, date, record count 2, header length 161 = 32 + 4 × 32 + 1, record
  // length 36 = 1 + 3 + 11 + 1 + 20, reserved zeros, byte 28 zero for no index, the language byte
  // at 29 and two zero bytes.
  std::string expected = std::string(1, '\x03') + Today() + test::Le(2, 4) + test::Le(161, 2) +
                         test::Le(36, 2) + std::string(16, '\0') + std::string(1, '\0') +
                         std::string(1, '\x57') + std::string(2, '\0');
  // Each 32-byte descriptor has the name at 0, the type at 11, the width at 16 and the decimals at
  // 17; a carriage return ends the list.
  expected += descriptor("COD", 'C', 3, 0) + descriptor("N", 'N', 11, 0) +
              descriptor("L", 'L', 1, 0) + descriptor("F", 'N', 20, 4) + "\r";
  // The record: a blank deletion flag, text padded on the right, the integer right-aligned in 11
  // characters, "T" and the float with four decimals, right-aligned in 20.
  expected += std::string(" A\xF1 ") + "         -5" + "T" + "              2.5000";
  expected += std::string(36, ' ');
  expected += '\x1A';
  EXPECT_EQ(f, expected);
}

TEST(Table, ElevenCharacterNameFitsLevelFourUnterminated) {
  TempDir dir;
  CreateTable(dir.path(), "ASIGNOMT2.DBF",
              {{"OFERTAMATRI", FieldType::Text, 20}, {"CODTAREA", FieldType::Text, 12}});
  const std::string f = ReadFile(dir / "ASIGNOMT2.DBF");
  EXPECT_EQ(f[0], '\x03');
  // The descriptor starts at byte 32; its 11 name bytes run straight into the type byte with no
  // zero between them, yet the name reads back as exactly 11 characters.
  EXPECT_EQ(Bytes(f, 32, 12), "OFERTAMATRIC");  // 11 name bytes, then the type
  Table t(dir.path(), "ASIGNOMT2");
  t.Open();
  ASSERT_EQ(t.Fields().size(), 2u);
  EXPECT_EQ(t.Fields()[0].name, "OFERTAMATRI");
  EXPECT_EQ(t.Fields()[1].name, "CODTAREA");
}

TEST(Table, LongFieldNameMakesLevelSevenWithBinaryIntegers) {
  TempDir dir;
  // Names longer than 11 characters do not fit a level-four descriptor; X_OFERTAMATRIG has 14, so
  // this table is written at level seven.
  CreateTable(dir.path(), "NIVELLARI.dbf",
              {{"X_OFERTAMATRIG", FieldType::Integer},
               {"NIVEL_ABREV", FieldType::Text, 5},
               {"ACTIVO", FieldType::Logical},
               {"PESO", FieldType::Float}});
  const std::vector<std::optional<int64_t>> values = {-5, 2147483647, 0, std::nullopt, 10101};
  {
    Table t(dir.path(), "NIVELLARI.dbf");
    t.Open();
    for (const auto& v : values) {
      t.Append();
      if (v)
        t.SetInteger("X_OFERTAMATRIG", *v);
      t.SetString("NIVEL_ABREV", "INF");
      t.Post();
    }
    // Level 7 keeps zero bytes for "unset", the place of -2147483648.
    t.Append();
    EXPECT_THAT(MessageOf([&] { t.SetInteger("X_OFERTAMATRIG", -2147483648LL); }),
                HasSubstr("X_OFERTAMATRIG"));
  }
  const std::string f = ReadFile(dir / "NIVELLARI.dbf");
  EXPECT_EQ(f[0], '\x04');
  EXPECT_EQ(f[29], '\x57');
  EXPECT_EQ(Bytes(f, 32, 9), std::string("DBWINUS0\0", 9));
  // Level seven has a 68-byte header and 48-byte descriptors, so the header length is 68 + 4 × 48
  // + 1 = 261.
  EXPECT_EQ(Bytes(f, 8, 2), test::Le(68 + 4 * 48 + 1, 2));
  // A level-seven descriptor keeps the name in its first 32 bytes, the type at 32 and the width at
  // 33.
  EXPECT_EQ(Bytes(f, 68, 15), std::string("X_OFERTAMATRIG\0", 15));
  EXPECT_EQ(f[68 + 32], 'I');
  EXPECT_EQ(f[68 + 33], 4);
  EXPECT_EQ(f[68 + 48 + 32], 'C');
  const size_t first = 68 + 4 * 48 + 1;
  // Each record is the flag, 4 binary integer bytes, 5 text bytes, 1 logical byte and 20 float
  // bytes: 31 in all. The integer starts right after the flag, hence the + 1 below.
  const size_t length = 1 + 4 + 5 + 1 + 20;
  // -5 is FFFFFFFB in two's complement; flipping the top bit gives 7FFFFFFB. In the same way
  // 2147483647 becomes FFFFFFFF and 0 becomes 80000000.
  EXPECT_EQ(Bytes(f, first + 1, 4), "\x7F\xFF\xFF\xFB");                         // -5
  EXPECT_EQ(Bytes(f, first + length + 1, 4), "\xFF\xFF\xFF\xFF");                // 2147483647
  EXPECT_EQ(Bytes(f, first + 2 * length + 1, 4), std::string("\x80\0\0\0", 4));  // 0
  EXPECT_EQ(Bytes(f, first + 3 * length + 1, 4), std::string(4, '\0'));          // unset

  // Opened with a different letter case than it was created with; the existing file is still
  // found.
  Table t(dir.path(), "NIVELLARI.DBF");
  t.Open();
  t.First();
  for (const auto& v : values) {
    EXPECT_EQ(t.AsInteger("X_OFERTAMATRIG"), v.value_or(0));
    EXPECT_EQ(t.IsBlank("X_OFERTAMATRIG"), !v.has_value());
    t.Next();
  }
  // A search with the course key as a whole number finds its record.
  ASSERT_TRUE(t.Locate("X_OFERTAMATRIG", {"10101"}));
  EXPECT_EQ(t.RecordNumber(), 5);
}

TEST(Table, IndexedTableGetsProductionIndex) {
  TempDir dir;
  std::vector<FieldDef> fields = {{"DIHO", FieldType::Text, 10}, {"ORDEN", FieldType::Integer}};
  CreateTable(dir.path(), "DIASHORAST2.DBF", fields, {{"ORDEN", "ORDEN"}});
  const std::string dbf = ReadFile(dir / "DIASHORAST2.DBF");
  // Byte 28 set to 1 flags a production index. Byte 31 of each descriptor marks a tagged field:
  // the DIHO descriptor starts at 32 and ORDEN's at 64.
  EXPECT_EQ(dbf[28], 1);
  EXPECT_EQ(dbf[32 + 31], 0);  // DIHO: no tag
  EXPECT_EQ(dbf[64 + 31], 1);  // ORDEN: tagged

  const std::string mdx = ReadFile(dir / "DIASHORAST2.MDX");
  // The index is 8 pages of 512 bytes. The tag header is on page 4 and the root leaf is one
  // 1024-byte block starting at page 6, so 6 × 512 + 1024 = 4096 ends the file.
  ASSERT_EQ(mdx.size(), 8u * 512);
  EXPECT_EQ(mdx[0], 2);
  EXPECT_EQ(Bytes(mdx, 4, 12), std::string("DIASHORAST2\0", 12));
  EXPECT_EQ(Bytes(mdx, 20, 4), test::Le(2, 2) + test::Le(1024, 2));  // pages per block, block
  EXPECT_EQ(mdx[24], 1);                                             // production index
  EXPECT_EQ(mdx[25], 48);
  EXPECT_EQ(mdx[26], 32);
  EXPECT_EQ(Bytes(mdx, 28, 2), test::Le(1, 2));  // tags in use
  EXPECT_EQ(mdx[31], dbf[29]);                   // the table's language
  // The first tag-table entry points to page 4, where the tag header checked below sits, and
  // carries the tag's name.
  EXPECT_EQ(Bytes(mdx, 544, 10), test::Le(4, 4) + std::string("ORDEN\0", 6));
  EXPECT_EQ(mdx[544 + 20], 'N');
  const size_t tag = 4 * 512;
  EXPECT_EQ(Bytes(mdx, tag, 4), test::Le(6, 4));  // root page
  EXPECT_EQ(mdx[tag + 9], 'N');
  EXPECT_EQ(Bytes(mdx, tag + 12, 2), test::Le(12, 2));  // key length
  EXPECT_EQ(Bytes(mdx, tag + 24, 6), std::string("ORDEN\0", 6));
  EXPECT_EQ(Bytes(mdx, 6 * 512, 1024), std::string(1024, '\0'));  // an empty leaf

  // A lower-case table gets a lower-case index, which readers on Linux find.
  CreateTable(dir.path(), "dias.dbf", fields, {{"ORDEN", "ORDEN"}});
  // The index takes its spelling from the table's, so dias.dbf gets dias.mdx.
  EXPECT_TRUE(fs::exists(dir / "dias.mdx"));
}

TEST(Table, RefusesToChangeATableWhoseIndexItDoesNotMaintain) {
  TempDir dir;
  CreateTable(dir.path(), "DIASHORAST2.DBF",
              {{"DIHO", FieldType::Text, 10}, {"ORDEN", FieldType::Integer}}, {{"ORDEN", "ORDEN"}});
  Table t(dir.path(), "DIASHORAST2");
  t.Open();
  // Append throws, naming the table, because the engine cannot keep the index in step; the record
  // count stays 0.
  EXPECT_THAT(MessageOf([&] { t.Append(); }), HasSubstr("DIASHORAST2"));
  EXPECT_EQ(t.RecordCount(), 0);
  t.Close();
  // 32 header bytes, 2 descriptors, the terminator and the end mark: no record bytes were written
  // by the refused Append.
  EXPECT_EQ(ReadFile(dir / "DIASHORAST2.DBF").size(), 32u + 2 * 32 + 1 + 1);
}

// What a second reader finds in the file while a writer appends: whole
// records that the header counts, ending in the end-of-file mark.
uint32_t CountedAndWhole(const std::filesystem::path& file) {
  const std::string bytes = ReadFile(file);
  // Joins n bytes starting at `at`, taking the last byte as the most significant.
  const auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k)
      v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return v;
  };
  const uint32_t count = le(4, 4);
  // Offsets 4, 8 and 10 hold the record count, header length and record length. The file must be
  // exactly header + count × record + 1 end-mark byte, so a half-written record or a count ahead
  // of the data fails here.
  EXPECT_EQ(bytes.size(), le(8, 2) + static_cast<size_t>(count) * le(10, 2) + 1) << file;
  EXPECT_EQ(bytes.back(), '\x1A') << file;
  return count;
}

TEST(Table, PostedRecordsReachTheFileWholeAndCounted) {
  TempDir dir;
  CreateTable(dir.path(), "PROFT.DBF", kAllKinds);
  const std::filesystem::path file = dir / "PROFT.DBF";
  // 3000 records of 123 bytes each are about 369000 bytes.
  constexpr int kMuchos = 3000;  // many more than one write's worth
  {
    Table writer(dir.path(), "PROFT");
    writer.Open();
    uint32_t seen = 0;
    for (int i = 1; i <= kMuchos; ++i) {
      writer.Append();
      writer.SetInteger("DNI", i);
      writer.Post();
      if (i % 500 == 0) {
        // Appends go out together: a reader sees a growing prefix of them.
        const uint32_t now = CountedAndWhole(file);
        // Appends may reach the file in batches, so the count on disk may lag behind the posts but
        // never goes back and never passes them.
        EXPECT_GE(now, seen);
        EXPECT_LE(now, static_cast<uint32_t>(i));
        seen = now;
      }
    }
    // At least one batch reached the file before Close, so appends are not all held until the end.
    EXPECT_GT(seen, 0u);
    // The writer counts its own records even before they reach the file.
    EXPECT_EQ(writer.RecordCount(), kMuchos);  // the writer sees all of them
    writer.Close();
    EXPECT_EQ(CountedAndWhole(file), static_cast<uint32_t>(kMuchos));
  }
  {
    // An edit is written at once, after the appends before it.
    Table writer(dir.path(), "PROFT");
    writer.Open();
    writer.Append();
    writer.SetString("COD", "ULTIMO");
    writer.Post();
    ASSERT_TRUE(writer.Locate("DNI", {"1"}));
    writer.Edit();
    writer.SetString("COD", "PRIMERO");
    writer.Post();
    // The edit of record 1 reached the file together with the still-pending ULTIMO append: 3000 +
    // 1 records, counted.
    EXPECT_EQ(CountedAndWhole(file), static_cast<uint32_t>(kMuchos) + 1);
    // A second Table, while the writer stays open, sees both the edit and the append.
    Table reader(dir.path(), "PROFT");
    reader.Open();
    EXPECT_TRUE(reader.Locate("COD", {"PRIMERO"}));
    EXPECT_TRUE(reader.Locate("COD", {"ULTIMO"}));
  }
  // A run stopped half-way, without closing, leaves a readable table with a
  // prefix of what it posted.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Table t(dir.path(), "PROFT");
    t.Open();
    for (int i = 0; i < kMuchos; ++i) {
      t.Append();
      t.SetString("COD", "HIJO");
      t.Post();
    }
    t.Append();
    t.SetString("COD", "NUNCA");  // never posted
    // _exit skips destructors, so this Table is never closed and its unposted record is simply
    // dropped.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const uint32_t left = CountedAndWhole(file);
  // Besides the 3001 records already there, some of the child's posts reached the file, and never
  // more than all 3000 of them.
  EXPECT_GT(left, static_cast<uint32_t>(kMuchos) + 1);
  EXPECT_LE(left, 2u * kMuchos + 1);
  Table t(dir.path(), "PROFT");
  t.Open();
  EXPECT_EQ(t.RecordCount(), static_cast<long>(left));
  ASSERT_TRUE(t.Locate("COD", {"HIJO"}));
  // The child's first record follows the 3001 already in the table: 3000 + 2.
  EXPECT_EQ(t.RecordNumber(), kMuchos + 2);
  EXPECT_FALSE(t.Locate("COD", {"NUNCA"}));
}

TEST(Table, AFullDiskStopsAppendsWithTheFirstRecordNotWritten) {
  TempDir dir;
  CreateTable(dir.path(), "ASIGT.DBF", kAllKinds);
  // The lambda's results: 0 when the error names the table, says it cannot write and points one
  // past what the file holds; 2 when the message or the place is wrong; 1 when 3000 appends and
  // Close all succeed.
  const int status = RunWithFileSizeLimit(40000, [&] {
    Table t(dir.path(), "ASIGT");
    t.Open();
    try {
      for (int i = 1; i <= 3000; ++i) {
        t.Append();
        t.SetInteger("DNI", i);
        t.Post();
      }
      t.Close();
    } catch (const TableError& e) {
      const std::string m = e.what();
      const bool claro = m.find("ASIGT") != std::string::npos &&
                         m.find("No se puede escribir") != std::string::npos;
      // The table is what its file holds, and the error names the next record.
      const bool registro = e.place().record == t.RecordCount() + 1;
      return claro && registro ? 0 : 2;
    }
    return 1;  // never failed
  });
  EXPECT_EQ(status, 0);
  const uint32_t left = CountedAndWhole(dir / "ASIGT.DBF");
  EXPECT_LT(left, 3000u);
  Table t(dir.path(), "ASIGT");
  t.Open();
  // The table left behind opens with the count its header holds, so the failed write did not
  // corrupt it.
  EXPECT_EQ(t.RecordCount(), static_cast<long>(left));
}

TEST(Table, GoesToARecordByItsNumber) {
  TempDir dir;
  CreateTable(dir.path(), "SOLUC.DBF", {{"PROF", FieldType::Text, 10}});
  Table t(dir.path(), "SOLUC");
  t.Open();
  for (const char* prof : {"ANA", "LUIS", "ANA"}) {
    t.Append();
    t.SetString("PROF", prof);
    t.Post();
  }
  t.SetFilter("PROF= 'ANA'");
  t.SetFiltered(true);
  // Go(2) lands on LUIS even though the filter hides it; the following Next still honours the
  // filter and skips to record 3.
  t.Go(2);  // whatever the filter
  EXPECT_EQ(t.AsString("PROF"), "LUIS");
  EXPECT_FALSE(t.Eof());
  t.Next();
  EXPECT_EQ(t.RecordNumber(), 3);
  // Only 1 to 3 exist here: 0, a number past the last and a negative one are all refused.
  for (long n : {0L, 4L, -1L}) {
    SCOPED_TRACE(n);
    EXPECT_THAT(MessageOf([&] { t.Go(n); }), HasSubstr("no tiene el registro"));
  }
}

TEST(Table, NavigatesInAppendOrderSkippingDeletedAndPostsWhenMoving) {
  TempDir dir;
  CreateTable(dir.path(), "T.DBF", kAllKinds);
  Table t(dir.path(), "T");
  t.Open();
  t.First();
  // On an empty table First is at once at the end, with record number 0, blank fields, and a Post
  // that does nothing.
  EXPECT_TRUE(t.Eof());  // empty: at its end at once
  EXPECT_EQ(t.RecordNumber(), 0);
  EXPECT_EQ(t.AsString("COD"), "");
  t.Post();  // nothing to post: no effect
  for (const char* cod : {"A", "B", "C", "D"}) {
    t.Append();
    t.SetString("COD", cod);
    t.Post();
  }
  t.Close();

  // Mark record 2 deleted, as another program would.
  std::string f = ReadFile(dir / "T.DBF");
  // Record 1 starts right after the 193-byte header and record 2 one 123-byte record later; its
  // first byte is the deletion flag, and '*' marks it deleted.
  const size_t header = 32 + 5 * 32 + 1;
  const size_t length = 1 + 10 + 80 + 11 + 1 + 20;
  f[header + length] = '*';
  WriteFile(dir / "T.DBF", f);

  t.Open();
  // RecordCount leaves out deleted records, and navigation and Locate skip them.
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(Visit(t), (std::vector<long>{1, 3, 4}));
  EXPECT_EQ(t.AsString("COD"), "D");  // past the end, the last record stays current
  EXPECT_FALSE(t.Locate("COD", {"B"}));

  t.First();
  t.Next();  // record 3
  t.Edit();
  t.SetString("COD", "C2");
  // Moving posts the pending edit; First and Close below do the same for pending appends.
  t.Next();  // posts the edit
  t.Append();
  t.SetString("COD", "E");
  // A record being appended is current, so the table is not at its end.
  EXPECT_FALSE(t.Eof());
  t.First();  // posts the append
  t.Append();
  t.SetString("COD", "F");
  t.Close();  // posts too

  t.Open();
  std::vector<std::string> cods;
  for (t.First(); !t.Eof(); t.Next())
    cods.push_back(t.AsString("COD"));
  // B stays deleted, C was changed in place, and E and F were added in that order.
  EXPECT_EQ(cods, (std::vector<std::string>{"A", "C2", "D", "E", "F"}));
}

TEST(Table, LocateComparesAsStoredIgnoringTrailingBlanks) {
  TempDir dir;
  CreateTable(dir.path(), "T.DBF",
              {{"NOMBRE", FieldType::Text, 20},
               {"CLAVE", FieldType::Integer},
               {"HORAS", FieldType::Float},
               {"ESTAREA", FieldType::Logical}});
  Table t(dir.path(), "T");
  t.Open();
  struct Rec {
    std::string nombre;
    int clave;
    std::optional<double> horas;
  };
  for (const Rec& r : std::vector<Rec>{{kEducacion, 10101, 4.0},
                                       {"educaci\xF3n", 5, 2.5},
                                       {" " + kEducacion, -7, std::nullopt},
                                       {kEducacion, 10101, 1.0}}) {
    t.Append();
    t.SetString("NOMBRE", r.nombre);
    t.SetInteger("CLAVE", r.clave);
    if (r.horas)
      t.SetFloat("HORAS", *r.horas);
    t.SetBoolean("ESTAREA", r.clave == 5);
    t.Post();
  }
  struct Case {
    std::string fields;
    std::vector<std::string> values;
    long found;  // record number, 0 for none
  };
  // Locate always searches from the first record: the CLAVE 10101 case finds record 1 although the
  // search starts at record 2, and record 4 is never reached.
  const std::vector<Case> cases = {
      {"NOMBRE", {kEducacion + "  "}, 1},  // the searched value's trailing blanks
      {"NOMBRE", {"educaci\xF3n"}, 2},     // letter case counts
      {"NOMBRE", {" " + kEducacion}, 3},   // leading blanks count
      {"NOMBRE", {"Educacion"}, 0},
      {"NOMBRE", {""}, 0},
      {"CLAVE", {"10101"}, 1},  // numbers by value
      {"CLAVE", {"-7"}, 3},
      {"CLAVE", {"5.0"}, 2},
      {"CLAVE", {"abc"}, 0},
      {"HORAS", {"2.5"}, 2},
      {"HORAS", {""}, 3},  // an empty value finds a blank number
      {"ESTAREA", {"T"}, 2},
      {"NOMBRE;HORAS", {kEducacion, "1"}, 4},
      {"NOMBRE ; CLAVE", {kEducacion, "10101"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields + " = " + c.values[0]);
    t.First();
    // The search starts at record 2 so that a failed search can be seen leaving the current record
    // there.
    t.Next();  // at record 2: a failed search stays there
    EXPECT_EQ(t.Locate(c.fields, c.values), c.found != 0);
    EXPECT_EQ(t.RecordNumber(), c.found != 0 ? c.found : 2);
  }
  // Fewer values than fields throws, naming the table file; a missing field throws, naming that
  // field.
  EXPECT_THAT(MessageOf([&] { t.Locate("NOMBRE;CLAVE", {kEducacion}); }), HasSubstr("T.DBF"));
  EXPECT_THAT(MessageOf([&] { t.Locate("NOMBRE;FALTA", {"a", "b"}); }), HasSubstr("FALTA"));
}

TEST(Table, FilterShowsOnlyMatchingRecords) {
  TempDir dir;
  CreateTable(dir.path(), "SOLUC.DBF",
              {{"PROF", FieldType::Text, 10}, {"DIA", FieldType::Integer}});
  Table t(dir.path(), "SOLUC");
  t.Open();
  for (const char* prof : {"O'NEIL", "ANA", "O'NEIL", "ANABEL", "o'neil"}) {
    t.Append();
    t.SetString("PROF", prof);
    t.Post();
  }
  t.SetFiltered(false);
  // In a filter a doubled quote stands for one, so this matches O'NEIL exactly; case counts, so
  // o'neil stays out.
  t.SetFilter("PROF= 'O''NEIL'");
  t.SetFiltered(true);
  // Turning the filter on moves to its first match.
  EXPECT_EQ(t.RecordNumber(), 1);  // at the first match
  EXPECT_EQ(Visit(t), (std::vector<long>{1, 3}));
  // RecordCount ignores the filter.
  EXPECT_EQ(t.RecordCount(), 5);
  EXPECT_FALSE(t.Locate("PROF", {"ANA"}));  // the filter hides it from a search too
  t.SetFiltered(false);
  // Trailing blanks in the filter value are dropped, but the match is still whole: ANABEL is not a
  // match for ANA.
  t.SetFilter("PROF= 'ANA  '");
  t.SetFiltered(true);
  EXPECT_EQ(Visit(t), (std::vector<long>{2}));
  // No record has a blank PROF, so this filter hides everything.
  t.SetFilter("PROF= ''");  // changing the text while filtering applies it
  EXPECT_TRUE(t.Eof());
  t.SetFiltered(false);
  EXPECT_EQ(Visit(t).size(), 5u);

  // Rejected forms: an unquoted value, a lone quote inside the value, no '=', empty text, no
  // field, and an unclosed quote.
  for (const char* bad : {"PROF = ANA", "PROF= 'A'B'", "PROF 'ANA'", "", "= 'ANA'", "PROF= 'ANA"}) {
    SCOPED_TRACE(bad);
    EXPECT_THAT(MessageOf([&] { t.SetFilter(bad); }), HasSubstr("SOLUC"));
  }
  // An unknown field is accepted as text and refused only when the filter is turned on.
  t.SetFilter("NADIE= 'X'");
  EXPECT_THAT(MessageOf([&] { t.SetFiltered(true); }), HasSubstr("NADIE"));
  t.SetFiltered(false);
  t.Close();

  // A filter set before opening applies from the start.
  Table u(dir.path(), "SOLUC");
  u.SetFilter("PROF= 'ANABEL'");
  u.SetFiltered(true);
  u.Open();
  EXPECT_EQ(Visit(u), (std::vector<long>{4}));
}

TEST(Table, StoresFloatsRightAlignedWithFourDecimals) {
  // Whole numbers, negative ones and a negative zero among them, are stored
  // as readers expect every number of the field, rounded to four decimals.
  TempDir dir;
  CreateTable(dir.path(), "T.DBF", {{"F", FieldType::Float}});
  // Every value takes 20 characters with 4 decimals, right-aligned; 15 digits + '.' + 4 decimals
  // fill the width exactly, and -0.0 loses its sign.
  const std::vector<std::pair<double, std::string>> cases = {
      {4, "              4.0000"},
      {-3, "             -3.0000"},
      {-0.0, "              0.0000"},
      {123456789012345, "123456789012345.0000"},
      {-12345678901234, "-12345678901234.0000"},
      {2.5, "              2.5000"},
      {-0.25, "             -0.2500"},
      {1.00005, "              1.0001"},
  };
  {
    Table t(dir.path(), "T");
    t.Open();
    for (const auto& [value, stored] : cases) {
      t.Append();
      t.SetFloat("F", value);
      t.Post();
    }
  }
  const std::string f = ReadFile(dir / "T.DBF");
  // Header 32 + 32 + 1 = 65; each record is the flag plus 20, hence i × 21 + 1.
  const size_t header = 32 + 32 + 1;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    EXPECT_EQ(Bytes(f, header + i * 21 + 1, 20), cases[i].second);
  }
}

TEST(Table, ConvertsBetweenTextAndNumbers) {
  TempDir dir;
  CreateTable(dir.path(), "T.DBF", kAllKinds);
  Table t(dir.path(), "T");
  t.Open();
  t.Append();
  t.SetFloat("HORAS", 4);
  t.SetInteger("DNI", -5);
  t.SetString("COD", " 7");
  t.Post();
  // Stored as "4.0000", a float reads back as text without the extra zeros.
  EXPECT_EQ(t.AsString("HORAS"), "4");
  EXPECT_EQ(t.AsString("DNI"), "-5");
  // A blank before the digits does not stop text from reading as a number.
  EXPECT_EQ(t.AsInteger("COD"), 7);  // a number held as text
  EXPECT_DOUBLE_EQ(t.AsFloat("COD"), 7.0);
  EXPECT_EQ(t.AsInteger("HORAS"), 4);
  EXPECT_DOUBLE_EQ(t.AsFloat("DNI"), -5.0);

  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;  // the whole message of a ConversionError
  };
  // A value read says where it was found.
  const auto en = [&](const std::string& campo) {
    return ", en la tabla T (" + t.FilePath().string() + "), registro 1, campo " + campo;
  };
  const std::vector<Case> conversions = {
      {"text with letters as integer",
       [&] {
         t.Edit();
         t.SetString("COD", "12a");
         t.Post();
         t.AsInteger("COD");
       },
       "'12a' is not a valid integer value" + en("COD")},
      {"empty text as integer",
       [&] {
         t.Edit();
         t.SetString("COD", "");
         t.Post();
         t.AsInteger("COD");
       },
       "'' is not a valid integer value" + en("COD")},
      {"a fraction as integer",
       [&] {
         t.Edit();
         t.SetFloat("HORAS", 2.5);
         t.Post();
         t.AsInteger("HORAS");
       },
       "'2.5' is not a valid integer value" + en("HORAS")},
      {"letters into an integer field",
       [&] {
         t.Edit();
         t.SetString("DNI", "abc");
       },
       "'abc' is not a valid integer value"},
      {"letters into a float field", [&] { t.SetString("HORAS", "x1"); },
       "'x1' is not a valid floating point value"},
      {"a word into a logical field", [&] { t.SetString("ESTAREA", "X"); },
       "'X' is not a valid boolean value"},
  };
  for (const Case& c : conversions) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageOf<ConversionError>(c.action), c.message);
  }

  // Values that do not fit: errors naming the table and the field.
  const std::vector<std::pair<std::string, std::function<void()>>> misfits = {
      {"HORAS", [&] { t.SetFloat("HORAS", 1e17); }},
      {"HORAS", [&] { t.SetFloat("HORAS", std::nan("")); }},
      {"DNI", [&] { t.SetInteger("DNI", 1LL << 40); }},
      {"DNI", [&] { t.SetFloat("DNI", -3e9); }},
      {"COD", [&] { t.SetBoolean("COD", true); }},
  };
  for (const auto& [field, action] : misfits) {
    SCOPED_TRACE(field);
    std::string m = MessageOf(action);
    EXPECT_THAT(m, HasSubstr(field));
    EXPECT_THAT(m, HasSubstr("T.DBF"));
  }

  t.SetString("DNI", "");  // empty text clears a number
  t.SetString("HORAS", "1.25");
  t.SetString("ESTAREA", "F");
  // 2.6 rounds to the nearest whole number, 3.
  t.SetFloat("DNI", 2.6);  // an integer field takes the nearest whole number
  t.Post();
  EXPECT_EQ(t.AsInteger("DNI"), 3);
  EXPECT_DOUBLE_EQ(t.AsFloat("HORAS"), 1.25);
  EXPECT_EQ(t.AsString("ESTAREA"), "F");
  t.Edit();
  // Empty text clears a number, so the field reads blank rather than 0.
  t.SetString("DNI", "");
  t.Post();
  EXPECT_TRUE(t.IsBlank("DNI"));
}

TEST(Table, ErrorsNameTheTableFile) {
  TempDir dir;
  const std::string where = (dir / "PROFT.DBF").string();
  Table missing(dir.path(), "PROFT");
  EXPECT_THAT(MessageOf([&] { missing.Open(); }), HasSubstr(where));
  // When the folder does not exist the error names the folder.
  Table nodir(dir / "nada", "PROFT");
  EXPECT_THAT(MessageOf([&] { nodir.Open(); }), HasSubstr("nada"));
  EXPECT_THAT(MessageOf([&] { CreateTable(dir / "nada", "PROFT", kAllKinds); }),
              HasSubstr("PROFT"));

  CreateTable(dir.path(), "PROFT", kAllKinds);
  Table t(dir.path(), "PROFT");
  EXPECT_THAT(MessageOf([&] { t.First(); }), HasSubstr(where));  // not open
  t.Open();
  EXPECT_THAT(MessageOf([&] { t.AsString("FALTA"); }), HasSubstr("FALTA"));
  EXPECT_THAT(MessageOf([&] { t.SetString("COD", "x"); }), HasSubstr(where));  // no Append
  EXPECT_THAT(MessageOf([&] { t.Edit(); }), HasSubstr(where));                 // no current record
  EXPECT_EQ(t.AsString("cod"), "");  // field names ignore case, as the engine's do

  // Refused definitions: no fields, width 0, width 255, names equal ignoring case, a blank in a
  // name, a 32-character name, an index on text, an index on a missing field, tag names equal
  // ignoring case, and an index on a level-seven table.
  const std::vector<std::pair<std::vector<FieldDef>, std::vector<IndexDef>>> bad = {
      {{}, {}},
      {{{"A", FieldType::Text, 0}}, {}},
      {{{"A", FieldType::Text, 255}}, {}},
      {{{"A", FieldType::Text, 1}, {"a", FieldType::Integer}}, {}},
      {{{"A B", FieldType::Text, 1}}, {}},
      {{{std::string(32, 'A'), FieldType::Text, 1}}, {}},
      {{{"A", FieldType::Text, 1}}, {{"A", "A"}}},  // an index on text
      {{{"A", FieldType::Integer}}, {{"A", "B"}}},  // on a missing field
      {{{"A", FieldType::Integer}}, {{"A", "A"}, {"a", "A"}}},
      {{{"X_OFERTAMATRIG", FieldType::Integer}}, {{"X", "X_OFERTAMATRIG"}}},  // level 7
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THAT(MessageOf([&] { CreateTable(dir.path(), "MAL", bad[i].first, bad[i].second); }),
                HasSubstr((dir / "MAL.DBF").string()));
  }
}

// A FIFO, a device or a folder under a table's name is never taken for the
// table: opening it would wait forever or never end. Each is named with
// what it is, and dropping the table leaves it for the create to refuse.
TEST(Table, ANameThatIsNoRegularFileIsNeverATable) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PROFT.DBF").c_str(), 0644), 0);
  // The link leads to a device, and the error names the device.
  fs::create_symlink("/dev/zero", dir / "AULAT.DBF");
  fs::create_directory(dir / "ASIGT.DBF");
  const struct {
    const char* tabla;
    const char* es;
  } casos[] = {{"PROFT", "FIFO"}, {"AULAT", "dispositivo"}, {"ASIGT", "carpeta"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tabla);
    const std::string archivo = (dir / (std::string(caso.tabla) + ".DBF")).string();
    for (OpenMode modo : {OpenMode::Shared, OpenMode::Exclusive}) {
      Table t(dir.path(), caso.tabla);
      EXPECT_THAT(MessageOf([&] { t.Open(modo); }), AllOf(HasSubstr(archivo), HasSubstr(caso.es)));
      // A refused Open leaves the table inactive.
      EXPECT_FALSE(t.Active());
    }
    DropTable(dir.path(), caso.tabla);
    // symlink_status checks the link itself: DropTable left it in place.
    EXPECT_TRUE(fs::exists(fs::symlink_status(archivo)));
    EXPECT_THAT(MessageOf([&] { CreateTable(dir.path(), caso.tabla, kAllKinds); }),
                AllOf(HasSubstr(archivo), HasSubstr(caso.es)));
  }
  EXPECT_TRUE(fs::is_fifo(dir / "PROFT.DBF"));
  EXPECT_TRUE(fs::is_symlink(dir / "AULAT.DBF"));
  EXPECT_TRUE(fs::is_directory(dir / "ASIGT.DBF"));
}

TEST(Table, FileNamesIgnoreLetterCase) {
  TempDir dir;
  const std::vector<FieldDef> fields = {{"ORDEN", FieldType::Integer}};
  CreateTable(dir.path(), "AULAT", fields);
  CreateTable(dir.path(), "periodos.dbf", fields);
  CreateTable(dir.path(), "NIVELLARI.DBF", fields);
  // A bare name gets .DBF; a name that already has an extension is used as given.
  EXPECT_TRUE(fs::exists(dir / "AULAT.DBF"));     // the name + .DBF
  EXPECT_TRUE(fs::exists(dir / "periodos.dbf"));  // the name as given

  Table periodos(dir.path(), "PERIODOS.DBF");
  periodos.Open();
  // Opening by another spelling finds the existing file, and FilePath reports its real name.
  EXPECT_EQ(periodos.FilePath(), dir / "periodos.dbf");
  Table niveles(dir.path(), "NIVELLARI.dbf");
  niveles.Open();
  EXPECT_EQ(niveles.FilePath(), dir / "NIVELLARI.DBF");
  niveles.Close();
  periodos.Close();

  // Drop removes whichever spelling exists, of the table and of its index.
  WriteFile(dir / "asignomt.dbf", "x");
  WriteFile(dir / "Asignomt.Mdx", "x");
  WriteFile(dir / "ASIGNOMT2.DBF", "x");
  // Drop removes any spelling of ASIGNOMT's .dbf and .mdx, but not ASIGNOMT2, whose name only
  // starts the same.
  DropTable(dir.path(), "ASIGNOMT");
  EXPECT_FALSE(fs::exists(dir / "asignomt.dbf"));
  EXPECT_FALSE(fs::exists(dir / "Asignomt.Mdx"));
  EXPECT_TRUE(fs::exists(dir / "ASIGNOMT2.DBF"));
  DropTable(dir.path(), "NADA");  // nothing there: no error

  // Create replaces a table of that name in any case, and any old index.
  WriteFile(dir / "diashorast2.dbf", "old");
  WriteFile(dir / "DiasHoraST2.mdx", "old");
  CreateTable(dir.path(), "DIASHORAST2.DBF", fields);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string n = e.path().filename().string();
    if (n.rfind("dias", 0) == 0 || n.rfind("DIAS", 0) == 0)
      names.push_back(n);
  }
  // The new table keeps the old file's lower-case spelling, and the old index is gone because the
  // new table has none.
  EXPECT_EQ(names, (std::vector<std::string>{"diashorast2.dbf"}));
  Table t(dir.path(), "DIASHORAST2");
  t.Open();
  EXPECT_EQ(t.Fields().size(), 1u);
}

}  // namespace
}  // namespace trasvelo::platform
