#include "core/copias/CopiasSeguridad.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/Catalogo.h"
#include "core/importacion/CambiosCodigos.h"
#include "platform/AtomicFile.h"
#include "platform/DbfFormat.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

using platform::FileError;

constexpr const char* kExtensiones[] = {".DBF", ".MDX", ".DBT"};

// Every working-table file name, upper-cased, with the table it belongs to.
const std::map<std::string, std::string>& NombresDeTablas() {
  static const std::map<std::string, std::string> nombres = [] {
    std::map<std::string, std::string> m;
    for (const catalogo::Tabla* tabla : catalogo::kTablas) {
      for (const char* extension : kExtensiones)
        m.emplace(std::string(tabla->nombre) + extension, std::string(tabla->nombre));
    }
    // Removed by the import, never created.
    m.emplace(std::string(catalogo::kJornadas) + ".DBF", std::string(catalogo::kJornadas));
    // The codes the last import changed describe the tables it wrote: the
    // file goes with the teachers' table, which every import writes, so a
    // restored copy brings back its own list, or removes one it did not have.
    m.emplace(platform::UpperAscii(kArchivoCambios), std::string(catalogo::kProft.nombre));
    return m;
  }();
  return nombres;
}

// The table that a file name belongs to, or nothing.
std::optional<std::string> TablaDe(const fs::path& archivo) {
  const auto& nombres = NombresDeTablas();
  auto it = nombres.find(platform::UpperAscii(archivo.filename().string()));
  if (it == nombres.end())
    return std::nullopt;
  return it->second;
}

[[noreturn]] void FallaCopia(const fs::path& carpeta, const std::string& que) {
  throw FileError("No se pudo hacer la copia de seguridad de las tablas de trabajo en " +
                      carpeta.string() + " (" + que + "); no se ha importado nada.",
                  platform::ErrorPlace{carpeta.string(), {}, -1, {}});
}

// Where a copy stands among the others: copies named by local time alone
// (AAAAMMDD-HHMMSS, then -2, -3...) were made before any numbered one and go
// by their names; numbered ones (NNNNNN-AAAAMMDD-HHMMSSZ, the time in UTC)
// go by their number, which only grows, whatever the clock said.
using ClaveCopia = std::tuple<int, unsigned long long, std::string, unsigned long>;

bool Digitos(const std::string& texto, size_t desde, size_t cuantos) {
  return cuantos > 0 && texto.size() >= desde + cuantos &&
         std::all_of(texto.begin() + desde, texto.begin() + desde + cuantos,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The time part of a copy's name: AAAAMMDD-HHMMSS.
bool EsHora(const std::string& texto, size_t desde) {
  return Digitos(texto, desde, 8) && texto.size() >= desde + 15 && texto[desde + 8] == '-' &&
         Digitos(texto, desde + 9, 6);
}

// A copy folder's key; nothing for any other name.
std::optional<ClaveCopia> ClaveDeCopia(const std::string& nombre) {
  const size_t guion = nombre.find('-');
  if (guion != std::string::npos && guion >= 1 && guion <= 18 && Digitos(nombre, 0, guion) &&
      EsHora(nombre, guion + 1) && nombre.size() == guion + 17 && nombre.back() == 'Z') {
    return ClaveCopia{1, std::stoull(nombre.substr(0, guion)), {}, 0};
  }
  if (!EsHora(nombre, 0))
    return std::nullopt;
  if (nombre.size() == 15)
    return ClaveCopia{0, 0, nombre, 1};
  if (nombre[15] != '-' || nombre.size() > 15 + 1 + 9 || !Digitos(nombre, 16, nombre.size() - 16))
    return std::nullopt;
  return ClaveCopia{0, 0, nombre.substr(0, 15), std::stoul(nombre.substr(16))};
}

// A folder that a copy was built in: ".<name of a copy>.parcial".
bool EsCarpetaParcial(const std::string& nombre) {
  const std::string fin = ".parcial";
  return nombre.size() > 1 + fin.size() && nombre[0] == '.' && nombre.ends_with(fin) &&
         ClaveDeCopia(nombre.substr(1, nombre.size() - 1 - fin.size()));
}

// A file a table was being written to when its run ended: ".<file>.XXXXXX"
// (a table replaced whole) or ".<file>.restaurando" (a copy being put back).
bool EsTemporalDeTabla(const std::string& nombre) {
  if (nombre.size() < 2 || nombre[0] != '.')
    return false;
  const size_t punto = nombre.rfind('.');
  if (punto == 0)
    return false;
  const std::string archivo = platform::UpperAscii(nombre.substr(1, punto - 1));
  const std::string sufijo = nombre.substr(punto + 1);
  const bool deTabla =
      (archivo.size() > 4 &&
       (archivo.ends_with(".DBF") || archivo.ends_with(".MDX") || archivo.ends_with(".DBT"))) ||
      archivo == platform::UpperAscii(kArchivoCambios);
  const bool temporal =
      sufijo == "restaurando" ||
      (sufijo.size() == 6 && std::all_of(sufijo.begin(), sufijo.end(), [](char c) {
         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
       }));
  return deTabla && temporal;
}

// What earlier runs that ended half-way left in the working directory: table
// files being written and the probe of the folder check.
// Only called while the directory is reserved: no run of ours is writing.
void LimpiarRestos(const fs::path& trabajo) {
  std::error_code ec;
  for (const platform::Entry& entrada : platform::ListFolder(trabajo, ec)) {
    const bool sonda = entrada.name.starts_with(platform::kProbePrefix) &&
                       entrada.name.size() == std::string_view(platform::kProbePrefix).size() + 6;
    if (entrada.regular && (EsTemporalDeTabla(entrada.name) || sonda))
      fs::remove(trabajo / entrada.name, ec);
  }
}

// Copies beyond the last ten go, oldest first; never `nueva`.
void PodarCopias(const fs::path& raiz, const fs::path& nueva) {
  const std::vector<fs::path> copias = ListarCopias(raiz);
  if (copias.size() <= kCopiasGuardadas)
    return;
  for (size_t i = 0; i + kCopiasGuardadas < copias.size(); ++i) {
    if (copias[i] == nueva)
      continue;
    std::error_code ec;
    fs::remove_all(copias[i], ec);  // a copy that cannot go stays; the new one is made
  }
}

// The working files of one table, in every spelling present.
std::vector<fs::path> ArchivosDeTabla(const fs::path& trabajo, const std::string& tabla) {
  std::vector<fs::path> archivos;
  for (const fs::path& archivo : ArchivosQueReemplaza(trabajo)) {
    if (TablaDe(archivo) == tabla)
      archivos.push_back(archivo);
  }
  return archivos;
}

}  // namespace

fs::path CarpetaCopiasDelUsuario() {
  const fs::path datos = platform::UserDataFolder();
  return datos.empty() ? datos : datos / "copias";
}

std::vector<fs::path> EntradasQueReemplaza(const fs::path& trabajo) {
  std::vector<fs::path> entradas;
  std::error_code ec;
  for (fs::directory_iterator it(trabajo, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (TablaDe(it->path()))
      entradas.push_back(it->path());
  }
  std::sort(entradas.begin(), entradas.end());
  return entradas;
}

std::vector<fs::path> ArchivosQueReemplaza(const fs::path& trabajo) {
  std::vector<fs::path> archivos;
  for (const fs::path& entrada : EntradasQueReemplaza(trabajo)) {
    std::error_code ec;
    if (fs::is_regular_file(entrada, ec))
      archivos.push_back(entrada);
  }
  return archivos;
}

platform::FolderLock ReservarTrabajo(const fs::path& trabajo) {
  platform::FolderLock reserva = platform::FolderLock::TryTake(trabajo / kArchivoReserva);
  if (!reserva.Taken()) {
    throw platform::FileError(
        "Ya hay otra importación, exportación o restauración en curso en " + trabajo.string() +
            ". Espere a que termine y vuelva a intentarlo; no se ha leído ni cambiado nada.",
        platform::ErrorPlace{(trabajo / kArchivoReserva).string(), {}, -1, {}});
  }
  LimpiarRestos(trabajo);
  return reserva;
}

std::optional<fs::path> CopiarTablas(const fs::path& raiz, const fs::path& trabajo,
                                     std::chrono::system_clock::time_point ahora) {
  const std::vector<fs::path> archivos = ArchivosQueReemplaza(trabajo);
  if (archivos.empty())
    return std::nullopt;

  if (!raiz.is_absolute()) {
    // Neither XDG_DATA_HOME nor HOME tells where the user's data go: a copy
    // under the current folder would be lost where nobody looks for it.
    throw FileError(
        "No se pudo hacer la copia de seguridad de las tablas de trabajo: ni XDG_DATA_HOME ni "
        "HOME indican la carpeta de datos del usuario; no se ha importado nada.",
        platform::ErrorPlace{raiz.string(), {}, -1, {}});
  }
  std::error_code ec;
  fs::create_directories(raiz, ec);
  if (ec || !fs::is_directory(raiz)) {
    FallaCopia(raiz, "no se puede crear la carpeta: " +
                         (ec ? ec.message() : std::string("ya existe y no es una carpeta")));
  }

  // One copy at a time under the root, whichever working directory it comes
  // from: each run numbers its copy after the others, and the folders that
  // runs ended half-way left behind can go.
  const platform::FolderLock turno =
      platform::FolderLock::Take(raiz.parent_path() / (raiz.filename().string() + ".bloqueo"));
  unsigned long long numero = 0;
  for (const platform::Entry& entrada : platform::ListFolder(raiz, ec)) {
    if (entrada.folder && EsCarpetaParcial(entrada.name)) {
      fs::remove_all(raiz / entrada.name, ec);
    } else if (auto clave = ClaveDeCopia(entrada.name)) {
      numero = std::max(numero, std::get<1>(*clave));
    }
  }

  const std::string hora = platform::UtcStamp(ahora);
  for (++numero;; ++numero) {
    std::string orden = std::to_string(numero);
    orden.insert(0, orden.size() < 6 ? 6 - orden.size() : 0, '0');
    const std::string nombre = orden + "-" + hora + "Z";
    const fs::path carpeta = raiz / nombre;
    const fs::path parcial = raiz / ("." + nombre + ".parcial");
    fs::remove_all(parcial, ec);
    if (!fs::create_directory(parcial, ec))
      FallaCopia(carpeta, "no se puede crear la carpeta: " + ec.message());

    for (const fs::path& archivo : archivos) {
      if (auto fallo = platform::CopyFileSynced(archivo, parcial / archivo.filename(),
                                                /*followLinks=*/true)) {
        fs::remove_all(parcial, ec);
        FallaCopia(carpeta, *fallo);
      }
    }
    if (auto fallo = platform::SyncFolder(parcial)) {
      fs::remove_all(parcial, ec);
      FallaCopia(carpeta, "no se puede guardar la carpeta en el disco: " + *fallo);
    }
    if (const std::error_code err = platform::RenameNoReplace(parcial, carpeta)) {
      fs::remove_all(parcial, ec);
      if (err == std::errc::file_exists)
        continue;  // a folder of that name made by hand: the next number
      FallaCopia(carpeta, "no se puede dar nombre a la carpeta: " + err.message());
    }
    if (auto fallo = platform::SyncFolder(raiz))
      FallaCopia(carpeta, "no se puede guardar la carpeta en el disco: " + *fallo);
    PodarCopias(raiz, carpeta);
    return carpeta;
  }
}

std::vector<fs::path> ListarCopias(const fs::path& raiz) {
  std::vector<std::pair<ClaveCopia, fs::path>> copias;
  std::error_code ec;
  for (const platform::Entry& entrada : platform::ListFolder(raiz, ec)) {
    if (!entrada.folder)
      continue;
    if (auto clave = ClaveDeCopia(entrada.name))
      copias.emplace_back(*clave, raiz / entrada.name);
  }
  std::sort(copias.begin(), copias.end());
  std::vector<fs::path> carpetas;
  for (auto& copia : copias)
    carpetas.push_back(std::move(copia.second));
  return carpetas;
}

std::vector<std::string> RestaurarCopia(const fs::path& carpeta, const fs::path& trabajo) {
  const platform::FolderLock reserva = ReservarTrabajo(trabajo);

  // The copy's files, and the tables they restore. Every one is checked
  // before anything is touched: a regular file (a link would bring in
  // whatever it points to), and a table whose header agrees with its size.
  std::vector<fs::path> copiados;
  std::set<std::string> tablas;
  std::error_code ec;
  const std::vector<platform::Entry> entradas = platform::ListFolder(carpeta, ec);
  if (ec) {
    throw FileError("No se puede leer la copia " + carpeta.string() + " (" + ec.message() + ")",
                    platform::ErrorPlace{carpeta.string(), {}, -1, {}});
  }
  for (const platform::Entry& entrada : entradas) {
    const auto tabla = TablaDe(entrada.name);
    if (!tabla)
      continue;
    const fs::path archivo = carpeta / entrada.name;
    auto rechazar = [&](const std::string& motivo) {
      throw FileError("La copia " + carpeta.string() + " no se puede restaurar: " + entrada.name +
                          " " + motivo + ". No se ha restaurado nada.",
                      platform::ErrorPlace{archivo.string(), *tabla, -1, {}});
    };
    if (!entrada.regular)
      rechazar(entrada.notRegular);
    if (platform::UpperAscii(entrada.name).ends_with(".DBF")) {
      try {
        platform::dbf::ParseHeader(platform::ReadWholeFile(archivo));
      } catch (const platform::dbf::FormatError& e) {
        rechazar(std::string("está dañada: ") + e.what());
      } catch (const platform::Error& e) {
        rechazar(std::string("no se puede leer: ") + e.what());
      }
    }
    copiados.push_back(archivo);
    tablas.insert(*tabla);
  }
  if (copiados.empty()) {
    throw FileError("La carpeta " + carpeta.string() +
                        " no contiene ninguna copia de las tablas de trabajo; no se ha "
                        "restaurado nada.",
                    platform::ErrorPlace{carpeta.string(), {}, -1, {}});
  }

  // Every working file of those tables, held for exclusive use until the
  // copy is back: nobody else may be reading a table while it is replaced.
  std::vector<fs::path> presentes;
  std::vector<platform::HeldFile> bloqueos;
  for (const std::string& tabla : tablas) {
    for (const fs::path& archivo : ArchivosDeTabla(trabajo, tabla)) {
      presentes.push_back(archivo);
      platform::HeldFile retenido = platform::HeldFile::Hold(archivo);
      if (!retenido.Failure().empty()) {
        throw FileError("No se puede abrir " + archivo.string() + " (" + retenido.Failure() +
                            "); no se ha restaurado nada.",
                        platform::ErrorPlace{archivo.string(), tabla, -1, {}});
      }
      if (!retenido.Held()) {
        throw platform::TableError("La tabla " + tabla + " (" + archivo.string() +
                                       ") está en uso por otro programa; ciérrelo y vuelva a "
                                       "intentarlo. No se ha restaurado nada.",
                                   platform::ErrorPlace{archivo.string(), tabla, -1, {}});
      }
      bloqueos.push_back(std::move(retenido));
    }
  }

  // All new files first, under temporary names, each with the permission
  // bits it had in the copy: a failure here changes no working file.
  std::vector<std::pair<fs::path, fs::path>> nuevos;  // temporary -> final
  auto deshacer = [&] {
    for (const auto& [temporal, final] : nuevos)
      fs::remove(temporal, ec);
  };
  for (const fs::path& copiado : copiados) {
    const fs::path temporal = trabajo / ("." + copiado.filename().string() + ".restaurando");
    fs::remove(temporal, ec);
    nuevos.emplace_back(temporal, trabajo / copiado.filename());
    if (auto fallo = platform::CopyFileSynced(copiado, temporal, /*followLinks=*/false)) {
      deshacer();
      throw FileError("No se pudo restaurar la copia " + carpeta.string() + " en " +
                          trabajo.string() + " (" + *fallo + "); no se ha cambiado nada.",
                      platform::ErrorPlace{trabajo.string(), {}, -1, {}});
    }
  }

  // Then into place; afterwards the working files of those tables that the
  // copy does not hold (another spelling, an index the copy has not) go.
  std::vector<std::string> restaurados;
  for (platform::HeldFile& bloqueo : bloqueos)
    bloqueo.BeforeReplace();
  for (const auto& [temporal, final] : nuevos) {
    fs::rename(temporal, final, ec);
    if (ec) {
      deshacer();
      throw FileError("No se pudo restaurar " + final.string() + " (" + ec.message() +
                          "); la restauración ha quedado a medias: repítala.",
                      platform::ErrorPlace{final.string(), {}, -1, {}});
    }
    restaurados.push_back(final.filename().string());
  }
  const std::set<std::string> finales(restaurados.begin(), restaurados.end());
  for (const fs::path& presente : presentes) {
    if (!finales.contains(presente.filename().string()))
      fs::remove(presente, ec);
  }
  platform::SyncFolder(trabajo);
  return restaurados;
}

}  // namespace trasvelo::core
