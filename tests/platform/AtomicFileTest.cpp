/*
 * Checks that WriteFileAtomically replaces a file whole and that ReadWholeFile reads only regular
 * files. Each write test works in a fresh TempDir. EntriesIn then shows that only the target is
 * left, or nothing at all. Failures are forced with a file-size limit, missing folders, FIFOs,
 * devices and folders. Each one must throw FileError, and the message must name the path.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "support/Child.h"
#include "support/Sistema.h"
#include "support/TempDir.h"

namespace trasvelo::platform {
namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder without descending into it. Tests use the count to show
// that no temporary file was left beside the target.
size_t EntriesIn(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
    ++n;
  return n;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsMode) {
  test::TempDir tmp;
  const fs::path f = tmp / "out.xml";
  test::WriteFile(f, "old contents that are longer");
  // The mode is set on the old file before the replace, so the check below can show that the new
  // file took it over.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(f, mode);
  // Windows files keep no mode beyond read-only: there only the contents count.
  const bool keepsModes = (fs::status(f).permissions() & fs::perms::all) == mode;
  WriteFileAtomically(f, "new");
  EXPECT_EQ(test::ReadFile(f), "new");
  if (keepsModes) {
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, mode);
  }
  // A count of 1 means the temporary was renamed onto the target and nothing else stayed behind.
  EXPECT_EQ(EntriesIn(tmp.path()), 1u);
}

TEST(AtomicFile, AFullDiskLeavesTheOldFileAndNoTemporary) {
  test::TempDir tmp;
  const fs::path f = tmp / "ResultadoVelmoshorario.xml";
  test::WriteFile(f, "older output");
  // A non-null text means the size limit cannot be applied in a child process, so the test is
  // skipped with that text as its reason.
  if (const char* razon = test::SinProcesosHijos())
    GTEST_SKIP() << razon;
  // The 100000-byte write is far above the 4096-byte limit, while the old 12-byte file is below
  // it. The child returns 0 only if the error message names the file, and 2 if it does not.
  const int status = test::RunWithFileSizeLimit(4096, [&] {
    try {
      WriteFileAtomically(f, std::string(100000, 'x'));
      return 1;  // reported success on a full disk
    } catch (const FileError& e) {
      return std::string(e.what()).find(f.string()) != std::string::npos ? 0 : 2;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFile(f), "older output");
  EXPECT_EQ(EntriesIn(tmp.path()), 1u);
}

TEST(AtomicFile, ANameAsLongAsTheFileSystemTakesIsWritten) {
  test::TempDir tmp;
  // The temporary form ".<name>.XXXXXX" adds 8 characters. Under a 255-character name limit, 247
  // is the longest name whose temporary still fits and 248 the first whose temporary does not; the
  // target must still be written either way.
  for (size_t largo : {size_t{1}, size_t{8}, size_t{9}, size_t{247}, size_t{248}, size_t{255}}) {
    SCOPED_TRACE(largo);
    const fs::path f = tmp / std::string(largo, 'n');
    WriteFileAtomically(f, "new");
    EXPECT_EQ(test::ReadFile(f), "new");
    // The second write goes through the path that replaces an existing file, not the one that
    // creates it.
    WriteFileAtomically(f, "newer");  // over the file it wrote
    EXPECT_EQ(test::ReadFile(f), "newer");
    // Removing the file leaves the folder empty for the next length, so a count of 0 proves no
    // temporary survived.
    fs::remove(f);
    EXPECT_EQ(EntriesIn(tmp.path()), 0u);
  }
}

// While it is written, the temporary file beside the target is
// ".<name>.XXXXXX", six letters and digits: the form that the next run
// removes when a run killed half-way left one behind.
TEST(AtomicFile, TheTemporaryFileHasTheFormThatIsCleanedAfterAKill) {
  test::TempDir tmp;
  const std::regex forma(R"(\.ASIGT\.DBF\.[0-9A-Za-z]{6})");
  for (int vez = 0; vez < 3; ++vez) {
    // Each writer is destroyed at the end of its pass without finishing. The final count of 0
    // shows that this removes the temporary and never creates ASIGT.DBF.
    AtomicFileWriter writer(tmp / "ASIGT.DBF");
    writer.Write("x");
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(tmp.path()))
      nombres.push_back(e.path().filename().string());
    // While the writer is open, the temporary is the only entry; the target does not exist yet.
    ASSERT_EQ(nombres.size(), 1u);
    EXPECT_TRUE(std::regex_match(nombres[0], forma)) << nombres[0];
  }
  EXPECT_EQ(EntriesIn(tmp.path()), 0u);
}

TEST(AtomicFile, AMissingFolderIsAnErrorNamingTheFile) {
  test::TempDir tmp;
  const fs::path f = tmp / "no" / "such" / "Velmora.ini";
  try {
    WriteFileAtomically(f, "x");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(f.string()), std::string::npos) << e.what();
  }
}

TEST(AtomicFile, ReadingAFolderOrAMissingFileFails) {
  test::TempDir tmp;
  EXPECT_THROW(ReadWholeFile(tmp.path()), FileError);
  EXPECT_THROW(ReadWholeFile(tmp / "missing"), FileError);
}

// A FIFO would make the read wait for a writer forever, a device such as
// /dev/zero never ends: both are refused at once, saying what they are.
TEST(AtomicFile, OnlyRegularFilesAreRead) {
  test::TempDir tmp;
  const auto fifo = tmp / "fifo.xml";
  // Either the platform has no special files, in which case the FIFO cases are skipped, or the
  // FIFO must be created.
  ASSERT_TRUE(test::SinArchivosEspeciales() || test::CrearFifo(fifo));
  if (!test::SinArchivosEspeciales())
    std::filesystem::create_symlink(fifo, tmp / "enlace.xml");
  const struct {
    std::filesystem::path archivo;
    const char* dice;
    bool fifo;
  } casos[] = {
      {fifo, "FIFO", true},
      {test::Dispositivo(tmp.path()), "dispositivo", false},
      {tmp / "enlace.xml", "FIFO", true},
      {tmp / ".", "carpeta", false},
  };
  for (const auto& caso : casos) {
    if (caso.fifo && test::SinArchivosEspeciales()) {
      // A plain note is printed instead of GTEST_SKIP, which would end the whole test and drop the
      // device and folder cases.
      std::printf("[  SALTADO ] %s: %s\n", caso.archivo.filename().string().c_str(),
                  test::SinArchivosEspeciales());
      continue;
    }
    SCOPED_TRACE(caso.archivo.string());
    try {
      ReadWholeFile(caso.archivo);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      const std::string texto = e.what();
      EXPECT_NE(texto.find(caso.archivo.string()), std::string::npos) << texto;
      // The message must carry both the path and the word for the kind of file refused.
      EXPECT_NE(texto.find(caso.dice), std::string::npos) << texto;
    }
  }
}

}  // namespace
}  // namespace trasvelo::platform
