#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Descriptor_posix.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace trasvelo::platform {
namespace fs = std::filesystem;

namespace {

std::string SystemMessage(int err) {
  return std::strerror(err);
}

[[noreturn]] void Fail(const fs::path& target, const std::string& what, int err) {
  throw FileError(
      "No se pudo escribir " + target.string() + ": " + what + " (" + SystemMessage(err) + ")",
      ErrorPlace{target.string(), {}, -1, {}});
}

// The temporary file's name: a dot, the target's name, a dot and six random
// characters, as the working directory's cleaning knows it. When that is
// longer than the folder's file system takes a name, the target's name is
// cut so that the whole is as long as the target's own: a name the file
// system takes for the target it takes for the temporary file too.
std::string TemporaryName(const fs::path& folder, const std::string& name) {
  constexpr size_t kAdded = 8;  // ".", ".XXXXXX"
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t maximum = limit > 0 ? static_cast<size_t>(limit) : 255;
  if (name.size() + kAdded <= maximum || name.size() <= kAdded)
    return "." + name + ".XXXXXX";
  return "." + name.substr(0, name.size() - kAdded) + ".XXXXXX";
}

fs::path FolderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

}  // namespace

void AtomicFileWriter::Open() {
  const fs::path folder = FolderOf(target_);
  std::string pattern = (folder / TemporaryName(folder, target_.filename().string())).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    Fail(target_, "no se pudo crear un archivo temporal en " + folder.string(), errno);
  }
  file_ = fd;
  temp_ = pattern;
}

void AtomicFileWriter::Discard() noexcept {
  ::close(static_cast<int>(file_));
  file_ = -1;
  ::unlink(temp_.c_str());
}

void AtomicFileWriter::Abandon(const std::string& what, std::uint32_t err) {
  Discard();
  Fail(target_, what, static_cast<int>(err));
}

void AtomicFileWriter::WriteThrough(std::string_view bytes) {
  if (!WriteAll(static_cast<int>(file_), bytes)) {
    Abandon("escritura incompleta", static_cast<std::uint32_t>(errno));
  }
}

void AtomicFileWriter::Replace() {
  const int fd = static_cast<int>(file_);
  if (::fsync(fd) != 0) {
    Abandon("fsync", static_cast<std::uint32_t>(errno));
  }
  // mkstemp makes the file 0600: keep the mode of the file replaced, or give
  // a new file the ordinary 0666 less umask.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = -1;
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp_.c_str());
    Fail(target_, "cierre", err);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    ::unlink(temp_.c_str());
    Fail(target_, "no se pudo reemplazar el archivo", err);
  }
  // The rename itself reaches the disk with the folder; the file is whole
  // either way, so a folder that cannot be synced is no failure.
  SyncFolder(FolderOf(target_));
}

std::string ReadWholeFile(const fs::path& file) {
  const OpenedFile opened = OpenRegularFile(file, O_RDONLY);
  if (!opened.Ok()) {
    throw FileError("No se pudo leer " + file.string() + " (" + opened.Reason() + ")",
                    ErrorPlace{file.string(), {}, -1, {}});
  }
  std::string out;
  if (!ReadAll(opened.fd.Get(), out)) {
    throw FileError("No se pudo leer " + file.string() + " (" + SystemMessage(errno) + ")",
                    ErrorPlace{file.string(), {}, -1, {}});
  }
  return out;
}

}  // namespace trasvelo::platform
