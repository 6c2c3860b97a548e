/*
 * Windows checks on what a path names: device names are caught before any file system query,
 * std::filesystem::status classifies the rest, and NotWritableFolder proves a folder writable by
 * creating a probe that the system deletes when its handle closes.
 */
#include <system_error>

#include "platform/RegularFile.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  // The device test comes first, so status is never asked about a name win32::IsDeviceName
  // reports.
  if (win32::IsDeviceName(path))
    return std::string("es un dispositivo");
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return std::nullopt;
    case std::filesystem::file_type::not_found:
      return std::string("no existe");
    case std::filesystem::file_type::directory:
      return std::string("es una carpeta");
    // file_type::none is what status reports when the query itself failed, so ec holds the reason.
    case std::filesystem::file_type::none:
      return "no se puede consultar (" + ec.message() + ")";
    default:
      return std::string("no es un archivo normal");
  }
}

std::optional<std::string> NotWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(folder, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return "no existe (" + ec.message() + ")";
  if (status.type() != std::filesystem::file_type::directory)
    return std::string("no es una carpeta");
  // The probe's name has the form that the next run removes, should a power
  // cut leave it behind.
  HANDLE h = INVALID_HANDLE_VALUE;
  // Only ERROR_FILE_EXISTS retries with a fresh suffix, up to 100 times; FILE_FLAG_DELETE_ON_CLOSE
  // removes the probe at CloseHandle with no separate delete.
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    const std::filesystem::path probe =
        folder / (std::filesystem::path(kProbePrefix).wstring() + win32::UniqueSuffix());
    h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (h == INVALID_HANDLE_VALUE)
    return "no admite archivos nuevos (" + win32::SystemMessage(GetLastError()) + ")";
  CloseHandle(h);
  return std::nullopt;
}

}  // namespace trasvelo::platform
