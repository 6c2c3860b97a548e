/*
 * Tests the path helpers. The working directory is C:\VTEMP on Windows, and elsewhere it is taken
 * from WINEPREFIX, or from HOME when that is unset. Other tests cover the test binary's folder and
 * name lookups that ignore letter case on file systems that keep both spellings. The rest cover
 * last-write times finer than a second and a temporary folder removed with its contents.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/TempDir.h"

namespace trasvelo::platform {
namespace {

#ifndef _WIN32
// Saves an environment variable at construction and restores it on destruction, so the changes to
// WINEPREFIX and HOME do not leak into later tests. It keeps only the name pointer, which must
// outlive the guard; string literals do.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Unset and set-but-empty differ, so whether the variable existed is kept apart from its
    // value.
    if (const char* v = std::getenv(name))
      old_ = v, had_ = true;
  }
  ~EnvGuard() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Paths, WorkingDirectoryFollowsWinePrefix) {
  EnvGuard wine("WINEPREFIX"), home("HOME");
  setenv("WINEPREFIX", "/srv/pfx", 1);
  EXPECT_EQ(WorkingDirectory(), fs::path("/srv/pfx/drive_c/VTEMP"));
  // With WINEPREFIX gone, the lookup falls back to HOME followed by .wine.
  unsetenv("WINEPREFIX");
  setenv("HOME", "/home/ana", 1);
  EXPECT_EQ(WorkingDirectory(), fs::path("/home/ana/.wine/drive_c/VTEMP"));
}
#else
TEST(Paths, WorkingDirectoryIsVtempOnDriveC) {
  EXPECT_EQ(WorkingDirectory(), fs::path(L"C:\\VTEMP"));
}
#endif

#ifdef _WIN32
constexpr bool kMayusculasIgualesAMinusculas = true;
#else
constexpr bool kMayusculasIgualesAMinusculas = false;
#endif

TEST(Paths, ProgramDirectoryIsTheExecutablesFolder) {
  fs::path dir = ProgramDirectory();
  EXPECT_TRUE(fs::is_directory(dir));
  // This passes only where the build puts the platform_text_test binary, with or without .exe, in
  // the same folder as the running test.
  EXPECT_TRUE(fs::exists(dir / "platform_text_test") || fs::exists(dir / "platform_text_test.exe"));
}

TEST(Paths, FileNamesAreFoundIgnoringCase) {
  if (kMayusculasIgualesAMinusculas)
    GTEST_SKIP() << "Windows finds a name in any letter case itself, answering with the spelling "
                    "asked for, and holds one spelling of each name";
  test::TempDir tmp;
  test::WriteFile(tmp / "asignomt.dbf", "x");
  test::WriteFile(tmp / "NIVELLARI.dbf", "x");
  // The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(FindIgnoreCase(tmp.path(), "ASIGNOMT.DBF"), tmp / "asignomt.dbf");
  EXPECT_EQ(FindIgnoreCase(tmp.path(), "NIVELLARI.DBF"), tmp / "NIVELLARI.dbf");
  EXPECT_EQ(FindIgnoreCase(tmp.path(), "PROFT.DBF"), std::nullopt);
  // When nothing matches, ResolveIgnoreCase still gives the folder joined with the name as asked,
  // where FindIgnoreCase gives nullopt.
  EXPECT_EQ(ResolveIgnoreCase(tmp.path(), "PROFT.DBF"), tmp / "PROFT.DBF");
  EXPECT_EQ(ResolveIgnoreCase(tmp.path(), "Asignomt.Dbf"), tmp / "asignomt.dbf");
  // A missing folder gives nullopt rather than an error.
  EXPECT_EQ(FindIgnoreCase(tmp / "missing", "x"), std::nullopt);
}

TEST(Paths, AnExactSpellingWinsOverAnother) {
  if (kMayusculasIgualesAMinusculas)
    GTEST_SKIP() << "Windows finds a name in any letter case itself, answering with the spelling "
                    "asked for, and holds one spelling of each name";
  test::TempDir tmp;
  test::WriteFile(tmp / "aulat.dbf", "lower");
  test::WriteFile(tmp / "AULAT.DBF", "upper");
  EXPECT_EQ(FindIgnoreCase(tmp.path(), "AULAT.DBF"), tmp / "AULAT.DBF");
  EXPECT_EQ(FindIgnoreCase(tmp.path(), "aulat.dbf"), tmp / "aulat.dbf");
  test::WriteFile(tmp / "Aulat.Dbf", "mixed");
  // All three spellings are returned, and the test requires only that the exact one comes first.
  const std::vector<fs::path> all = FindAllIgnoreCase(tmp.path(), "aulat.dbf");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front(), tmp / "aulat.dbf");
  EXPECT_TRUE(FindAllIgnoreCase(tmp.path(), "PROFT.DBF").empty());
  EXPECT_TRUE(FindAllIgnoreCase(tmp / "missing", "x").empty());
}

// A file's last write comes on the system clock, finer than a second (the
// export compares it with the moment an import began), and nothing for a
// file that is not there.
TEST(Paths, LastWriteTimeIsFinerThanASecond) {
  test::TempDir tmp;
  const auto antes = std::chrono::system_clock::now();
  test::WriteFile(tmp / "primero.txt", "1");
  // The two writes are 100 ms apart, so telling them apart needs a resolution finer than a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test::WriteFile(tmp / "segundo.txt", "2");
  const auto primero = LastWriteTime(tmp / "primero.txt");
  const auto segundo = LastWriteTime(tmp / "segundo.txt");
  ASSERT_TRUE(primero && segundo);
  EXPECT_LT(*primero, *segundo);
  // One minute of slack on each side checks that the times are on the system clock, without
  // depending on clock precision.
  EXPECT_LT(antes - std::chrono::minutes(1), *primero);
  EXPECT_LT(*segundo, std::chrono::system_clock::now() + std::chrono::minutes(1));
  EXPECT_EQ(LastWriteTime(tmp / "falta.txt"), std::nullopt);
}

// A temporary folder of its own, gone with everything in it.
TEST(Paths, ATemporaryDirectoryGoesWithItsContents) {
  fs::path hecha;
  {
    // Two folders with the same prefix must still get distinct paths.
    TemporaryDirectory una("trasvelo-prueba"), otra("trasvelo-prueba");
    hecha = una.path();
    EXPECT_NE(una.path(), otra.path());
    EXPECT_TRUE(fs::is_directory(hecha));
    // rfind with position 0 is a starts-with check: the name must begin with the prefix and a '-'.
    EXPECT_EQ(hecha.filename().string().rfind("trasvelo-prueba-", 0), 0u) << hecha.string();
    // A nested folder with a file shows that removal is recursive.
    fs::create_directory(hecha / "dentro");
    test::WriteFile(hecha / "dentro" / "tabla.dbf", "x");
  }
  EXPECT_FALSE(fs::exists(hecha));
}

}  // namespace
}  // namespace trasvelo::platform
