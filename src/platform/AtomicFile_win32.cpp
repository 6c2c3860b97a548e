#include <algorithm>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Win32.h"

namespace trasvelo::platform {
namespace fs = std::filesystem;

namespace {

using win32::Handle;
using win32::SystemMessage;

[[noreturn]] void Fail(const fs::path& target, const std::string& what, DWORD error) {
  throw FileError(
      "No se pudo escribir " + PathText(target) + ": " + what + " (" + SystemMessage(error) + ")",
      ErrorPlace{PathText(target), {}, -1, {}});
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(h, bytes.data(), want, &n, nullptr))
      return false;
    if (n == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(n);
  }
  return true;
}

HANDLE CreateNew(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

HANDLE HandleOf(std::intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}

}  // namespace

void AtomicFileWriter::Open() {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  // A new name in the target's folder.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    // .<name>.XXXXXX as on Linux, the form that the cleaning of the working
    // directory removes after a run killed half-way; the name cut where the
    // whole would pass the 255 characters a file name may have.
    const std::wstring suffix = L"." + win32::UniqueSuffix();
    std::wstring name = L"." + target_.filename().wstring();
    name.resize(std::min(name.size(), 255 - suffix.size()));
    temp_ = folder / (name + suffix);
    file = CreateNew(temp_);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE)
    Fail(target_, "no se pudo crear un archivo temporal en " + PathText(folder), GetLastError());
  file_ = reinterpret_cast<std::intptr_t>(file);
}

void AtomicFileWriter::Discard() noexcept {
  CloseHandle(HandleOf(file_));
  file_ = -1;
  DeleteFileW(temp_.c_str());
}

void AtomicFileWriter::Abandon(const std::string& what, std::uint32_t error) {
  Discard();
  Fail(target_, what, error);
}

void AtomicFileWriter::WriteThrough(std::string_view bytes) {
  if (!WriteAll(HandleOf(file_), bytes))
    Abandon("escritura incompleta", GetLastError());
}

void AtomicFileWriter::Replace() {
  if (!FlushFileBuffers(HandleOf(file_)))
    Abandon("no se pudo guardar en el disco", GetLastError());
  const HANDLE file = HandleOf(file_);
  file_ = -1;
  if (!CloseHandle(file)) {
    const DWORD error = GetLastError();
    DeleteFileW(temp_.c_str());
    Fail(target_, "cierre", error);
  }
  // Every handle of ours on the temporary file is closed: Windows moves no
  // file that the process holds open.
  if (!MoveFileExW(temp_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temp_.c_str());
    Fail(target_, "no se pudo reemplazar el archivo", error);
  }
}

std::string ReadWholeFile(const fs::path& file) {
  const auto refuse = [&](const std::string& why) {
    throw FileError("No se pudo leer " + PathText(file) + " (" + why + ")",
                    ErrorPlace{PathText(file), {}, -1, {}});
  };
  const auto fail = [&](DWORD error) { refuse(SystemMessage(error)); };
  if (win32::IsDeviceName(file))
    refuse("es un dispositivo");
  Handle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) {
    const DWORD error = GetLastError();
    // A folder refuses to open as a file with "access denied": say what it is.
    if (const auto what = NotARegularFile(file); what && error == ERROR_ACCESS_DENIED)
      refuse(*what);
    fail(error);
  }
  // A device such as CON would make the read wait for the keyboard, a pipe
  // for a writer: neither is read.
  if (const DWORD type = GetFileType(h.get()); type != FILE_TYPE_DISK)
    refuse(type == FILE_TYPE_PIPE ? "es una tubería" : "es un dispositivo");
  LARGE_INTEGER size{};
  const size_t expected =
      GetFileSizeEx(h.get(), &size) && size.QuadPart > 0 ? static_cast<size_t>(size.QuadPart) : 0;
  std::string out(expected + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == out.size())
      out.resize(out.size() + std::max<size_t>(out.size() / 2, 65536));
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 30));
    if (!ReadFile(h.get(), out.data() + done, want, &n, nullptr))
      fail(GetLastError());
    if (n == 0)
      break;
    done += n;
  }
  out.resize(done);
  return out;
}

}  // namespace trasvelo::platform
