/*
 * POSIX forms of the path helpers: the Wine C:\VTEMP found from WINEPREFIX or HOME, the
 * executable's folder through /proc/self/exe, the user data folder by the XDG rules, a private
 * temporary folder from mkdtemp, and a file's write time on the system clock.
 */
#include <stdlib.h>

#include <cstdlib>
#include <system_error>

#include "platform/Error.h"
#include "platform/Paths.h"

namespace trasvelo::platform {

fs::path WorkingDirectory() {
  fs::path prefix;
  // An empty WINEPREFIX counts as unset and falls through to HOME, e.g. HOME=/home/u gives
  // /home/u/.wine/drive_c/VTEMP.
  if (const char* wine = std::getenv("WINEPREFIX"); wine != nullptr && *wine != '\0') {
    prefix = wine;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    prefix = fs::path(home) / ".wine";
  } else {
    throw FileError(
        "No se puede situar el directorio de trabajo C:\\VTEMP: faltan WINEPREFIX y HOME");
  }
  return prefix / "drive_c" / "VTEMP";
}

fs::path ProgramDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    throw FileError("No se puede saber dónde está el programa: " + ec.message());
  }
  return exe.parent_path();
}

fs::path UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules require; an empty one is not absolute
  // either, so it falls through to HOME.
  if (xdg != nullptr && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "trasvelo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
    return fs::path(home) / ".local" / "share" / "trasvelo";
  return {};
}

fs::path MakeTemporaryFolder(std::string_view prefix) {
  std::error_code ec;
  const fs::path temporary = fs::temp_directory_path(ec);
  // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the created folder's path
  // and is returned as it stands; the folder gets owner-only permissions.
  std::string pattern = (temporary / (std::string(prefix) + "XXXXXX")).string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    throw FileError("No se pudo crear una carpeta temporal en " + temporary.string());
  }
  return pattern;
}

std::optional<std::chrono::system_clock::time_point> LastWriteTime(const fs::path& file) {
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(file, ec);
  if (ec)
    return std::nullopt;
  // file_clock::to_sys maps the file system clock onto the system clock; the cast settles any
  // difference in tick length.
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
}

}  // namespace trasvelo::platform
