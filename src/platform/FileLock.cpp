#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace trasvelo::platform::lock {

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

}  // namespace

int TryLock(int fd, Kind kind) {
  struct flock fl = WholeFile(kind == Kind::Exclusive ? F_WRLCK : F_RDLCK);
  if (fcntl(fd, F_OFD_SETLK, &fl) != 0)
    return errno == EAGAIN || errno == EACCES ? 0 : -errno;
  // flock() locks live apart from the byte-range ones: a program that holds
  // the file that way is seen only by asking for one too. Both belong to the
  // open file, so they go together when it is closed.
  if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    struct flock un = WholeFile(F_UNLCK);
    fcntl(fd, F_OFD_SETLK, &un);
    return 0;
  }
  return 1;
}

bool HeldElsewhere(int fd) {
  struct flock fl = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
    return true;
  // flock() has no question of its own: take an exclusive one and let go.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

}  // namespace trasvelo::platform::lock
