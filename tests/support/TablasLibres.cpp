/*
 * Checks that a run released its tables by opening each one that exists for exclusive use. The
 * list covers every catalogue working table, the solved timetable and the level table.
 */
#include "support/TablasLibres.h"

#include <string>
#include <vector>

#include "core/Catalogo.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"

namespace trasvelo::test {

bool TablasLibres(const std::filesystem::path& trabajo, const std::filesystem::path& programa) {
  namespace catalogo = core::catalogo;
  std::vector<std::pair<std::filesystem::path, std::string>> tablas;
  for (const catalogo::Tabla* tabla : catalogo::kTablas)
    tablas.emplace_back(trabajo, tabla->Archivo());
  tablas.emplace_back(trabajo, std::string(catalogo::kSoluc) + ".DBF");
  tablas.emplace_back(programa, std::string(catalogo::kArchivoNiveles));
  for (const auto& [dir, archivo] : tablas) {
    // A table that is absent is held by no one, so it counts as free.
    if (!platform::FindIgnoreCase(dir, archivo))
      continue;
    platform::Table tabla(dir, archivo);
    try {
      tabla.Open(platform::OpenMode::Exclusive);
    } catch (const platform::TableError&) {
      // The first table still held ends the check.
      return false;
    }
  }
  return true;
}

}  // namespace trasvelo::test
