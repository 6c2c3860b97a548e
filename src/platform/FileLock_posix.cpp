#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Descriptor_posix.h"
#include "platform/FileLock.h"

namespace trasvelo::platform {

namespace {

struct flock WholeFile(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however far the file grows
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}

FileStatus Failure(int err) {
  return FileStatus{FileStatus::Failed, std::strerror(err)};
}

int Fd(intptr_t handle) {
  return static_cast<int>(handle);
}

}  // namespace

FileStatus LockedFile::Open(const std::filesystem::path& file, FileUse use, bool readOnlyAllowed) {
  Close();
  OpenedFile opened = OpenRegularFile(file, O_RDWR);
  const bool writable = opened.Ok();
  if (!opened.Ok() && opened.notRegular.empty() && readOnlyAllowed &&
      (opened.error == EACCES || opened.error == EROFS)) {
    opened = OpenRegularFile(file, O_RDONLY);
  }
  if (!opened.notRegular.empty())
    return FileStatus{FileStatus::NotRegular, opened.notRegular};
  if (!opened.Ok())
    return Failure(opened.error);
  const int fd = opened.fd.Get();
  struct flock fl = WholeFile(use == FileUse::Exclusive ? F_WRLCK : F_RDLCK);
  if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    const int err = errno;
    if (err == EAGAIN || err == EACCES)
      return FileStatus{FileStatus::InUse, std::strerror(err)};
    return Failure(err);
  }
  // flock() locks live apart from the byte-range ones: a program that holds
  // the file that way is seen only by asking for one too. Both belong to the
  // open file, so they go together when it is closed.
  if (::flock(fd, (use == FileUse::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    return FileStatus{FileStatus::InUse, std::strerror(EWOULDBLOCK)};
  }
  handle_ = opened.fd.Release();
  writable_ = writable;
  return {};
}

bool LockedFile::IsOpen() const {
  return handle_ >= 0;
}

FileStatus LockedFile::ReadAll(std::string& out) const {
  if (!platform::ReadAll(Fd(handle_), out))
    return Failure(errno);
  return {};
}

FileStatus LockedFile::WriteAt(std::string_view bytes, uint64_t at) const {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(Fd(handle_), bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Failure(errno);
    }
    if (n == 0)
      return Failure(EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  return {};
}

bool LockedFile::Truncate(uint64_t size) const {
  return ::ftruncate(Fd(handle_), static_cast<off_t>(size)) == 0;
}

void LockedFile::Close() {
  if (handle_ >= 0)
    ::close(Fd(handle_));
  handle_ = -1;
  writable_ = false;
}

void LockedFile::BeforeReplace() {}

bool InUseByAnother(const std::filesystem::path& file) {
  const OpenedFile opened = OpenRegularFile(file, O_RDONLY | O_NOFOLLOW);
  if (!opened.Ok())
    return false;
  const int fd = opened.fd.Get();
  struct flock fl = WholeFile(F_WRLCK);
  bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  // flock() has no question of its own: take an exclusive one and let go.
  if (!held && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    held = errno == EWOULDBLOCK;
  return held;  // closing lets go of the flock() lock too
}

}  // namespace trasvelo::platform
