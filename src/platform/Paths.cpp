/*
 * Converts paths to and from UTF-8 text and finds directory entries by name ignoring ASCII case,
 * the way lookups behave on Windows. FindIgnoreCase tries the exact name first and scans the
 * directory only when that fails; ResolveIgnoreCase builds on it and falls back to the name as
 * given. TemporaryDirectory owns a folder from MakeTemporaryFolder and deletes its whole tree when
 * destroyed.
 */
#include "platform/Paths.h"

#include <string>
#include <system_error>

#include "platform/Error.h"
#include "platform/Text1252.h"

namespace trasvelo::platform {

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<fs::path> FindIgnoreCase(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  fs::path exact = dir / fs::path(std::string(name));
  // symlink_status rather than status, so a dangling symbolic link with the exact name still
  // counts as existing and is returned.
  if (fs::exists(fs::symlink_status(exact, ec))) {
    return exact;
  }
  const std::string wanted = LowerAscii(name);
  // An error opening or advancing the directory ends the scan quietly: a missing or unreadable
  // folder gives nothing, not an exception.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (LowerAscii(it->path().filename().string()) == wanted) {
      return it->path();
    }
  }
  return std::nullopt;
}

std::vector<fs::path> FindAllIgnoreCase(const fs::path& dir, std::string_view name) {
  std::vector<fs::path> found;
  std::error_code ec;
  const std::string exact(name);
  const std::string wanted = LowerAscii(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry == exact) {
      // The exact spelling goes to the front, so element 0 is the preferred entry; case variants
      // keep directory order behind it.
      found.insert(found.begin(), it->path());
    } else if (LowerAscii(entry) == wanted) {
      found.push_back(it->path());
    }
  }
  return found;
}

fs::path ResolveIgnoreCase(const fs::path& dir, std::string_view name) {
  if (auto found = FindIgnoreCase(dir, name)) {
    return *found;
  }
  return dir / fs::path(std::string(name));
}

TemporaryDirectory::TemporaryDirectory(std::string_view prefix)
    : path_(MakeTemporaryFolder(std::string(prefix) + "-")) {}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace trasvelo::platform
