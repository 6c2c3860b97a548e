// The import and the export of a big school, 1, 10 and 100 times over, each
// beside its I/O floor, with the peak memory of every run. After the
// benchmarks it prints a table of run/floor ratios per size and the growth
// from 1x to 100x against linear.
//
//   scripts/bench.sh                      (builds in Release and runs this)
//   build/bench/bin/centro_grande_bench --factores=1,10 --benchmark_repetitions=3
//
// The floors, measured the same way in the same run:
//   import: libxml2 parsing the same document into a tree (nothing converted)
//           plus writing as many bytes as the import's tables hold, file by
//           file, in the same file system, each file synced once;
//   export: reading the bytes of the tables the export reads, and writing as
//           many bytes as its output holds through a plain buffered stream,
//           in pieces of a value's size, into a temporary file that is
//           synced and renamed over the older one (what any safe save does).
// Peak memory is the process's peak resident set (VmHWM), reset before
// each benchmark; what a run adds to the resident set it started with is
// also given as a multiple of the output (export) or the document (import).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Generador.h"
#include "core/Catalogo.h"
#include "core/EstadoPrograma.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/Importacion.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using trasvelo::bench::InterfazBanco;

// One size of the big school: its document, the working directory of its
// import with the solved timetable, and the files the floors copy.
struct Centro {
  int factor = 0;
  fs::path documento;  // centro.xml
  fs::path trabajo;    // the working tables and SOLUC.DBF
  fs::path suelo;      // the floors' own files
  std::vector<std::pair<std::string, uintmax_t>> tablasImportadas;  // name, bytes
  std::vector<fs::path> tablasLeidas;                               // what the export reads
  long entradas = 0;
};

trasvelo::core::Directorios Directorios(const Centro& c) {
  // No backup folder: the original's import does not make one, and the
  // floor does not copy the tables twice.
  return {c.trabajo, trasvelo::platform::ProgramDirectory()};
}

fs::path Salida(const Centro& c) {
  return c.documento.parent_path() / "ResultadoVelmoscentro.xml";
}

void Importar(const Centro& c) {
  trasvelo::core::EstadoPrograma estado(Directorios(c));
  InterfazBanco ui(c.documento);
  trasvelo::core::Importar(estado, ui);
  if (estado.resultado != 1) {
    throw std::runtime_error("the import of the big school x" + std::to_string(c.factor) +
                             " failed: " + ui.error);
  }
}

void Exportar(const Centro& c) {
  trasvelo::core::EstadoPrograma estado(Directorios(c));
  InterfazBanco ui(c.documento);
  trasvelo::core::Exportar(estado, ui);
  if (estado.resultado != 1) {
    throw std::runtime_error("the export of the big school x" + std::to_string(c.factor) +
                             " failed: " + ui.error);
  }
}

// Each size is prepared once, on first use: document, import, timetable,
// and one export so that the export's floor knows the output's size.
const Centro& Preparar(int factor) {
  static std::map<int, std::unique_ptr<Centro>> centros;
  auto& c = centros[factor];
  if (c) {
    return *c;
  }
  c = std::make_unique<Centro>();
  c->factor = factor;
  const std::string nombre = "trasvelo-grande-x" + std::to_string(factor);
  c->documento = trasvelo::bench::DirectorioTemporal(nombre + "-docs") / "centro.xml";
  c->trabajo = trasvelo::bench::DirectorioTemporal(nombre + "-trabajo");
  c->suelo = trasvelo::bench::DirectorioTemporal(nombre + "-suelo");
  {
    std::ofstream salida(c->documento, std::ios::binary);
    salida << trasvelo::bench::DocumentoGrande(factor);
    if (!salida.flush()) {
      throw std::runtime_error("cannot write " + c->documento.string());
    }
  }
  Importar(*c);
  for (const auto& entrada : fs::directory_iterator(c->trabajo)) {
    c->tablasImportadas.emplace_back(entrada.path().filename().string(), entrada.file_size());
  }
  c->entradas = trasvelo::bench::EscribirSolucGrande(c->trabajo);
  // Every table the export opens, each read whole.
  for (const trasvelo::core::catalogo::Tabla* tabla : trasvelo::core::catalogo::kTablas) {
    if (tabla->Exportada())
      c->tablasLeidas.push_back(c->trabajo / tabla->Archivo());
  }
  c->tablasLeidas.push_back(c->trabajo / (std::string(trasvelo::core::catalogo::kSoluc) + ".DBF"));
  Exportar(*c);
  return *c;
}

void Fallar(const std::string& que, const fs::path& donde) {
  throw std::runtime_error(que + " " + donde.string() + ": " + std::strerror(errno));
}

// Writes `bytes` into `archivo` in one go and syncs it, as a new file.
void EscribirSincronizado(const fs::path& archivo, const char* bytes, size_t cuantos) {
  const int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fallar("open", archivo);
  }
  while (cuantos > 0) {
    const ssize_t n = ::write(fd, bytes, cuantos);
    if (n <= 0) {
      ::close(fd);
      Fallar("write", archivo);
    }
    bytes += n;
    cuantos -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    Fallar("fsync", archivo);
  }
  ::close(fd);
}

std::string LeerTodo(const fs::path& archivo) {
  std::ifstream entrada(archivo, std::ios::binary);
  std::ostringstream bytes;
  bytes << entrada.rdbuf();
  if (!entrada) {
    throw std::runtime_error("cannot read " + archivo.string());
  }
  return std::move(bytes).str();
}

xmlDocPtr Analizar(const std::string& bytes) {
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (doc == nullptr) {
    throw std::runtime_error("libxml2 cannot parse the benchmark's document");
  }
  return doc;
}

// The peak resident set, reset before each benchmark.
long Kilobytes(const char* campo) {
  std::ifstream status("/proc/self/status");
  std::string linea;
  while (std::getline(status, linea)) {
    if (linea.rfind(campo, 0) == 0) {
      return std::stol(linea.substr(std::strlen(campo)));
    }
  }
  return -1;
}

long ReiniciarPico() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return Kilobytes("VmRSS:");
}

void Medir(benchmark::State& state, long antes) {
  state.counters["rss_before_MB"] = static_cast<double>(antes) / 1024.0;
  state.counters["peak_MB"] = static_cast<double>(Kilobytes("VmHWM:")) / 1024.0;
}

void Importacion(benchmark::State& state, int factor) {
  const Centro& c = Preparar(factor);
  const long antes = ReiniciarPico();
  for (auto _ : state) {
    Importar(c);
  }
  Medir(state, antes);
  state.counters["doc_MB"] = static_cast<double>(fs::file_size(c.documento)) / 1e6;
}

void SueloImportacion(benchmark::State& state, int factor) {
  const Centro& c = Preparar(factor);
  uintmax_t mayor = 0;
  for (const auto& [nombre, bytes] : c.tablasImportadas) {
    mayor = std::max(mayor, bytes);
  }
  const std::string relleno(mayor, 'x');
  const long antes = ReiniciarPico();
  for (auto _ : state) {
    const std::string bytes = LeerTodo(c.documento);
    xmlFreeDoc(Analizar(bytes));
    for (const auto& [nombre, tamano] : c.tablasImportadas) {
      EscribirSincronizado(c.suelo / nombre, relleno.data(), tamano);
    }
  }
  Medir(state, antes);
}

void Exportacion(benchmark::State& state, int factor) {
  const Centro& c = Preparar(factor);
  const long antes = ReiniciarPico();
  for (auto _ : state) {
    Exportar(c);
  }
  Medir(state, antes);
  state.counters["entries"] = static_cast<double>(c.entradas);
  state.counters["output_MB"] = static_cast<double>(fs::file_size(Salida(c))) / 1e6;
}

void SueloExportacion(benchmark::State& state, int factor) {
  const Centro& c = Preparar(factor);
  const uintmax_t bytesSalida = fs::file_size(Salida(c));
  const fs::path destino = c.suelo / "salida.xml";
  const fs::path temporal = c.suelo / "salida.xml.tmp";
  // A value's size: the output's pieces are its names, values and tags.
  const std::string pieza(32, 'x');
  const long antes = ReiniciarPico();
  for (auto _ : state) {
    for (const fs::path& tabla : c.tablasLeidas) {
      benchmark::DoNotOptimize(LeerTodo(tabla));
    }
    std::FILE* salida = std::fopen(temporal.c_str(), "wb");
    if (salida == nullptr) {
      Fallar("fopen", temporal);
    }
    for (uintmax_t escritos = 0; escritos < bytesSalida; escritos += pieza.size()) {
      const size_t n =
          static_cast<size_t>(std::min<uintmax_t>(pieza.size(), bytesSalida - escritos));
      if (std::fwrite(pieza.data(), 1, n, salida) != n) {
        Fallar("fwrite", temporal);
      }
    }
    if (std::fflush(salida) != 0 || ::fsync(::fileno(salida)) != 0) {
      Fallar("fsync", temporal);
    }
    std::fclose(salida);
    fs::rename(temporal, destino);
  }
  Medir(state, antes);
}

// What each benchmark took, kept for the summary table.
struct Resultado {
  double ms = 0;
  double cpuMs = 0;  // the process's CPU time: what waiting on the disk does not count
  double picoMB = 0;
  double antesMB = 0;
  double tamanoMB = 0;  // the output (export) or the document (import)
};
std::map<std::string, Resultado> resultados;

class Informador : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With --benchmark_repetitions the summary takes the medians.
      const bool mediana = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type != Run::RT_Iteration && !mediana) || run.error_occurred) {
        continue;
      }
      Resultado r;
      r.ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
             benchmark::GetTimeUnitMultiplier(run.time_unit);
      r.cpuMs = run.GetAdjustedCPUTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (auto i = run.counters.find("peak_MB"); i != run.counters.end()) {
        r.picoMB = i->second.value;
      }
      if (auto i = run.counters.find("rss_before_MB"); i != run.counters.end()) {
        r.antesMB = i->second.value;
      }
      for (const char* tamano : {"output_MB", "doc_MB"}) {
        if (auto i = run.counters.find(tamano); i != run.counters.end()) {
          r.tamanoMB = i->second.value;
        }
      }
      resultados[run.run_name.function_name] = r;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string Nombre(const char* que, int factor) {
  return std::string(que) + "/" + std::to_string(factor);
}

// The goals: the export within 2x of its floor and its added memory within
// 3x of its output; the import within 1.5x of its floor; growth from the
// smallest to the largest size within 1.3x of linear.
constexpr double kRazonExportacion = 2.0;
constexpr double kMemoriaExportacion = 3.0;
constexpr double kRazonImportacion = 1.5;
constexpr double kCrecimiento = 1.3;

const char* Cumple(bool si) {
  return si ? "ok" : "MISSED";
}

void ImprimirTabla(const std::vector<int>& factores) {
  std::printf("\n%-11s %5s %9s %9s %6s %5s %8s %8s %6s %9s %9s %9s %8s %9s %5s\n", "run", "size",
              "run ms", "floor ms", "ratio", "goal", "run cpu", "flr cpu", "ratio", "peak MB",
              "floor pk", "added MB", "size MB", "added/sz", "goal");
  for (const char* que : {"Importacion", "Exportacion"}) {
    const bool exporta = std::string(que) == "Exportacion";
    const std::string suelo = std::string("Suelo") + que;
    for (int f : factores) {
      const Resultado& r = resultados[Nombre(que, f)];
      const Resultado& s = resultados[Nombre(suelo.c_str(), f)];
      const double razon = s.ms > 0 ? r.ms / s.ms : 0.0;
      const double anadido = r.picoMB - r.antesMB;
      const double veces = r.tamanoMB > 0 ? anadido / r.tamanoMB : 0.0;
      std::printf(
          "%-11s %4dx %9.1f %9.1f %6.2f %5s %8.1f %8.1f %6.2f %9.1f %9.1f %9.1f %8.1f %9.2f %5s\n",
          que, f, r.ms, s.ms, razon,
          Cumple(razon <= (exporta ? kRazonExportacion : kRazonImportacion)), r.cpuMs, s.cpuMs,
          s.cpuMs > 0 ? r.cpuMs / s.cpuMs : 0.0, r.picoMB, s.picoMB, anadido, r.tamanoMB, veces,
          exporta ? Cumple(veces <= kMemoriaExportacion) : "-");
    }
  }
  std::printf(
      "ms: wall time, the goal's measure; cpu: the process's CPU time, which waiting on a busy\n"
      "disk does not count. peak MB: the run's peak resident set; floor pk: its floor's;\n"
      "added MB: the run's peak less\n"
      "the resident set it started with; size MB: the output (export) or the document (import).\n"
      "Goals: export ratio <= %.1f and added <= %.1fx the output; import ratio <= %.1f.\n",
      kRazonExportacion, kMemoriaExportacion, kRazonImportacion);
  if (factores.size() >= 2) {
    const int a = factores.front();
    const int b = factores.back();
    std::printf("\ngrowth from %dx to %dx against linear (1.00 = linear, goal <= %.1f):\n", a, b,
                kCrecimiento);
    for (const char* que : {"Importacion", "SueloImportacion", "Exportacion", "SueloExportacion"}) {
      const double ta = resultados[Nombre(que, a)].ms;
      const double tb = resultados[Nombre(que, b)].ms;
      const double crecimiento = ta > 0 ? tb / ta / (static_cast<double>(b) / a) : 0.0;
      std::printf(
          "  %-18s %6.2f %s\n", que, crecimiento,
          std::string(que).rfind("Suelo", 0) == 0 ? "" : Cumple(crecimiento <= kCrecimiento));
    }
  }
}

// --factores=1,10,100 chooses the sizes; the rest goes to Google Benchmark.
std::vector<int> Factores(int& argc, char** argv) {
  std::vector<int> factores = {1, 10, 100};
  int escritos = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--factores=", 0) == 0) {
      factores.clear();
      std::stringstream lista(arg.substr(11));
      for (std::string f; std::getline(lista, f, ',');) {
        factores.push_back(std::stoi(f));
      }
    } else {
      argv[escritos++] = argv[i];
    }
  }
  argc = escritos;
  return factores;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> factores = Factores(argc, argv);
  for (int f : factores) {
    for (auto [que, fn] :
         {std::pair{"Importacion", &Importacion}, std::pair{"SueloImportacion", &SueloImportacion},
          std::pair{"Exportacion", &Exportacion},
          std::pair{"SueloExportacion", &SueloExportacion}}) {
      benchmark::RegisterBenchmark(Nombre(que, f).c_str(), fn, f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  Informador informador;
  benchmark::RunSpecifiedBenchmarks(&informador);
  benchmark::Shutdown();
  ImprimirTabla(factores);
  return 0;
}
