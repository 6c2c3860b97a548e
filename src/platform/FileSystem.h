#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileLock.h"

// What keeping copies of the working tables needs from the file system: a
// lock file that one process at a time holds, folder entries as they are
// (links not followed), copies that keep their permission bits and reach
// the disk, a rename that never replaces, and the time in UTC.
namespace trasvelo::platform {

namespace fs = std::filesystem;

// A lock on a file of its own, held until the object goes (or the process
// ends, however it ends). The file is created empty when missing and stays
// as it is: taking the lock never writes to it.
class FolderLock {
 public:
  // Takes the lock without waiting: not Taken() while another process, or
  // another FolderLock of this one, holds it. When the file can be neither
  // created nor opened because its folder is missing or cannot be written,
  // nothing is held and Taken() is true: no run of ours can hold it either.
  // Another failure throws FileError naming the file.
  static FolderLock TryTake(const fs::path& file);
  // Waits until it can be taken; FileError as above.
  static FolderLock Take(const fs::path& file);

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool Taken() const { return taken_; }

 private:
  static FolderLock Open(const fs::path& file, bool wait);
  void Release() noexcept;  // closes the handle, if any: the lock goes with it
  intptr_t handle_ = -1;    // a descriptor, or a Windows handle
  bool taken_ = false;
};

// A file held for exclusive use as the table engine holds a table it
// writes (see FileLock.h), until the object goes.
class HeldFile {
 public:
  // Opens `file` for writing and locks it without waiting. Held() false
  // when another holds it or it cannot be opened; Failure() then says why
  // ("" while another holds it).
  static HeldFile Hold(const fs::path& file);

  HeldFile() = default;
  HeldFile(HeldFile&& other) noexcept = default;
  HeldFile& operator=(HeldFile&&) = delete;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const { return file_.IsOpen(); }
  const std::string& Failure() const { return failure_; }
  // Called before the file is replaced under its name (see LockedFile).
  void BeforeReplace() { file_.BeforeReplace(); }

 private:
  LockedFile file_;
  std::string failure_;
};

// A folder entry as it is on disk, a symbolic link not followed.
struct Entry {
  std::string name;
  bool regular = false;
  bool folder = false;
  // Empty for a regular file; otherwise what the entry is, in words that
  // follow "it" in a message: "es un enlace simbólico", "es una carpeta",
  // "es una tubería (FIFO)", "no existe"...
  std::string notRegular;
  uintmax_t size = 0;
};

// The entry `path` (lstat).
Entry Inspect(const fs::path& path);

// The entries of `folder`, sorted by name. `error` is set when the folder
// cannot be read (an empty list then).
std::vector<Entry> ListFolder(const fs::path& folder, std::error_code& error);
// Each system's part of ListFolder: the entries in the order the system
// gives them, `error` set when the folder cannot be read to its end.
std::vector<Entry> ReadFolderEntries(const fs::path& folder, std::error_code& error);

// Copies the regular file `from` into the new file `to`, which must not
// exist and takes the permission bits of `from`; syncs it to the disk. A
// symbolic link `from` is followed only with `followLinks`; anything but a
// regular file is refused, never opened for reading. Nothing when done;
// otherwise what failed, as "no se puede leer X: causa" or "X es una
// carpeta", and `to` is removed.
std::optional<std::string> CopyFileSynced(const fs::path& from, const fs::path& to,
                                          bool followLinks);

// Syncs a folder's entries to the disk; nothing, or the cause.
std::optional<std::string> SyncFolder(const fs::path& folder);

// Renames `from` to `to` unless `to` exists (then errc::file_exists).
std::error_code RenameNoReplace(const fs::path& from, const fs::path& to);

// AAAAMMDD-HHMMSS in UTC, whatever the time zone of the machine or of the
// user.
std::string UtcStamp(std::chrono::system_clock::time_point when);

}  // namespace trasvelo::platform
