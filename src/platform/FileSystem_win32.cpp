/*
 * Implements FileSystem.h on Windows through CreateFileW and std::filesystem: the lock is a handle
 * that shares nothing, and entries come from symlink_status so links are described rather than
 * followed. CopyFileSynced checks the source's kind before opening it, then writes a new file,
 * flushes it and deletes it on failure. SyncFolder does nothing, and RenameNoReplace relies on
 * MoveFileExW refusing an existing target.
 */
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Win32.h"

namespace trasvelo::platform {
namespace {

using win32::Handle;
using win32::SystemMessage;

[[noreturn]] void FailLock(const fs::path& file, DWORD error) {
  throw FileError("No se puede usar el archivo de bloqueo " + PathText(file) + " (" +
                      SystemMessage(error) + ")",
                  ErrorPlace{PathText(file), {}, -1, {}});
}

Entry FromStatus(std::string name, const fs::file_status& status, uintmax_t size) {
  Entry entry;
  entry.name = std::move(name);
  entry.regular = status.type() == fs::file_type::regular;
  entry.folder = status.type() == fs::file_type::directory;
  // Each file_type maps to the same wording the POSIX side uses; any other kind, such as a device,
  // gets the general one.
  switch (status.type()) {
    case fs::file_type::regular:
      break;
    case fs::file_type::directory:
      entry.notRegular = "es una carpeta";
      break;
    case fs::file_type::symlink:
      entry.notRegular = "es un enlace simbólico";
      break;
    case fs::file_type::not_found:
      entry.notRegular = "no existe";
      break;
    default:
      entry.notRegular = "no es un archivo normal";
  }
  entry.size = entry.regular ? size : 0;
  return entry;
}

}  // namespace

// The lock is the lock file open for this program alone: another open of it
// meets a sharing violation until this one is closed, however the process
// ends.
FolderLock FolderLock::Open(const fs::path& file, bool wait) {
  FolderLock lock;
  for (;;) {
    // Share mode 0 makes this open the lock; OPEN_ALWAYS creates the file empty when missing.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Write access denied: an existing lock file in a folder we cannot write is opened read-only,
    // still sharing nothing.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
      h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      lock.handle_ = reinterpret_cast<intptr_t>(h);
      lock.taken_ = true;
      return lock;
    }
    const DWORD error = GetLastError();
    // Another process has it open: without wait the lock comes back not taken, otherwise the open
    // is retried every 50 ms.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      if (!wait)
        return lock;
      Sleep(50);
      continue;
    }
    // After the read-only retry, these mean the lock file can be neither made nor opened, so there
    // is nothing to hold.
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
        error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      lock.taken_ = true;  // no folder, or none we may write: nobody to keep out
      return lock;
    }
    FailLock(file, error);
  }
}

void FolderLock::Release() noexcept {
  if (handle_ != -1)
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

Entry Inspect(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // A missing path also sets ec but has type not_found, and is described below as not existing;
  // any other failure is reported with its message.
  if (ec && status.type() != fs::file_type::not_found) {
    Entry entry;
    entry.name = PathText(path.filename());
    entry.notRegular = "no se puede consultar (" + ec.message() + ")";
    return entry;
  }
  const uintmax_t size =
      status.type() == fs::file_type::regular ? fs::file_size(path, ec) : uintmax_t{0};
  return FromStatus(PathText(path.filename()), status, ec ? 0 : size);
}

std::vector<Entry> ReadFolderEntries(const fs::path& folder, std::error_code& error) {
  std::vector<Entry> entries;
  // An error stops the loop, leaving the entries read so far for ListFolder to drop.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ec;
    const fs::file_status status = it->symlink_status(ec);
    if (ec)
      continue;  // gone meanwhile
    const uintmax_t size = status.type() == fs::file_type::regular ? it->file_size(ec) : 0;
    entries.push_back(FromStatus(PathText(it->path().filename()), status, ec ? 0 : size));
  }
  return entries;
}

std::optional<std::string> CopyFileSynced(const fs::path& from, const fs::path& to,
                                          bool followLinks) {
  const Entry entry = Inspect(from);
  const bool link = entry.notRegular == "es un enlace simbólico";
  // CreateFileW would follow a link or open a device, so the kind is checked first; a link passes
  // only with followLinks, and a missing file goes on so the open gives the system's cause.
  if (!entry.regular && !(link && followLinks) && entry.notRegular != "no existe")
    return PathText(from) + " " + entry.notRegular;
  Handle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid())
    return "no se puede leer " + PathText(from) + ": " + SystemMessage(GetLastError());
  // CREATE_NEW fails if `to` exists, so nothing is overwritten; share mode 0 keeps others out
  // while it is written.
  Handle out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
  if (!out.valid())
    return "no se puede crear " + PathText(to) + ": " + SystemMessage(GetLastError());
  auto fail = [&](const std::string& what) -> std::optional<std::string> {
    // The cause is read before closing and deleting, which could change the last error.
    const std::string cause = SystemMessage(GetLastError());
    out.Close();
    DeleteFileW(to.c_str());
    return what + ": " + cause;
  };
  char block[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(in.get(), block, sizeof block, &n, nullptr))
      return fail("no se puede leer " + PathText(from));
    if (n == 0)
      break;
    // WriteFile may write less than asked; the rest is written from where it stopped, and a
    // zero-byte write fails rather than looping.
    for (DWORD done = 0; done < n;) {
      DWORD written = 0;
      if (!WriteFile(out.get(), block + done, n - done, &written, nullptr) || written == 0)
        return fail("no se puede escribir " + PathText(to));
      done += written;
    }
  }
  // FlushFileBuffers puts the data on disk before the copy is reported done.
  if (!FlushFileBuffers(out.get()))
    return fail("no se puede escribir " + PathText(to));
  if (!out.Close()) {
    const std::string cause = SystemMessage(GetLastError());
    DeleteFileW(to.c_str());
    return "no se puede escribir " + PathText(to) + ": " + cause;
  }
  return std::nullopt;
}

// NTFS journals its folders: files flushed and moved with WRITE_THROUGH have
// their entries on the disk.
std::optional<std::string> SyncFolder(const fs::path&) {
  return std::nullopt;
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists; WRITE_THROUGH returns only
  // once the move is on disk.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
    return {};
  const DWORD error = GetLastError();
  // Both errors map to errc::file_exists, so callers test the same value as on POSIX.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    return std::make_error_code(std::errc::file_exists);
  return std::error_code(static_cast<int>(error), std::system_category());
}

}  // namespace trasvelo::platform
