/*
 * Windows forms of the path helpers: the working folder is the fixed C:\VTEMP, the executable's
 * path comes from GetModuleFileNameW, user data goes under LOCALAPPDATA or the Local AppData known
 * folder, temporary folders are named from the process id, tick count and a counter, and write
 * times are read from the file's own FILETIME.
 */
#include <windows.h>

#include <shlobj.h>  // after windows.h

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

fs::path WorkingDirectory() {
  return fs::path(L"C:\\VTEMP");
}

fs::path ProgramDirectory() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) {
      throw FileError("No se puede saber dónde está el programa: " +
                      win32::SystemMessage(GetLastError()));
    }
    // GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter result
    // is known whole; otherwise the buffer doubles and the call repeats: 260, 520, 1040 characters
    // and so on.
    if (n < name.size()) {
      name.resize(n);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

fs::path UserDataFolder() {
  // 32768 characters holds the largest environment value, so one call suffices; 0 means unset, and
  // an unset or relative value falls through to the known folder.
  std::wstring value(32768, L'\0');
  const DWORD n =
      GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
  if (n > 0 && n < value.size()) {
    value.resize(n);
    if (fs::path(value).is_absolute())
      return fs::path(value) / L"Trasvelo";
  }
  wchar_t* known = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)))
    folder = fs::path(known) / L"Trasvelo";
  // Freed on every path, success or not; CoTaskMemFree of a null pointer does nothing.
  CoTaskMemFree(known);
  return folder;
}

fs::path MakeTemporaryFolder(std::string_view prefix) {
  // The counter keeps names apart within one process even when the tick count has not moved
  // between calls.
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  const fs::path temporary = fs::temp_directory_path(ec);
  DWORD error = ERROR_PATH_NOT_FOUND;
  if (!ec) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path folder =
          temporary / (win32::Wide(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter));
      if (CreateDirectoryW(folder.c_str(), nullptr))
        return folder;
      error = GetLastError();
      // Only a name collision is retried, up to 100 times with a new counter value; any other
      // error ends the attempts and is the one reported.
      if (error != ERROR_ALREADY_EXISTS)
        break;
    }
  }
  throw FileError("No se pudo crear una carpeta temporal en " + PathText(temporary) + " (" +
                  win32::SystemMessage(error) + ")");
}

// From the file's own record, to 100 ns: the C++ library's time for a file
// on Windows keeps whole seconds only.
std::optional<std::chrono::system_clock::time_point> LastWriteTime(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  // FILETIME counts 100 ns from 1601; the system clock counts from 1970.
  constexpr int64_t kFrom1601 = 116444736000000000LL;
  // The two 32-bit halves join into one count before the epoch shift, e.g. a FILETIME of exactly
  // 116444736000000000 gives 0 ticks, the system clock's epoch.
  const int64_t ticks = (static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                         data.ftLastWriteTime.dwLowDateTime) -
                        kFrom1601;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::duration<int64_t, std::ratio<1, 10000000>>(ticks)));
}

}  // namespace trasvelo::platform
