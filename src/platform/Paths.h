#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trasvelo::platform {

namespace fs = std::filesystem;

// C:\VTEMP as a Windows program running under Wine sees it:
// $WINEPREFIX/drive_c/VTEMP, or ~/.wine/drive_c/VTEMP without WINEPREFIX.
fs::path WorkingDirectory();
// The directory of the running executable (not the current directory).
fs::path ProgramDirectory();
// Where the program keeps the user's own data (the copies of the working
// tables): $XDG_DATA_HOME/trasvelo or ~/.local/share/trasvelo on Linux,
// %LOCALAPPDATA%\Trasvelo on Windows. Empty when the system does not say.
fs::path UserDataFolder();
// A new folder, for this program alone, under the system's temporary folder;
// its name starts with `prefix`. FileError when none can be made.
fs::path MakeTemporaryFolder(std::string_view prefix);

// A path as UTF-8 text, and the path that UTF-8 text names, on every system
// (a Windows path is wide; its narrow form is in the ANSI code page).
std::string PathText(const fs::path& path);
fs::path PathFromText(std::string_view utf8);

// File names inside a directory are found without regard to letter case, as
// on Windows. Returns the existing entry whose name equals `name` ignoring
// ASCII case (an exact match first), or nothing.
std::optional<fs::path> FindIgnoreCase(const fs::path& dir, std::string_view name);
// Every such entry, the exact match first, the rest in directory order,
// from one reading of the directory.
std::vector<fs::path> FindAllIgnoreCase(const fs::path& dir, std::string_view name);
// The existing entry of that name in any case, or dir/name as given (a new
// file takes the case the program gives it).
fs::path ResolveIgnoreCase(const fs::path& dir, std::string_view name);

// When a file was last written, on the system clock; nothing when there is
// no such file or its time cannot be read.
std::optional<std::chrono::system_clock::time_point> LastWriteTime(const fs::path& file);

// A fresh folder of its own under the system's temporary folder, removed with
// everything in it when the object goes. FileError when it cannot be made.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(std::string_view prefix = "trasvelo");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace trasvelo::platform
