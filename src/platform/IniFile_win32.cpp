#include <string>

#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Text1252.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

// The system's own INI service, the one the host program reads with.
void WriteIniInteger(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, long value) {
  // A name without a folder would go to the Windows folder.
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  if (!WritePrivateProfileStringW(win32::Wide(Cp1252ToUtf8(section)).c_str(),
                                  win32::Wide(Cp1252ToUtf8(key)).c_str(),
                                  std::to_wstring(value).c_str(), absolute.c_str())) {
    const DWORD error = GetLastError();
    throw FileError(
        "No se pudo escribir " + PathText(absolute) + " (" + win32::SystemMessage(error) + ")",
        ErrorPlace{PathText(absolute), {}, -1, {}});
  }
}

}  // namespace trasvelo::platform
