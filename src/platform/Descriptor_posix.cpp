#include "platform/Descriptor_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace trasvelo::platform {

void Descriptor::Reset(int fd) {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = fd;
}

bool Descriptor::Close() {
  if (fd_ < 0)
    return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

bool ReadAll(int fd, std::string& out) {
  // Read in place into room for the size the file has now, and one byte
  // more to meet its end; a file that grows meanwhile, or does not say its
  // size, gets more room as it comes.
  struct stat st {};
  const size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  out.assign(size + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == out.size())
      out.resize(out.size() + std::max<size_t>(out.size() / 2, 65536));
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.clear();
      return false;
    }
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace trasvelo::platform
