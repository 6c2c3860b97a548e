/*
 * Implements FileSystem.h on POSIX with raw descriptors: FolderLock holds flock() on the lock
 * file, and Inspect and ReadFolderEntries describe entries with lstat and fstatat so links are not
 * followed. CopyFileSynced opens the source without blocking, refuses anything fstat does not call
 * regular, writes a new file with O_EXCL, gives it the source's mode and fsyncs it, removing it on
 * failure. RenameNoReplace uses the Linux renameat2 call.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/Descriptor_posix.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"

namespace trasvelo::platform {
namespace {

std::string Cause(int err) {
  return std::strerror(err);
}

[[noreturn]] void FailLock(const fs::path& file, int err) {
  throw FileError(
      "No se puede usar el archivo de bloqueo " + file.string() + " (" + Cause(err) + ")",
      ErrorPlace{file.string(), {}, -1, {}});
}

// What a non-regular entry is, from its lstat mode.
std::string KindOf(const fs::path& path, mode_t mode) {
  if (S_ISREG(mode))
    return {};
  if (S_ISLNK(mode))
    return "es un enlace simbólico";
  // A symbolic link is named from the lstat mode; other kinds take NotARegularFile's wording, or a
  // general one when it has none.
  return NotARegularFile(path).value_or("no es un archivo normal");
}

Entry FromStat(std::string name, const fs::path& path, const struct stat& st) {
  Entry entry;
  entry.name = std::move(name);
  entry.regular = S_ISREG(st.st_mode);
  entry.folder = S_ISDIR(st.st_mode);
  entry.notRegular = KindOf(path, st.st_mode);
  entry.size = entry.regular ? static_cast<uintmax_t>(st.st_size) : 0;
  return entry;
}

}  // namespace

FolderLock FolderLock::Open(const fs::path& file, bool wait) {
  FolderLock lock;
  // O_NOFOLLOW refuses a link in the lock file's place, O_CLOEXEC keeps child processes from
  // inheriting the descriptor and with it the lock, and O_CREAT makes the file empty when missing.
  lock.handle_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock.handle_ < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    // A folder that cannot be written: a lock file made earlier still counts.
    lock.handle_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // The lock file is missing and cannot be made, or cannot be opened at all: taken, with no
    // handle.
    if (lock.handle_ < 0 && (errno == ENOENT || errno == EACCES)) {
      lock.taken_ = true;
      return lock;
    }
  }
  if (lock.handle_ < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      lock.taken_ = true;  // no folder: nothing to keep anybody out of
      return lock;
    }
    FailLock(file, errno);
  }
  // flock works on a read-only descriptor too. A signal while waiting gives EINTR and the call is
  // repeated; EWOULDBLOCK comes only without wait and means another open file holds the lock.
  while (::flock(static_cast<int>(lock.handle_), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK)
      FailLock(file, errno);
    return lock;  // closed by the destructor
  }
  lock.taken_ = true;
  return lock;
}

void FolderLock::Release() noexcept {
  if (handle_ >= 0)
    ::close(static_cast<int>(handle_));  // the lock goes with the last descriptor of the open file
  handle_ = -1;
}

Entry Inspect(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    Entry entry;
    entry.name = path.filename().string();
    entry.notRegular = errno == ENOENT || errno == ENOTDIR
                           ? "no existe"
                           : "no se puede consultar (" + Cause(errno) + ")";
    return entry;
  }
  return FromStat(path.filename().string(), path, st);
}

std::vector<Entry> ReadFolderEntries(const fs::path& folder, std::error_code& error) {
  std::vector<Entry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    error = std::error_code(errno, std::generic_category());
    return entries;
  }
  for (;;) {
    // readdir returns null both at the end and on error; only errno, cleared first, tells them
    // apart.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0)
        error = std::error_code(errno, std::generic_category());
      break;
    }
    const std::string name = d->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat st {};
    // Relative to the open folder and not following links, so a link is described as a link; an
    // entry removed since readdir is skipped.
    if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;  // gone meanwhile
    entries.push_back(FromStat(name, folder / name, st));
  }
  ::closedir(dir);
  return entries;
}

std::optional<std::string> CopyFileSynced(const fs::path& from, const fs::path& to,
                                          bool followLinks) {
  Descriptor in(
      ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
  if (!in.IsOpen()) {
    const int err = errno;
    const Entry entry = Inspect(from);
    // A source that exists but is not regular is named by its kind; a missing or unreadable one
    // gets the system's cause.
    if (!entry.notRegular.empty() && entry.notRegular != "no existe")
      return from.string() + " " + entry.notRegular;
    return "no se puede leer " + from.string() + ": " + Cause(err);
  }
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    // st_mode is still 0 only when fstat failed, so a kind is reported only for an object fstat
    // described.
    if (!S_ISREG(st.st_mode) && st.st_mode != 0)
      return from.string() + " " + KindOf(from, st.st_mode);
    return "no se puede leer " + from.string() + ": " + Cause(err);
  }
  // O_EXCL never overwrites an existing `to`; mode 0600 holds until the source's mode is set
  // below.
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.IsOpen()) {
    const int err = errno;
    return "no se puede crear " + to.string() + ": " + Cause(err);
  }
  auto fail = [&](const std::string& what, int err) -> std::optional<std::string> {
    out.Reset();
    ::unlink(to.c_str());
    return what + ": " + Cause(err);
  };
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.Get(), block, sizeof block);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail("no se puede leer " + from.string(), errno);
    }
    if (n == 0)
      break;
    if (!WriteAll(out.Get(), std::string_view(block, static_cast<size_t>(n))))
      return fail("no se puede escribir " + to.string(), errno);
  }
  // The copy's mode is the original's, not the umask's.
  if (::fchmod(out.Get(), st.st_mode & 07777) != 0)
    return fail("no se pueden poner los permisos de " + to.string(), errno);
  // fsync puts the data on disk before the copy is reported done; close is checked too, since it
  // can report a write error.
  if (::fsync(out.Get()) != 0)
    return fail("no se puede escribir " + to.string(), errno);
  in.Reset();
  if (!out.Close()) {
    const int err = errno;
    ::unlink(to.c_str());
    return "no se puede escribir " + to.string() + ": " + Cause(err);
  }
  return std::nullopt;
}

std::optional<std::string> SyncFolder(const fs::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen())
    return Cause(errno);
  if (::fsync(fd.Get()) != 0)
    return Cause(errno);
  return std::nullopt;
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step, failing with EEXIST, which
  // compares equal to errc::file_exists.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return std::error_code(errno, std::generic_category());
  return {};
}

}  // namespace trasvelo::platform
