#pragma once

#include <cstdint>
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
  // One of each per system (AtomicFile_<system>.cpp).
  void Open();                                // makes the temporary file
  void WriteThrough(std::string_view bytes);  // all of it, or Abandon
  void Replace();                             // syncs, closes, renames over the target
  void Discard() noexcept;                    // closes and removes the temporary file
  [[noreturn]] void Abandon(const std::string& what, std::uint32_t error);

  bool IsOpen() const { return file_ != -1; }
  void Flush();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::intptr_t file_ = -1;  // the temporary file: a descriptor, or a Windows handle
  std::string buffer_;       // bytes not yet written, up to kBuffer
};

// Replaces `target` with `bytes` through an AtomicFileWriter.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; FileError naming it when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace trasvelo::platform
