/*
 * Holds the system-independent parts of FileSystem.h: ListFolder sorts what each system's
 * ReadFolderEntries returns, FolderLock and HeldFile wrap the per-system Open and LockedFile, and
 * UtcStamp formats a time.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace trasvelo::platform {

std::vector<Entry> ListFolder(const fs::path& folder, std::error_code& error) {
  error.clear();
  std::vector<Entry> entries = ReadFolderEntries(folder, error);
  // A partial list is dropped, so callers see an empty list whenever error is set.
  if (error)
    entries.clear();
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

FolderLock FolderLock::TryTake(const fs::path& file) {
  return Open(file, /*wait=*/false);
}

FolderLock FolderLock::Take(const fs::path& file) {
  return Open(file, /*wait=*/true);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), taken_(std::exchange(other.taken_, false)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Our own lock goes before the other's is taken; the self check keeps a self-move from closing
    // it.
    Release();
    handle_ = std::exchange(other.handle_, -1);
    taken_ = std::exchange(other.taken_, false);
  }
  return *this;
}

FolderLock::~FolderLock() {
  Release();
}

HeldFile HeldFile::Hold(const fs::path& file) {
  HeldFile held;
  const FileStatus status = held.file_.Open(file, FileUse::Exclusive, false);
  if (!status)
    held.failure_ = status.kind == FileStatus::InUse ? "" : status.cause;
  return held;
}

std::string UtcStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(when);
  // floor rather than a cast, so times before the epoch still give a valid day and a non-negative
  // time of day; 03:07:09 prints as 030709.
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss time{seconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace trasvelo::platform
