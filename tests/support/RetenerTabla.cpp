// retener_tabla DIR TABLA exclusiva|compartida
// Another program holding a table, for the tests on Windows: opens the table,
// writes 'y' (or 'n' when it could not) to its standard output, and keeps
// the table open until its standard input ends.
#include <cstdio>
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
  try {
    Table tabla(PathFromText(args[0]), args[1]);
    tabla.Open(args[2] == "compartida" ? OpenMode::Shared : OpenMode::Exclusive);
    WriteOutput("y");
    while (std::getchar() != EOF) {
    }
  } catch (const Error&) {
    WriteOutput("n");
  }
  return 0;
}
