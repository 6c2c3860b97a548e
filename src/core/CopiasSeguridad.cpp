/*
 * Copies the working tables into a new folder named after the time before an import, lists and
 * prunes those folders, and puts a chosen one back. A file belongs to a table by its upper-cased
 * name, so every spelling of ASIGT.DBF, .MDX or .DBT counts. A copy is built in a hidden folder,
 * synced and then renamed, so the copy's name appears only after every file is written; only the
 * newest kCopiasGuardadas stay. A restore locks the working files of the tables it brings back,
 * writes all files under temporary names, then renames them in and removes that table's files the
 * copy does not hold.
 */
#include "core/CopiasSeguridad.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

using platform::FileError;

// The tables that the import's steps drop or create.
constexpr const char* kTablas[] = {"ASIGNOMT",    "ASIGNOMT2", "PROFT", "AULAT",
                                   "CURSOST",     "GRUPOST",   "ASIGT", "DIASHORAST",
                                   "DIASHORAST2", "PERIODOS"};
// The dBASE data, index and memo files of each table are treated alike.
constexpr const char* kExtensiones[] = {".DBF", ".MDX", ".DBT"};

// Every working-table file name, upper-cased, with the table it belongs to.
const std::map<std::string, std::string>& NombresDeTablas() {
  // Built once on first use; the keys are upper case so that TablaDe matches any spelling once it
  // has upper-cased the name.
  static const std::map<std::string, std::string> nombres = [] {
    std::map<std::string, std::string> m;
    for (const char* tabla : kTablas) {
      for (const char* extension : kExtensiones)
        m.emplace(std::string(tabla) + extension, tabla);
    }
    // Only JORNADAS's .DBF is mapped, so an index or memo file beside it is neither copied nor
    // restored.
    m.emplace("JORNADAS.DBF", "JORNADAS");  // removed by the import, never created
    return m;
  }();
  return nombres;
}

// The table that a file name belongs to, or nothing.
std::optional<std::string> TablaDe(const fs::path& archivo) {
  const auto& nombres = NombresDeTablas();
  // Only the file name counts, upper-cased, so asigt.dbf and ASIGT.DBF both give ASIGT.
  auto it = nombres.find(platform::UpperAscii(archivo.filename().string()));
  if (it == nombres.end())
    return std::nullopt;
  return it->second;
}

std::string Causa(int err) {
  return std::strerror(err);
}

// Every copy failure is thrown before the import starts, hence the message; the error place holds
// only the folder.
[[noreturn]] void FallaCopia(const fs::path& carpeta, const std::string& que, int err) {
  throw FileError("No se pudo hacer la copia de seguridad de las tablas de trabajo en " +
                      carpeta.string() + " (" + que + ": " + Causa(err) +
                      "); no se ha importado nada.",
                  platform::ErrorPlace{carpeta.string(), {}, -1, {}});
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  // Moving leaves the source at -1, so only one object closes the descriptor; this is what lets
  // the restore keep its locked files in a vector.
  Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return fd_; }
  // Closes now; the error of close(), or 0.
  int Cerrar() {
    const int fd = std::exchange(fd_, -1);
    // errno is read only when close fails; a second call, or a call on an empty descriptor,
    // returns 0.
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

// Copies `origen` into the new file `destino` (which must not exist) and
// syncs it. 0, or the errno of the failing call; `que` then says which.
int CopiarArchivo(const fs::path& origen, const fs::path& destino, std::string& que) {
  Descriptor entrada(::open(origen.c_str(), O_RDONLY | O_CLOEXEC));
  if (entrada.get() < 0) {
    que = "no se puede leer " + origen.string();
    return errno;
  }
  // O_EXCL makes this fail when destino exists, so a leftover file is never overwritten or
  // appended to; the callers remove stale names first.
  Descriptor salida(::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (salida.get() < 0) {
    que = "no se puede crear " + destino.string();
    return errno;
  }
  // Set before the loop so that a failing write or fsync names the destination; a failed read
  // replaces it with the source.
  que = "no se puede escribir " + destino.string();
  char bloque[1 << 16];
  for (;;) {
    ssize_t leidos = ::read(entrada.get(), bloque, sizeof bloque);
    if (leidos < 0) {
      if (errno == EINTR)
        continue;
      que = "no se puede leer " + origen.string();
      return errno;
    }
    if (leidos == 0)
      break;
    const char* p = bloque;
    size_t quedan = static_cast<size_t>(leidos);
    // write may take fewer bytes than asked, and the rest is sent from where it stopped, e.g.
    // 65536 bytes written as 40000 and then 25536.
    while (quedan > 0) {
      ssize_t n = ::write(salida.get(), p, quedan);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return errno;
      }
      p += n;
      quedan -= static_cast<size_t>(n);
    }
  }
  // The data are synced before the close, and the close's own error is still returned through
  // Cerrar.
  if (::fsync(salida.get()) != 0)
    return errno;
  return salida.Cerrar();
}

int SincronizarCarpeta(const fs::path& carpeta) {
  // Syncing the directory itself makes the created or renamed entries last, not only the files'
  // contents.
  Descriptor fd(::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0)
    return errno;
  return ::fsync(fd.get()) != 0 ? errno : 0;
}

std::string NombreDeHora(std::chrono::system_clock::time_point ahora) {
  const std::time_t t = std::chrono::system_clock::to_time_t(ahora);
  std::tm local{};
  localtime_r(&t, &local);
  char texto[32];
  // A 15-character local time that sorts in time order as plain text; ClaveDeCopia depends on that
  // length.
  const size_t n = std::strftime(texto, sizeof texto, "%Y%m%d-%H%M%S", &local);
  return std::string(texto, n);
}

// A copy folder's name split into its time and its number (1 without one);
// nothing for any other name.
std::optional<std::pair<std::string, unsigned long>> ClaveDeCopia(const std::string& nombre) {
  auto digitos = [&](size_t desde, size_t cuantos) {
    return nombre.size() >= desde + cuantos &&
           std::all_of(nombre.begin() + desde, nombre.begin() + desde + cuantos,
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  // Eight digits, a dash and six digits make the time; any other name, the hidden .parcial folders
  // among them, is not a copy.
  if (!digitos(0, 8) || nombre.size() < 15 || nombre[8] != '-' || !digitos(9, 6))
    return std::nullopt;
  if (nombre.size() == 15)
    return std::pair{nombre, 1UL};
  // The optional suffix is a dash and one to nine digits, so stoul always fits; a bare trailing
  // dash or any other character is rejected.
  if (nombre[15] != '-' || nombre.size() > 15 + 1 + 9 || !digitos(16, nombre.size() - 16) ||
      nombre.size() == 16)
    return std::nullopt;
  // The number is compared as a number, so a -10 folder sorts after -9, where text order would put
  // it before -2.
  return std::pair{nombre.substr(0, 15), std::stoul(nombre.substr(16))};
}

void PodarCopias(const fs::path& raiz) {
  const std::vector<fs::path> copias = ListarCopias(raiz);
  // ListarCopias gives the oldest first, so the entries before the last kCopiasGuardadas go; with
  // two more than the limit, indices 0 and 1 are removed.
  if (copias.size() <= kCopiasGuardadas)
    return;
  for (size_t i = 0; i + kCopiasGuardadas < copias.size(); ++i) {
    std::error_code ec;
    fs::remove_all(copias[i], ec);  // a copy that cannot go stays; the new one is made
  }
}

// The working files of one table, in every spelling present.
std::vector<fs::path> ArchivosDeTabla(const fs::path& trabajo, const std::string& tabla) {
  std::vector<fs::path> archivos;
  for (const fs::path& archivo : ArchivosQueReemplaza(trabajo)) {
    // Matching the table rather than the name gathers every spelling and extension of it.
    if (TablaDe(archivo) == tabla)
      archivos.push_back(archivo);
  }
  return archivos;
}

}  // namespace

fs::path CarpetaCopiasDelUsuario() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and HOME is tried next.
  if (xdg != nullptr && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "trasvelo" / "copias";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
    return fs::path(home) / ".local" / "share" / "trasvelo" / "copias";
  // The empty path is not absolute, so CopiarTablas refuses to copy into it.
  return {};
}

std::vector<fs::path> ArchivosQueReemplaza(const fs::path& trabajo) {
  std::vector<fs::path> archivos;
  std::error_code ec;
  // A listing error ends the loop quietly with what was found; a missing folder gives an empty
  // list.
  for (fs::directory_iterator it(trabajo, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && TablaDe(it->path()))
      archivos.push_back(it->path());
  }
  std::sort(archivos.begin(), archivos.end());
  return archivos;
}

std::optional<fs::path> CopiarTablas(const fs::path& raiz, const fs::path& trabajo,
                                     std::chrono::system_clock::time_point ahora) {
  const std::vector<fs::path> archivos = ArchivosQueReemplaza(trabajo);
  // With no working files there is nothing to keep, and no folder is made.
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
  // create_directories also succeeds when the folder exists; the is_directory check catches a file
  // of that name, reported as ENOTDIR.
  fs::create_directories(raiz, ec);
  if (ec || !fs::is_directory(raiz))
    FallaCopia(raiz, "no se puede crear la carpeta", ec ? ec.value() : ENOTDIR);

  const std::string hora = NombreDeHora(ahora);
  // The first try is the bare time, then -2, -3 and so on; two imports in the same second give
  // TIME and TIME-2.
  for (unsigned long numero = 1;; ++numero) {
    const std::string nombre = numero == 1 ? hora : hora + "-" + std::to_string(numero);
    const fs::path carpeta = raiz / nombre;
    // symlink_status makes a dangling link of that name count as taken too.
    if (fs::exists(fs::symlink_status(carpeta, ec)))
      continue;
    // The hidden dot name is one ClaveDeCopia rejects, so a half-written copy is never listed; a
    // leftover from an earlier failure is removed first.
    const fs::path parcial = raiz / ("." + nombre + ".parcial");
    fs::remove_all(parcial, ec);
    if (::mkdir(parcial.c_str(), 0755) != 0)
      FallaCopia(carpeta, "no se puede crear la carpeta", errno);

    for (const fs::path& archivo : archivos) {
      std::string que;
      if (int err = CopiarArchivo(archivo, parcial / archivo.filename(), que); err != 0) {
        fs::remove_all(parcial, ec);
        FallaCopia(carpeta, que, err);
      }
    }
    if (int err = SincronizarCarpeta(parcial); err != 0) {
      fs::remove_all(parcial, ec);
      FallaCopia(carpeta, "no se puede guardar la carpeta en el disco", err);
    }
    // RENAME_NOREPLACE fails with EEXIST rather than replace a folder that appeared after the
    // exists check.
    if (::renameat2(AT_FDCWD, parcial.c_str(), AT_FDCWD, carpeta.c_str(), RENAME_NOREPLACE) != 0) {
      const int err = errno;
      if (err == EEXIST)
        continue;  // taken meanwhile: the next number
      fs::remove_all(parcial, ec);
      FallaCopia(carpeta, "no se puede dar nombre a la carpeta", err);
    }
    // The root is synced so that the rename itself reaches the disk.
    if (int err = SincronizarCarpeta(raiz); err != 0)
      FallaCopia(carpeta, "no se puede guardar la carpeta en el disco", err);
    // Pruning runs after the new copy is in place, so the new copy counts among the kept ones and
    // a failed removal never costs it.
    PodarCopias(raiz);
    return carpeta;
  }
}

std::vector<fs::path> ListarCopias(const fs::path& raiz) {
  std::vector<std::pair<std::pair<std::string, unsigned long>, fs::path>> copias;
  std::error_code ec;
  for (fs::directory_iterator it(raiz, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_directory(ec2))
      continue;
    if (auto clave = ClaveDeCopia(it->path().filename().string()))
      copias.emplace_back(*clave, it->path());
  }
  // Pairs sort by time text, then number, then path: oldest first.
  std::sort(copias.begin(), copias.end());
  std::vector<fs::path> carpetas;
  for (auto& copia : copias)
    carpetas.push_back(std::move(copia.second));
  return carpetas;
}

std::vector<std::string> RestaurarCopia(const fs::path& carpeta, const fs::path& trabajo) {
  // The copy's files, and the tables they restore.
  std::vector<fs::path> copiados;
  std::set<std::string> tablas;
  std::error_code ec;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2))
      continue;
    if (auto tabla = TablaDe(it->path())) {
      copiados.push_back(it->path());
      tablas.insert(*tabla);
    }
  }
  // A listing error aborts here, since a partial list would restore only part of the copy.
  if (ec) {
    throw FileError("No se puede leer la copia " + carpeta.string() + " (" + ec.message() + ")",
                    platform::ErrorPlace{carpeta.string(), {}, -1, {}});
  }
  if (copiados.empty()) {
    throw FileError("La carpeta " + carpeta.string() +
                        " no contiene ninguna copia de las tablas de trabajo; no se ha "
                        "restaurado nada.",
                    platform::ErrorPlace{carpeta.string(), {}, -1, {}});
  }
  std::sort(copiados.begin(), copiados.end());

  // Every working file of those tables, held for exclusive use until the
  // copy is back: nobody else may be reading a table while it is replaced.
  std::vector<fs::path> presentes;
  std::vector<Descriptor> bloqueos;
  // Locks cover every working file of each table now present, not only the files the copy holds.
  for (const std::string& tabla : tablas) {
    for (const fs::path& archivo : ArchivosDeTabla(trabajo, tabla)) {
      presentes.push_back(archivo);
      Descriptor fd(::open(archivo.c_str(), O_RDWR | O_CLOEXEC));
      if (fd.get() < 0) {
        throw FileError("No se puede abrir " + archivo.string() + " (" + Causa(errno) +
                            "); no se ha restaurado nada.",
                        platform::ErrorPlace{archivo.string(), tabla, -1, {}});
      }
      // Any result but 1 counts as in use; the descriptors in bloqueos hold the locks until the
      // function returns.
      if (platform::lock::TryLock(fd.get(), platform::lock::Kind::Exclusive) != 1) {
        throw platform::TableError("La tabla " + tabla + " (" + archivo.string() +
                                       ") está en uso por otro programa; ciérrelo y vuelva a "
                                       "intentarlo. No se ha restaurado nada.",
                                   platform::ErrorPlace{archivo.string(), tabla, -1, {}});
      }
      bloqueos.push_back(std::move(fd));
    }
  }

  // All new files first, under temporary names: a failure here changes no
  // working file.
  std::vector<std::pair<fs::path, fs::path>> nuevos;  // temporary -> final
  // After some renames, those temporaries no longer exist, and removing them only sets ec.
  auto deshacer = [&] {
    for (const auto& [temporal, final] : nuevos)
      fs::remove(temporal, ec);
  };
  for (const fs::path& copiado : copiados) {
    const fs::path temporal = trabajo / ("." + copiado.filename().string() + ".restaurando");
    // A stale temporary from an earlier run is removed because CopiarArchivo will not create over
    // an existing file.
    fs::remove(temporal, ec);
    nuevos.emplace_back(temporal, trabajo / copiado.filename());
    std::string que;
    if (int err = CopiarArchivo(copiado, temporal, que); err != 0) {
      deshacer();
      throw FileError("No se pudo restaurar la copia " + carpeta.string() + " en " +
                          trabajo.string() + " (" + que + ": " + Causa(err) +
                          "); no se ha cambiado nada.",
                      platform::ErrorPlace{trabajo.string(), {}, -1, {}});
    }
  }

  // Then into place; afterwards the working files of those tables that the
  // copy does not hold (another spelling, an index the copy has not) go.
  std::vector<std::string> restaurados;
  for (const auto& [temporal, final] : nuevos) {
    // rename replaces the working file in one step; if it fails after earlier renames, those stay
    // restored and only the remaining temporaries go, hence the half-done message.
    if (::rename(temporal.c_str(), final.c_str()) != 0) {
      const int err = errno;
      deshacer();
      throw FileError("No se pudo restaurar " + final.string() + " (" + Causa(err) +
                          "); la restauración ha quedado a medias: repítala.",
                      platform::ErrorPlace{final.string(), {}, -1, {}});
    }
    restaurados.push_back(final.filename().string());
  }
  const std::set<std::string> finales(restaurados.begin(), restaurados.end());
  // Names are compared exactly, so a working asigt.dbf goes once ASIGT.DBF is restored, as does an
  // index the copy lacks.
  for (const fs::path& presente : presentes) {
    if (!finales.contains(presente.filename().string()))
      fs::remove(presente, ec);
  }
  // This sync's result is not checked; the names come back in the sorted order of the copy's
  // files.
  SincronizarCarpeta(trabajo);
  return restaurados;
}

}  // namespace trasvelo::core
