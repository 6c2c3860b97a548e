/*
 * Holds the Win32 helpers of this layer: UTF-8 to UTF-16 conversion and back for the wide API, an
 * error code turned into a one-line UTF-8 message, the check for device names, and short random
 * name suffixes. The functions do not depend on one another, apart from SystemMessage using Utf8;
 * the only state is UniqueSuffix's call counter.
 */
#include "platform/Win32.h"

#include <atomic>
#include <cstdint>

namespace trasvelo::platform::win32 {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty())
    return {};
  // The first call, with no buffer, only asks for the UTF-16 length; the second fills a string of
  // exactly that length.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system allocates the text, so it is copied and then freed with LocalFree.
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr)
    LocalFree(text);
  // Trailing line breaks, blanks and full stops go, so the message can sit inside a sentence on
  // one line.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  if (message.empty())
    return "error " + std::to_string(error) + " del sistema";
  return Utf8(message);
}

bool IsDeviceName(const std::filesystem::path& path) {
  std::wstring name = path.filename().wstring();
  // The extension and any trailing blanks are dropped, so "con  .log" compares as "CON".
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ')
    name.pop_back();
  for (wchar_t& c : name)
    c = c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (name == device)
      return true;
  }
  // Only a single digit matches: "COM1" does, "COM10" (five letters) does not.
  return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
         name[3] >= L'0' && name[3] <= L'9';
}

std::wstring UniqueSuffix() {
  static constexpr wchar_t kCharacters[] =
      L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The counter makes two calls within the same counter tick still differ.
  static std::atomic<uint64_t> count{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // splitmix64 over the process, the moment and the call.
  uint64_t x = (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
               static_cast<uint64_t>(now.QuadPart) ^ (++count * 0x9E3779B97F4A7C15ULL);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  std::wstring suffix;
  // Base-62 digits taken from the low end, six of them: 62^6, about 5.7e10 names.
  for (int i = 0; i < 6; ++i, x /= 62)
    suffix += kCharacters[x % 62];
  return suffix;
}

}  // namespace trasvelo::platform::win32
