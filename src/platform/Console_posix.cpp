/*
 * POSIX console: arguments pass as given, and text is written as raw bytes with stdio, flushed
 * after each call.
 */
#include <cstdio>

#include "platform/Console.h"

namespace trasvelo::platform {

namespace {

void Write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
  // argv[0] is skipped; with argc 0 the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteOutput(std::string_view text) {
  Write(stdout, text);
}

void WriteError(std::string_view text) {
  Write(stderr, text);
}

}  // namespace trasvelo::platform
