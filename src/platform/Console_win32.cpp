/*
 * Windows console: arguments come from the wide command line, and output goes as UTF-16 to a
 * console or as the UTF-8 bytes themselves to a pipe or file.
 */
#include <windows.h>

#include <shellapi.h>  // after windows.h

#include "platform/Console.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

namespace {

void Write(DWORD which, std::string_view text) {
  const HANDLE h = GetStdHandle(which);
  // A process with no standard handle writes nothing and reports nothing.
  if (h == INVALID_HANDLE_VALUE || h == nullptr)
    return;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so it chooses between the wide and the byte
  // path.
  if (GetConsoleMode(h, &mode)) {
    std::wstring wide;
    // A console shows a line's end as CR LF.
    for (wchar_t c : win32::Wide(text)) {
      if (c == L'\n')
        wide += L'\r';
      wide += c;
    }
    DWORD written = 0;
    WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // WriteFile may take less than asked: the rest is written again. A failed or zero-byte write
  // drops what remains.
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

}  // namespace

std::vector<std::string> CommandArguments(int, char**) {
  int count = 0;
  // The parsing is done again from GetCommandLineW, so argc and argv go unused; element 0, the
  // program, is skipped.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(win32::Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void WriteOutput(std::string_view text) {
  Write(STD_OUTPUT_HANDLE, text);
}

void WriteError(std::string_view text) {
  Write(STD_ERROR_HANDLE, text);
}

}  // namespace trasvelo::platform
