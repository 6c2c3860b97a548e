#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

namespace trasvelo::platform {

// The byte-preserving editor over the whole file, replaced atomically.
void WriteIniInteger(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, long value) {
  std::error_code ec;
  std::string content;
  if (std::filesystem::exists(file, ec)) {
    content = ReadWholeFile(file);
  }
  WriteFileAtomically(file, SetIniValue(content, section, key, std::to_string(value)));
}

}  // namespace trasvelo::platform
