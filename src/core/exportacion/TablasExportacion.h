#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "core/Catalogo.h"
#include "platform/Table.h"

// The tables an export reads all through: the solved timetable and every
// working table the catalogue keeps for the export's exclusive use, each
// kept from other programs from the moment it is opened until the export
// lets go of it.
namespace trasvelo::core {

class TablasExportacion {
 public:
  // Opens them in `trabajo`, the solved timetable first, then the working
  // tables in catalogue order; the first that cannot be opened stops it
  // with its error, and those already opened are closed again.
  explicit TablasExportacion(const std::filesystem::path& trabajo);
  ~TablasExportacion();
  TablasExportacion(const TablasExportacion&) = delete;
  TablasExportacion& operator=(const TablasExportacion&) = delete;

  platform::Table& Soluc() { return soluc_; }
  // The table of that catalogue entry; one the export does not keep is a
  // logic error.
  platform::Table& De(const catalogo::Tabla& tabla);

  // Closes every table; never throws.
  void Cerrar() noexcept;

 private:
  platform::Table soluc_;
  std::vector<std::pair<const catalogo::Tabla*, platform::Table>> tablas_;
};

}  // namespace trasvelo::core
