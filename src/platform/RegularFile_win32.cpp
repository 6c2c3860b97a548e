#include <system_error>

#include "platform/RegularFile.h"

namespace trasvelo::platform {

std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return std::nullopt;
    case std::filesystem::file_type::not_found:
      return std::string("no existe");
    case std::filesystem::file_type::directory:
      return std::string("es una carpeta");
    case std::filesystem::file_type::none:
      return "no se puede consultar (" + ec.message() + ")";
    default:
      return std::string("no es un archivo normal");
  }
}

}  // namespace trasvelo::platform
