/*
 * Lifetime and moves of LockedFile: the destructor closes the file, and a move hands over the
 * handle and its writable flag, leaving the source holding -1.
 */
#include "platform/FileLock.h"

#include <utility>

namespace trasvelo::platform {

LockedFile::~LockedFile() {
  Close();
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), writable_(other.writable_) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    // Closed first, so the handle held now is not lost when it is overwritten.
    Close();
    handle_ = std::exchange(other.handle_, -1);
    writable_ = other.writable_;
  }
  return *this;
}

}  // namespace trasvelo::platform
