#include <gtest/gtest.h>

#include <string>

#include "FuzzImportacion.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

namespace {

// Every seed and every fault the import fuzzer has found, replayed as whole
// imports under the sanitizers of this build.
TEST(ReplayImportCorpus, EveryDocumentEndsInAMessageAndReadableTables) {
  const auto files = trasvelo::test::CorpusFiles("importacion");
  ASSERT_FALSE(files.empty());
  const auto niveles = trasvelo::platform::ProgramDirectory() / "NIVELLARI.dbf";
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = trasvelo::test::ReadFile(file);
    trasvelo::fuzz::ExerciseImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   niveles);
  }
}

}  // namespace
