#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trasvelo::platform {

// A file that replaces `target` whole or not at all, written piece by piece:
// the bytes go into a temporary file in the same folder, and Commit() syncs
// it, renames it over the target and syncs the folder. Until then a reader
// sees the old file. On every failure, and when the writer goes without a
// Commit(), the temporary file is removed and the old file stays as it was.
// Failures are FileError naming the target.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  void Flush();
  [[noreturn]] void Abandon(const std::string& what, int err);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::string buffer_;  // bytes not yet written, up to kBuffer
};

// Replaces `target` with `bytes` through an AtomicFileWriter.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Writes all of `bytes` to the descriptor `fd`, however many calls it takes;
// false, errno telling why, when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// Reads a whole file; FileError naming it when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace trasvelo::platform
