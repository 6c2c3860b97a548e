#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A table's file, open for the program's use and kept from others as that use
// needs: shared with programs that share it, or for the program alone.
//
// On Linux the file carries an open-file-description lock over its whole
// length (a read lock for shared use, a write lock for exclusive use). Unlike
// classic POSIX locks it belongs to the open file, not to the process: two
// opens in one process exclude each other as two programs do, and the lock
// conflicts with the byte-range locks that a Windows program under Wine takes.
// A flock() lock is taken beside it, so that programs locking the whole file
// that way are kept out and seen as well. Only regular files are opened, and
// opening never waits on a FIFO or a device.
// On Windows the file's share mode does the same: an exclusive open shares
// nothing, a shared open shares reading and writing.
namespace trasvelo::platform {

enum class FileUse { Shared, Exclusive };

// The outcome of an operation on a LockedFile: Ok, or why not with the
// system's own words in `cause`; for NotRegular, what the name stands for
// ("es una carpeta", "es una tubería (FIFO)"...).
struct FileStatus {
  enum Kind { Ok, InUse, NotRegular, Failed } kind = Ok;
  std::string cause;
  explicit operator bool() const { return kind == Ok; }
};

class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;

  // Opens `file` for reading and writing, or for reading only when it cannot
  // be written and `readOnlyAllowed`. InUse while another open file keeps it
  // from this use (it is then not open). A failed open leaves this closed.
  FileStatus Open(const std::filesystem::path& file, FileUse use, bool readOnlyAllowed);
  bool IsOpen() const;
  bool Writable() const { return writable_; }

  // The whole file (a regular file only).
  FileStatus ReadAll(std::string& out) const;
  FileStatus WriteAt(std::string_view bytes, uint64_t at) const;
  // Cuts the file at `size`; false when it could not.
  bool Truncate(uint64_t size) const;
  void Close();

  // Called before the file is replaced by another one under its name while
  // this keeps it from others. Linux replaces under the lock, which holds on
  // the old file until this closes; Windows refuses to replace a file that
  // the process has open, so there it is closed now.
  void BeforeReplace();

 private:
  intptr_t handle_ = -1;
  bool writable_ = false;
};

// Whether another open file of `file` keeps it from exclusive use. False also
// when the question cannot be asked (no such file).
bool InUseByAnother(const std::filesystem::path& file);

}  // namespace trasvelo::platform
