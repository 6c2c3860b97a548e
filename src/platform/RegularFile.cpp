/*
 * Decides whether a file could be replaced now by actually opening it for exclusive use, and turns
 * each FileStatus outcome into words that fit a message.
 */
#include "platform/RegularFile.h"

#include "platform/FileLock.h"

namespace trasvelo::platform {

std::optional<std::string> NotReplaceable(const std::filesystem::path& file) {
  LockedFile opened;
  const FileStatus status = opened.Open(file, FileUse::Exclusive, false);
  switch (status.kind) {
    case FileStatus::Ok:
      return std::nullopt;
    case FileStatus::InUse:
      return std::string("está en uso por otro programa");
    case FileStatus::NotRegular:
      return status.cause;
    case FileStatus::Failed:
      break;
  }
  return "no se puede escribir (" + status.cause + ")";
}

}  // namespace trasvelo::platform
