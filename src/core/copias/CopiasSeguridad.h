#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

// Copies of the working tables that an import replaces, made before it drops
// any of them, and putting one of them back. Each copy is a folder named by
// a number that only grows and the time in UTC, NNNNNN-AAAAMMDD-HHMMSSZ,
// under a root folder of the user's; the last ten are kept.
namespace trasvelo::core {

namespace fs = std::filesystem;

inline constexpr size_t kCopiasGuardadas = 10;

// The file in the working directory that a run holds locked from its start
// to its end.
inline constexpr const char* kArchivoReserva = ".trasvelo-en-uso";

// Reserves the working directory for one run (an import, an export or a
// restore) until the object returned goes: while another run holds it,
// FileError says so at once and nothing has been read. Once reserved, what
// runs ended half-way left in it (the temporary files of a table being
// written) is removed.
platform::FolderLock ReservarTrabajo(const fs::path& trabajo);

// The user's root of copies: $XDG_DATA_HOME/trasvelo/copias, or
// $HOME/.local/share/trasvelo/copias when XDG_DATA_HOME is unset or not an
// absolute path. Empty when neither is known, and CopiarTablas then fails.
fs::path CarpetaCopiasDelUsuario();

// The files of the working directory that an import deletes or replaces:
// the .DBF, .MDX and .DBT files of every table its steps drop or create,
// JORNADAS.DBF, and the list of the codes the last import changed (which is
// restored and removed with PROFT), each in every spelling present (names
// compared ignoring ASCII case). Sorted by name.
std::vector<fs::path> ArchivosQueReemplaza(const fs::path& trabajo);
// Every entry of the working directory under those names, whatever it is:
// a FIFO, a folder or a link as well as a file.
std::vector<fs::path> EntradasQueReemplaza(const fs::path& trabajo);

// Copies those files into a new folder under `raiz` (created when missing),
// each one whole, with its permission bits, and synced to the disk before
// this returns; then removes the oldest folders beyond the last ten, never
// the new one. The folder is built under a hidden name and renamed when
// complete, so a copy that fails half-way (the disk full, the root not a
// folder, no root known: `raiz` empty or relative) leaves no folder behind
// and throws FileError naming the folder and the cause. One copy is made at
// a time under a root (another process making one is waited for), and the
// hidden folders of copies that never finished are removed first. Returns
// the new folder, or nothing when the working directory holds none of the
// files.
std::optional<fs::path> CopiarTablas(
    const fs::path& raiz, const fs::path& trabajo,
    std::chrono::system_clock::time_point ahora = std::chrono::system_clock::now());

// The copy folders under `raiz`, oldest first (other entries are ignored):
// by number, after those named by local time alone (AAAAMMDD-HHMMSS, -2...)
// in the order of their names.
std::vector<fs::path> ListarCopias(const fs::path& raiz);

// Puts the copy in `carpeta` back into `trabajo`, byte for byte and with
// its permission bits, reserving `trabajo` first (ReservarTrabajo). Every
// working-table file of the copy is checked before anything is touched: a
// regular file (not a link, a FIFO, a device or a folder) and, for a .DBF, a
// table whose header agrees with its size; otherwise FileError names the
// file and nothing changes. Then every file
// of the copy replaces the working file of that name (in any spelling), and
// the other .DBF, .MDX and .DBT files of each restored table are removed, so
// that no index is left beside a table it does not belong to. Files of the
// copy that are no working-table file are ignored. Before anything is
// written, every working file of the restored tables is locked for exclusive
// use; while another process holds one, TableError names the table and
// nothing changes. Every new file is written and synced under a temporary
// name first, so a failure while writing (FileError) leaves the working
// directory as it was. Returns the names of the files restored.
std::vector<std::string> RestaurarCopia(const fs::path& carpeta, const fs::path& trabajo);

}  // namespace trasvelo::core
