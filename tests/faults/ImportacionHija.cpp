// importacion_hija TRABAJO PROGRAMA DOCUMENTO [COPIAS]
// An import run in a process of its own, for the tests that kill it
// half-way: writes 'y' to its standard output as it begins, then imports
// DOCUMENTO into the working directory TRABAJO as the fault tests do (both
// frames chosen), with the level table of PROGRAMA and its copies in COPIAS
// (none without it). Exits with 0 when the import completed, 1 when not.
#include <string>
#include <vector>

#include "Fallos.h"
#include "platform/Console.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  using namespace trasvelo;
  const std::vector<std::string> args = platform::CommandArguments(argc, argv);
  if (args.size() != 3 && args.size() != 4)
    return 2;
  core::EstadoPrograma estado(
      core::Directorios{platform::PathFromText(args[0]), platform::PathFromText(args[1])});
  if (args.size() == 4)
    estado.directorios.copias = platform::PathFromText(args[3]);
  test::InterfazGuionizada ui;
  platform::WriteOutput("y");
  test::ImportarAmbosMarcos(estado, ui, platform::PathFromText(args[2]));
  return test::Finalizada(ui) ? 0 : 1;
}
