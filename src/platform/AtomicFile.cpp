/*
 * Holds the system-independent half of AtomicFileWriter: bytes gather in a buffer of up to kBuffer
 * and reach the system's WriteThrough in large pieces, and Commit flushes the rest before Replace
 * puts the temporary file in the target's place. A closed writer rejects Write and Commit with a
 * FileError; one destroyed while open discards its temporary file.
 */
#include "platform/AtomicFile.h"

#include "platform/Error.h"
#include "platform/Paths.h"

namespace trasvelo::platform {
namespace fs = std::filesystem;

namespace {

// Bytes gathered before one write: few system calls for many small pieces.
constexpr size_t kBuffer = 1 << 16;

[[noreturn]] void Closed(const fs::path& target) {
  throw FileError("No se pudo escribir " + PathText(target) + ": el archivo ya se ha cerrado",
                  ErrorPlace{PathText(target), {}, -1, {}});
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& target) : target_(target) {
  Open();
  buffer_.reserve(kBuffer);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (IsOpen())
    Discard();
}

void AtomicFileWriter::Flush() {
  if (!buffer_.empty())
    WriteThrough(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (!IsOpen())
    Closed(target_);
  // With 60000 bytes buffered, 10000 more exceed 65536: the buffer is flushed first, so order is
  // kept, and the 10000 start a fresh buffer, while a piece of kBuffer or more goes straight
  // through.
  if (buffer_.size() + bytes.size() > kBuffer) {
    Flush();
    if (bytes.size() >= kBuffer) {
      WriteThrough(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void AtomicFileWriter::Commit() {
  if (!IsOpen())
    Closed(target_);
  Flush();
  Replace();
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes) {
  AtomicFileWriter file(target);
  file.Write(bytes);
  file.Commit();
}

}  // namespace trasvelo::platform
