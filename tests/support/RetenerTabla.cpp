// retener_tabla DIR TABLA exclusiva|compartida|archivo:COMPARTIR
// Another program holding a table, for the tests on Windows: opens the table
// (or, with archivo:, the file DIR\TABLA for reading with the share mode
// COMPARTIR, a number), writes 'y' (or 'n' when it could not) to its
// standard output, and keeps it open until its standard input ends; then
// closes it and writes 'x', so that whoever waits knows the file is free
// even before the system has finished ending this process.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"

int main(int argc, char** argv) {
  using namespace trasvelo::platform;
  const std::vector<std::string> args = CommandArguments(argc, argv);
  if (args.size() != 3)
    return 2;
  const std::string archivo = "archivo:";
  std::optional<Table> tabla;
  HANDLE abierto = INVALID_HANDLE_VALUE;
  try {
    if (args[2].rfind(archivo, 0) == 0) {
      const auto compartir = static_cast<DWORD>(std::stoul(args[2].substr(archivo.size())));
      abierto = CreateFileW((PathFromText(args[0]) / PathFromText(args[1])).c_str(), GENERIC_READ,
                            compartir, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (abierto == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "retener_tabla: %s: error %lu\n", args[1].c_str(), GetLastError());
        WriteOutput("n");
        return 0;
      }
    } else {
      tabla.emplace(PathFromText(args[0]), args[1]);
      tabla->Open(args[2] == "compartida" ? OpenMode::Shared : OpenMode::Exclusive);
    }
    WriteOutput("y");
    while (std::getchar() != EOF) {
    }
    if (tabla)
      tabla->Close();
  } catch (const Error& e) {
    std::fprintf(stderr, "retener_tabla: %s\n", e.what());
    WriteOutput("n");
    return 0;
  }
  if (abierto != INVALID_HANDLE_VALUE)
    CloseHandle(abierto);
  WriteOutput("x");
  return 0;
}
