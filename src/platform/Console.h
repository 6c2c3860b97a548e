#pragma once

#include <string>
#include <string_view>
#include <vector>

// The batch command's side of the console: its arguments and its output.
namespace trasvelo::platform {

// The command line's arguments after the program's name, as UTF-8. On
// Windows they are read wide: the narrow argv goes through the ANSI code
// page and loses every character outside it.
std::vector<std::string> CommandArguments(int argc, char** argv);

// UTF-8 text to the standard output or error, written at once. A Windows
// console gets it as Unicode; a pipe or a file gets the UTF-8 bytes.
void WriteOutput(std::string_view text);
void WriteError(std::string_view text);

}  // namespace trasvelo::platform
