#pragma once

// What the Windows sources of this layer share; never included elsewhere.
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace trasvelo::platform::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The system's words for an error code (GetLastError()), on one line.
std::string SystemMessage(DWORD error);

// Six letters and digits, new at each call, as mkstemp() puts in place of
// XXXXXX: the temporary names that the cleaning of the working directory
// knows end so. A name already taken is tried again with another.
std::wstring UniqueSuffix();

// Whether the last part of `path` is one of the names that Windows gives to
// a device in every folder (CON, NUL, COM1, LPT1...), with any extension:
// opening one opens the device, whose reading may wait for ever.
bool IsDeviceName(const std::filesystem::path& path);

// A handle closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // Takes `h` in place of the handle it held, which is closed.
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // CloseHandle's result; true when there was nothing to close.
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE || h == nullptr || CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

}  // namespace trasvelo::platform::win32
