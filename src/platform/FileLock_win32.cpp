/*
 * Implements LockedFile on Windows, where the share mode given to CreateFileW is the lock:
 * exclusive use shares nothing, shared use lets others read and write, and an open that is refused
 * comes back as InUse. Reads and writes pass explicit offsets in an OVERLAPPED, in chunks of at
 * most 1 GiB because ReadFile and WriteFile count bytes in a DWORD. BeforeReplace closes the
 * handle so the file can be replaced under its name.
 */
#include <algorithm>
#include <utility>

#include "platform/FileLock.h"
#include "platform/RegularFile.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

namespace {

HANDLE H(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

FileStatus Failure(DWORD error) {
  // A sharing or lock violation means another handle refuses ours, so it is reported as InUse;
  // every other error is Failed.
  const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  return FileStatus{inUse ? FileStatus::InUse : FileStatus::Failed, win32::SystemMessage(error)};
}

HANDLE OpenShared(const std::filesystem::path& file, DWORD access, DWORD share) {
  return CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

FileStatus LockedFile::Open(const std::filesystem::path& file, FileUse use, bool readOnlyAllowed) {
  Close();
  // No whole-file LockFileEx: on Windows it would make even our own other
  // handles fail on read and write. The share mode is the lock.
  const DWORD share = use == FileUse::Exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = OpenShared(file, GENERIC_READ | GENERIC_WRITE, share);
  bool writable = h != INVALID_HANDLE_VALUE;
  // Only access denied or write protection earns a read-only retry; otherwise the saved error is
  // set again so the GetLastError below still sees it.
  if (h == INVALID_HANDLE_VALUE && readOnlyAllowed) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
      h = OpenShared(file, GENERIC_READ, share);
    else
      SetLastError(error);
  }
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder refuses to open as a file with "access denied": say what it is.
    if (const auto what = NotARegularFile(file); what && error == ERROR_ACCESS_DENIED)
      return FileStatus{FileStatus::NotRegular, *what};
    return Failure(error);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a device such as NUL or COM1
    CloseHandle(h);
    return FileStatus{FileStatus::NotRegular, "es un dispositivo"};
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  writable_ = writable;
  return {};
}

bool LockedFile::IsOpen() const {
  return handle_ != -1;
}

FileStatus LockedFile::ReadAll(std::string& out) const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(H(handle_), &size))
    return Failure(GetLastError());
  // The buffer is sized from the length at this moment: later growth is not read, and if the file
  // shrinks the loop stops at the short read and resize(done) trims the rest.
  out.assign(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at{};
    // The 64-bit offset is split in two DWORDs: at 5 GiB (0x140000000), Offset is 0x40000000 and
    // OffsetHigh is 1.
    at.Offset = static_cast<DWORD>(done & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(done) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
    if (!ReadFile(H(handle_), out.data() + done, want, &n, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF)
        break;
      return Failure(error);
    }
    if (n == 0)
      break;  // shrunk meanwhile
    done += n;
  }
  out.resize(done);
  return {};
}

FileStatus LockedFile::WriteAt(std::string_view bytes, uint64_t at) const {
  while (!bytes.empty()) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(H(handle_), bytes.data(), want, &n, &where))
      return Failure(GetLastError());
    // A write of zero bytes would loop forever, so it fails instead.
    if (n == 0)
      return Failure(ERROR_WRITE_FAULT);
    bytes.remove_prefix(n);
    at += n;
  }
  return {};
}

bool LockedFile::Truncate(uint64_t size) const {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first: Truncate(100)
  // leaves exactly 100 bytes.
  return SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN) && SetEndOfFile(H(handle_));
}

void LockedFile::Close() {
  if (handle_ != -1)
    CloseHandle(H(handle_));
  handle_ = -1;
  writable_ = false;
}

// An open handle that does not share deletion keeps the file from being replaced, so it is closed;
// IsOpen() is false afterwards.
void LockedFile::BeforeReplace() {
  Close();
}

bool InUseByAnother(const std::filesystem::path& file) {
  // Any other open handle makes this open fail with a sharing violation; a missing or unreadable
  // file gives another error and counts as not in use.
  win32::Handle h(OpenShared(file, GENERIC_READ, 0));
  return !h.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace trasvelo::platform
