#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

// File descriptors, for the POSIX sources of the platform layer only: the
// one class that owns a descriptor, the one way to open a file that must be
// a regular file, and the one loop each to read a file whole and to write
// bytes whole.
namespace trasvelo::platform {

// A descriptor owned by this object and closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other)
      Reset(other.Release());
    return *this;
  }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the one held, if any, and holds `fd` instead.
  void Reset(int fd = -1);
  // Closes it now: false, errno telling why, when closing reports an error
  // (a write that never reached the disk). Closed either way.
  bool Close();

 private:
  int fd_ = -1;
};

// A descriptor of a regular file. Opening never waits on a FIFO or a device
// (it is made non-blocking until the kind is known), and anything but a
// regular file is closed again.
struct OpenedFile {
  Descriptor fd;           // open, blocking, close-on-exec; closed on failure
  int error = 0;           // errno of a failed open
  std::string notRegular;  // set when the name is no regular file: what it is
  bool Ok() const { return fd.IsOpen(); }
  // Why it failed, for a message: the kind or the system's words.
  std::string Reason() const;
};
// `flags` as for open(2), without O_CREAT. (With the other questions of what
// a name stands for, in RegularFile_posix.cpp.)
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags);

// Reads the file open as `fd` whole, from its first byte to its end however
// its size changes meanwhile; false, errno telling why, when a read fails.
bool ReadAll(int fd, std::string& out);

// Writes all of `bytes` to `fd`, however many calls it takes; false, errno
// telling why, when a write fails.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace trasvelo::platform
