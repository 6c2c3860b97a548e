#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzImportacion.h"

namespace {

// The level table is generated beside the fuzz targets by the build.
std::filesystem::path Niveles() {
  return std::filesystem::canonical("/proc/self/exe").parent_path() / "NIVELLARI.dbf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path niveles = Niveles();
  trasvelo::fuzz::ExerciseImport(data, size, niveles);
  return 0;
}
