/*
 * Runs the checks an import makes before it drops any table. The working folder must take new
 * files, the level table in the program folder must open and give up every record's fields, and
 * each working file the import replaces must be replaceable. The first check that fails throws a
 * FileError that names the path and ends in "no se ha importado nada".
 */
#include "core/importacion/Comprobaciones.h"

#include <string>

#include "core/Catalogo.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/importacion/PasosComunes.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace trasvelo::core {
namespace {

[[noreturn]] void Rechazar(const std::filesystem::path& donde, const std::string& que) {
  throw platform::FileError(que + "; no se ha importado nada.",
                            platform::ErrorPlace{donde.string(), {}, -1, {}});
}

// The level table as the courses step reads it: every record, the fields
// it looks at.
void LeerNiveles(const std::filesystem::path& programa) {
  platform::Table niveles(programa, std::string(catalogo::kArchivoNiveles));
  niveles.Open(platform::OpenMode::Shared);
  for (niveles.First(); !niveles.Eof(); niveles.Next()) {
    // Every record and field the courses step uses is read here, so whatever reading them would
    // raise is raised now, before any drop.
    for (const char* campo : {"X_OFERTAMATRIG", "NIVEL_ABREV", "ESTUDIO"})
      niveles.AsString(campo);
  }
}

}  // namespace

void ComprobarAntesDeImportar(EstadoPrograma& estado) {
  const std::filesystem::path& trabajo = estado.directorios.trabajo;
  if (auto motivo = platform::NotWritableFolder(trabajo)) {
    Rechazar(trabajo, "El directorio de trabajo " + trabajo.string() + " " + *motivo);
  }
  LeerNiveles(estado.directorios.programa);
  // The folder is checked before the files it holds, and the levels are read before any replaced
  // file is checked.
  for (const std::filesystem::path& archivo : EntradasQueReemplaza(trabajo)) {
    if (auto motivo = platform::NotReplaceable(archivo)) {
      Rechazar(archivo, "La importación ha de reemplazar " + archivo.string() + ", que " + *motivo);
    }
  }
}

}  // namespace trasvelo::core
