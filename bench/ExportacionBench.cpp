// Times the export of the sample school's solved timetable with its entries
// repeated 1, 10 and 100 times: the working tables come from an import of
// the sample with both frames, the timetable from the demonstration solver.
//
//   cmake -B build/bench -DTRASVELO_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/bench --target exportacion_bench
//   build/bench/bin/exportacion_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Generador.h"
#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/Importacion.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "tools/CamposSoluc.h"

namespace {

namespace fs = std::filesystem;
using trasvelo::bench::DirectorioTemporal;
using trasvelo::bench::InterfazBanco;
using trasvelo::platform::FieldType;
using trasvelo::platform::OpenMode;
using trasvelo::platform::Table;

// One row of the solver's SOLUC table, copied field by field so that `EscribirSoluc` can write it
// again any number of times.
struct Entrada {
  std::string prof, marco, asig, codgrupo, tarea, aula;
  int64_t dia = 0, hora = 0;
};

// The sample school after its import: the working directory that holds its tables, the document
// that import and export share, and the solved timetable kept in memory.
struct Escuela {
  fs::path trabajo;
  fs::path documento;
  std::vector<Entrada> entradas;  // the solver's timetable
};

trasvelo::core::Directorios Directorios(const Escuela& e) {
  return {e.trabajo, trasvelo::platform::ProgramDirectory()};
}

// The sample imported once, and its timetable solved once.
const Escuela& Muestra() {
  // A function-local static is built on the first call only. If the lambda throws, the static is
  // left uninitialised, and the next call runs the whole import and solve again.
  static const Escuela escuela = [] {
    Escuela e{DirectorioTemporal("trasvelo-bench-trabajo"),
              DirectorioTemporal("trasvelo-bench-docs") / "centro.xml",
              {}};
    fs::copy_file(fs::path(TRASVELO_SOURCE_DIR) / "data/muestra/centro.xml", e.documento);
    trasvelo::core::EstadoPrograma estado(Directorios(e));
    InterfazBanco ui(e.documento);
    trasvelo::core::Importar(estado, ui);
    if (estado.resultado != 1) {
      throw std::runtime_error("the sample's import failed: " + ui.error);
    }
    // The solver runs through the shell, with the working directory in single quotes and its
    // standard output discarded. Any nonzero exit status stops the preparation.
    const std::string resolver =
        std::string(TRASVELO_RESOLVER) + " '" + e.trabajo.string() + "' >/dev/null";
    if (std::system(resolver.c_str()) != 0) {
      throw std::runtime_error("the demonstration solver failed");
    }
    // Reads back the SOLUC.DBF the solver just wrote, so that every later size is built from this
    // one solved timetable.
    Table soluc(e.trabajo, "SOLUC.DBF");
    soluc.Open(OpenMode::Shared);
    for (soluc.First(); !soluc.Eof(); soluc.Next()) {
      e.entradas.push_back({soluc.AsString("PROF"), soluc.AsString("MARCO"), soluc.AsString("ASIG"),
                            soluc.AsString("CODGRUPO"), soluc.AsString("TAREA"),
                            soluc.AsString("AULA"), soluc.AsInteger("DIA"),
                            soluc.AsInteger("HORA")});
    }
    return e;
  }();
  return escuela;
}

// SOLUC with the sample's entries `factor` times over, each teacher's in one
// run as the solver writes them.
void EscribirSoluc(const Escuela& e, int factor) {
  // Creates SOLUC.DBF with the solver's own field layout from `CamposSoluc` before the rows are
  // appended.
  trasvelo::platform::CreateTable(e.trabajo, "SOLUC.DBF", trasvelo::tools::CamposSoluc());
  Table soluc(e.trabajo, "SOLUC.DBF");
  soluc.Open(OpenMode::Shared);
  for (const Entrada& x : e.entradas) {
    // The copies of one entry are written next to each other. With factor 10 and entries A, B the
    // table holds ten A rows, then ten B rows, so each teacher's rows stay together.
    for (int copia = 0; copia < factor; ++copia) {
      soluc.Append();
      soluc.SetString("PROF", x.prof);
      soluc.SetInteger("DIA", x.dia);
      soluc.SetInteger("HORA", x.hora);
      soluc.SetString("MARCO", x.marco);
      soluc.SetString("ASIG", x.asig);
      soluc.SetString("CODGRUPO", x.codgrupo);
      soluc.SetString("TAREA", x.tarea);
      soluc.SetString("AULA", x.aula);
      soluc.Post();
    }
  }
}

void Exportacion(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const Escuela& e = Muestra();
  // SOLUC is written before the timed loop, so only the export itself is measured.
  EscribirSoluc(e, factor);
  trasvelo::core::EstadoPrograma estado(Directorios(e));
  InterfazBanco ui(e.documento);
  for (auto _ : state) {
    // Cleared on each pass, so that a failing export cannot be hidden by the 1 left over from the
    // pass before.
    estado.resultado = 0;
    trasvelo::core::Exportar(estado, ui);
    if (estado.resultado != 1) {
      // After `SkipWithError` the function returns at once, and no counters are set for a failed
      // run.
      state.SkipWithError(("the export failed: " + ui.error).c_str());
      return;
    }
  }
  const auto salida = e.documento.parent_path() / "ResultadoVelmoscentro.xml";
  state.counters["entries"] = static_cast<double>(e.entradas.size() * factor);
  // `kIsIterationInvariantRate` multiplies the count by the iterations and divides by the elapsed
  // time. For example, 500 entries at factor 10 are 5000 entries for each export.
  state.counters["entries_per_s"] =
      benchmark::Counter(static_cast<double>(e.entradas.size() * factor),
                         benchmark::Counter::kIsIterationInvariantRate);
  state.counters["output_MB"] = static_cast<double>(fs::file_size(salida)) / 1e6;
}

// Each `Arg` is read back through `state.range(0)` as the factor, so the same sample is exported
// at 1, 10 and 100 times its entries.
BENCHMARK(Exportacion)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
