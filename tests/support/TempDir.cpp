/*
 * File helpers for tests: a temporary folder removed with its contents when the object goes,
 * whole-file binary writes and reads, the sorted fuzz corpus, and a snapshot of a folder for
 * comparing it before and after a run.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Paths.h"

namespace trasvelo::test {

TempDir::TempDir() : path_(platform::MakeTemporaryFolder("trasvelo-")) {}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload means a failed removal does not throw from the destructor.
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so both an open failure and a failed write throw.
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path SourceDir() {
  return TRASVELO_SOURCE_DIR;
}

std::vector<std::filesystem::path> CorpusFiles(std::string_view name) {
  std::vector<std::filesystem::path> files;
  for (const auto& e :
       std::filesystem::directory_iterator(SourceDir() / "fuzz" / "corpus" / name)) {
    if (e.is_regular_file())
      files.push_back(e.path());
  }
  // Sorted because directory_iterator gives no fixed order.
  std::sort(files.begin(), files.end());
  return files;
}

Instantanea Fotografiar(const std::filesystem::path& dir) {
  Instantanea foto;
  // Not recursive: a subfolder is recorded by name with the placeholder text, and its contents are
  // ignored.
  for (const auto& entrada : std::filesystem::directory_iterator(dir)) {
    // What is no regular file (a FIFO, a link to a device) is never read:
    // it might not end.
    foto[entrada.path().filename().string()] = {
        entrada.last_write_time(),
        entrada.is_regular_file() ? ReadFile(entrada.path()) : "<no es un archivo normal>"};
  }
  return foto;
}

}  // namespace trasvelo::test
