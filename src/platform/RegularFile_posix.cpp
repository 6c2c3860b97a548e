/*
 * POSIX checks on what a path names: stat classifies the target, OpenRegularFile opens without
 * blocking and then refuses anything but a regular file, and NotWritableFolder proves a folder
 * writable by creating and unlinking a probe file. KindOf gives the shared wording, empty meaning
 * a regular file.
 */
#include "platform/RegularFile.h"

#include "platform/Descriptor_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace trasvelo::platform {
namespace {

// What a file of this mode is; empty for a regular file.
std::string KindOf(mode_t mode) {
  if (S_ISREG(mode))
    return {};
  if (S_ISDIR(mode))
    return "es una carpeta";
  if (S_ISFIFO(mode))
    return "es una tubería (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "es un dispositivo";
  if (S_ISSOCK(mode))
    return "es un socket";
  return "no es un archivo normal";
}

}  // namespace

std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    // After ENOENT or ENOTDIR the name may still be a symbolic link whose target is gone; lstat
    // tells that apart from a name that does not exist at all.
    if (err == ENOENT || err == ENOTDIR) {
      struct stat link {};
      return ::lstat(path.c_str(), &link) == 0 ? "es un enlace a algo que no existe" : "no existe";
    }
    return std::string("no se puede consultar (") + std::strerror(err) + ")";
  }
  std::string kind = KindOf(st.st_mode);
  if (kind.empty())
    return std::nullopt;
  return kind;
}

std::string OpenedFile::Reason() const {
  return !notRegular.empty() ? notRegular : std::string(std::strerror(error));
}

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags) {
  OpenedFile opened;
  // O_NONBLOCK keeps open from waiting on a FIFO with no other end; for a regular file it is
  // cleared below unless the caller asked for it.
  Descriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) {
    opened.error = errno;
    // A folder refuses to open for writing, a FIFO without a reader to open
    // for writing alone: say what they are rather than the system's words.
    struct stat st {};
    // Only a successful stat yields a kind; for a regular file KindOf is empty, so Reason falls
    // back to the errno text.
    if (::stat(path.c_str(), &st) == 0)
      opened.notRegular = KindOf(st.st_mode);
    return opened;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    opened.error = errno;
    return opened;
  }
  // fstat checks the object actually opened, not whatever the name points at by now; EINVAL is
  // recorded as the error because open itself succeeded.
  if (!S_ISREG(st.st_mode)) {
    opened.notRegular = KindOf(st.st_mode);
    opened.error = EINVAL;
    return opened;
  }
  // Reads of a regular file never wait anyway; writes should.
  if ((flags & O_NONBLOCK) == 0) {
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status >= 0)
      ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK);
  }
  opened.fd = std::move(fd);
  return opened;
}

std::optional<std::string> NotWritableFolder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0)
    return std::string("no existe (") + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode))
    return std::string("no es una carpeta");
  std::string probe = (folder / (std::string(kProbePrefix) + "XXXXXX")).string();
  // mkstemp creates the probe exclusively, never reusing an existing file; its six X become the
  // six characters after kProbePrefix.
  Descriptor fd(::mkstemp(probe.data()));
  if (!fd.IsOpen())
    return std::string("no admite archivos nuevos (") + std::strerror(errno) + ")";
  fd.Close();
  ::unlink(probe.c_str());
  return std::nullopt;
}

}  // namespace trasvelo::platform
