#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The files the program reads and replaces (documents, tables, settings) are
// regular files. A FIFO would make a read wait forever, a device such as
// /dev/zero never ends, a folder is no file: each is refused, and the
// message says what the name stands for.
namespace trasvelo::platform {

// Nothing when `path` names a regular file, symbolic links followed;
// otherwise what it names, in words that follow "it" in a message: "no
// existe", "es una carpeta", "es una tubería (FIFO)", "es un dispositivo",
// "es un socket", or why it cannot be known.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path);

// Nothing when `file` could be replaced now: a regular file (links
// followed) that this user can open for writing and that no other program
// holds. Otherwise why not, in words that follow "it" in a message. Asked
// of the file itself, not of its permission bits, so that a read-only file
// system, a file mounted read-only and a user without the right all count.
std::optional<std::string> NotReplaceable(const std::filesystem::path& file);

// Nothing when this user can make a file in `folder` now: one is made and
// removed again. Otherwise why not, in words that follow "it".
std::optional<std::string> NotWritableFolder(const std::filesystem::path& folder);

// The probe file NotWritableFolder makes and removes is named this prefix and
// six more characters; a run killed in between leaves it behind.
inline constexpr const char* kProbePrefix = ".trasvelo-prueba-";

}  // namespace trasvelo::platform
