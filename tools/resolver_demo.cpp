// resolver_demo: a plausible solved timetable SOLUC.DBF for the working tables
// of an import (see ResolverDemo.h), standing in for the host program's solver
// in the demo and the round-trip tests. No part of the program.
//
//   resolver_demo DIRECTORIO_DE_TRABAJO
#include <cstdio>
#include <exception>

#include "ResolverDemo.h"
#include "platform/Console.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  const auto args = trasvelo::platform::CommandArguments(argc, argv);
  if (args.size() != 1) {
    std::fprintf(stderr, "uso: resolver_demo DIRECTORIO_DE_TRABAJO\n");
    return 2;
  }
  try {
    const long entradas = trasvelo::tools::ResolverDemo(trasvelo::platform::PathFromText(args[0]));
    std::printf("SOLUC.DBF: %ld entradas\n", entradas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "resolver_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
