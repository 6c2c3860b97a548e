// trasvelo-lote: the conversion without a window, for scripted use.
//
//   trasvelo-lote exportar ARCHIVO.xml [--marcos CODIGO[,CODIGO]] [--prueba]
//                 [--parar-si-cambian] [--informe CSV] [--detalle]
//   trasvelo-lote importar ARCHIVO.xml [--prueba] [--informe CSV] [--detalle]
//   trasvelo-lote restaurar [CARPETA]
//
// The command words are the host program's: "exportar" carries an exchange
// document into the working tables, "importar" writes the solved timetable
// back into one; "restaurar" puts back the working tables that an import
// replaced. Exit status 0 when the run completed, 1 when it ended on a
// failure, 2 for a wrong command line.
#include <clocale>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/InterfazLote.h"
#include "core/Catalogo.h"
#include "core/EstadoPrograma.h"
#include "core/MainForm.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Importacion.h"
#include "platform/AtomicFile.h"
#include "platform/Console.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

namespace {

constexpr const char* kUso =
    "Uso:\n"
    "  trasvelo-lote exportar ARCHIVO.xml [--marcos CODIGO[,CODIGO]] [--prueba]\n"
    "                [--parar-si-cambian] [--informe CSV] [--detalle]\n"
    "      Racima -> Velmora: reconstruye las tablas de trabajo desde el documento.\n"
    "      --marcos elige uno o dos marcos horarios por su código cuando el\n"
    "      documento tiene varios. Antes de borrar ninguna tabla se copian las\n"
    "      que se van a sustituir (ver restaurar), y se listan los códigos que\n"
    "      cambiarían de significado (líneas 'Código:' en la salida de errores).\n"
    "      --parar-si-cambian termina entonces sin cambiar nada, con código 1.\n"
    "  trasvelo-lote importar ARCHIVO.xml [--prueba] [--informe CSV] [--detalle]\n"
    "      Velmora -> Racima: escribe ResultadoVelmos<ARCHIVO.xml> junto al documento.\n"
    "  trasvelo-lote restaurar [CARPETA]\n"
    "      Devuelve al directorio de trabajo las tablas de la copia más reciente\n"
    "      (o de CARPETA) que hizo una importación.\n"
    "\n"
    "  --prueba   hace todo el proceso sin escribir nada: exportar importa en un\n"
    "             directorio temporal, muestra los registros de cada tabla y los\n"
    "             códigos que cambiarían de significado;\n"
    "             importar construye el documento en memoria y muestra cuántos\n"
    "             profesores y actividades tendría.\n"
    "  --informe CSV  escribe el informe del proceso (lo que no se ha pasado o se\n"
    "             ha cambiado) en el archivo CSV; cada aviso sale también por la\n"
    "             salida de errores, uno por línea. No puede ser el documento, el\n"
    "             de resultado ni un archivo del directorio de trabajo.\n"
    "  --detalle  lista cada aviso por la salida de errores. Sin --detalle ni\n"
    "             --informe sale una línea de resumen por cada clase de aviso.\n"
    "\n"
    "Directorio de trabajo: $WINEPREFIX/drive_c/VTEMP (o ~/.wine/drive_c/VTEMP).\n"
    "Copias: $XDG_DATA_HOME/trasvelo/copias (o ~/.local/share/trasvelo/copias);\n"
    "se guardan las diez últimas.\n";

int Uso(const std::string& problema) {
  if (!problema.empty())
    trasvelo::platform::WriteError("trasvelo-lote: " + trasvelo::app::ParaTerminal(problema) +
                                   "\n\n");
  trasvelo::platform::WriteError(kUso);
  return 2;
}

std::vector<std::string> Separar(const std::string& lista) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (;;) {
    size_t coma = lista.find(',', inicio);
    partes.push_back(lista.substr(inicio, coma - inicio));
    if (coma == std::string::npos)
      break;
    inicio = coma + 1;
  }
  return partes;
}

// The import into a temporary working directory, with a copy of the level
// table as its program directory: of the real working directory only the
// tables that hold codes are read, to list the codes that would change
// meaning. Prints the record count of every table the import wrote.
int ProbarImportacion(trasvelo::app::InterfazLote& ui, trasvelo::core::Informe& informe) {
  using namespace trasvelo;
  namespace fs = std::filesystem;
  platform::TemporaryDirectory temporal("trasvelo-prueba");
  const fs::path trabajo = temporal.path() / "VTEMP";
  const fs::path programa = temporal.path() / "programa";
  fs::create_directory(trabajo);
  fs::create_directory(programa);
  if (auto niveles =
          platform::FindIgnoreCase(platform::ProgramDirectory(), core::catalogo::kArchivoNiveles)) {
    fs::copy_file(*niveles, programa / niveles->filename());
  }
  core::EstadoPrograma estado(core::Directorios{trabajo, programa});
  core::FormCreate(estado, {});
  core::Importar(estado, ui);
  informe = estado.informe;
  if (estado.resultado != 1)
    return 1;
  const core::CambiosCodigos cambios = core::CompararCodigos(platform::WorkingDirectory(), trabajo);
  core::Informe sinComparar;
  core::AnotarSinComparar(sinComparar, cambios);
  core::AnotarSinComparar(informe, cambios);
  ui.MostrarAvisos(sinComparar);
  if (!cambios.Vacio() && !ui.ConfirmarCambiosCodigos(cambios))
    return 1;
  std::string salida =
      "Prueba en un directorio temporal: el directorio de trabajo no se ha tocado.\n";
  for (const core::catalogo::Tabla* escrita : core::catalogo::kTablas) {
    platform::Table tabla(trabajo, std::string(escrita->nombre));
    tabla.Open(platform::OpenMode::Shared);
    salida +=
        std::string(escrita->nombre) + ": " + std::to_string(tabla.RecordCount()) + " registros\n";
  }
  platform::WriteOutput(salida);
  return 0;
}

// The export's document built in memory and counted; nothing is written.
int ProbarExportacion(trasvelo::app::InterfazLote& ui, trasvelo::core::Informe& informe) {
  using namespace trasvelo;
  core::EstadoPrograma estado(
      core::Directorios{platform::WorkingDirectory(), platform::ProgramDirectory()});
  core::FormCreate(estado, {});
  const auto resumen = core::ProbarExportacion(estado, ui);
  informe = estado.informe;
  if (!resumen)
    return 1;
  ui.MostrarAvisos(estado.informe);
  platform::WriteOutput("Prueba: no se ha escrito ningún documento.\nProfesores: " +
                        std::to_string(resumen->profesores) +
                        "\nActividades: " + std::to_string(resumen->actividades) + "\n");
  return 0;
}

// Whether two paths name one file: the same file when both exist (links
// included), or the same path once made absolute and resolved.
bool MismoArchivo(const std::filesystem::path& a, const std::filesystem::path& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec))
    return fs::equivalent(a, b, ec);
  const auto resuelto = [](const fs::path& p) {
    std::error_code e;
    fs::path r = fs::weakly_canonical(fs::absolute(p, e), e);
    return e ? fs::absolute(p, e).lexically_normal() : r;
  };
  return resuelto(a) == resuelto(b);
}

// The report is written last and over whatever its path names: it may not
// be the document, the export's output or a file of the working directory
// (the tables, the host's solution). What is wrong, or nothing.
std::optional<std::string> InformeNoPermitido(const std::filesystem::path& ruta,
                                              const std::filesystem::path& doc) {
  namespace fs = std::filesystem;
  using namespace trasvelo;
  if (MismoArchivo(ruta, doc))
    return "--informe no puede escribir sobre el documento " + platform::PathText(doc);
  fs::path salida = doc.parent_path() / "ResultadoVelmos";
  salida += doc.filename().native();
  if (MismoArchivo(ruta, salida))
    return "--informe no puede escribir sobre el documento de salida " + platform::PathText(salida);
  const fs::path trabajo = platform::WorkingDirectory();
  const fs::path carpeta = ruta.has_parent_path() ? ruta.parent_path() : fs::path(".");
  if (MismoArchivo(carpeta, trabajo)) {
    return "--informe no puede escribir en el directorio de trabajo " +
           platform::PathText(trabajo) + ", donde están las tablas: elija otra carpeta";
  }
  return std::nullopt;
}

// Puts the newest copy, or the one named, back into the working directory.
int Restaurar(const std::optional<std::string>& nombre) {
  using namespace trasvelo;
  namespace fs = std::filesystem;
  const fs::path raiz = core::CarpetaCopiasDelUsuario();
  fs::path carpeta;
  if (nombre) {
    // A bare name is a copy under the root; anything else a path.
    const fs::path dado = platform::PathFromText(*nombre);
    carpeta = dado.has_parent_path() || raiz.empty() ? dado : raiz / dado;
  } else {
    const auto copias = core::ListarCopias(raiz);
    if (copias.empty()) {
      platform::WriteError("Error: No hay ninguna copia de las tablas de trabajo en " +
                           platform::PathText(raiz) + ".\n");
      return 1;
    }
    carpeta = copias.back();
  }
  std::error_code ec;
  if (!fs::is_directory(carpeta, ec)) {
    platform::WriteError("Error: La copia " + platform::PathText(carpeta) + " no existe.\n");
    return 1;
  }
  const fs::path trabajo = platform::WorkingDirectory();
  const auto restaurados = core::RestaurarCopia(carpeta, trabajo);
  std::string salida = "Restaurada la copia " + platform::PathText(carpeta) + " en " +
                       platform::PathText(trabajo) + ":\n";
  for (const auto& archivo : restaurados)
    salida += "  " + archivo + "\n";
  platform::WriteOutput(salida);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trasvelo;
  std::setlocale(LC_TIME, "");  // the export dates its document in the user's format
  const std::vector<std::string> args = platform::CommandArguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    platform::WriteOutput(kUso);
    return 0;
  }
  if (!args.empty() && platform::LowerAscii(args[0]) == "restaurar") {
    if (args.size() > 2)
      return Uso("argumento no válido '" + args[2] + "'");
    if (args.size() == 2 && args[1].rfind("--", 0) == 0)
      return Uso("argumento no válido '" + args[1] + "'");
    try {
      return Restaurar(args.size() == 2 ? std::optional(args[1]) : std::nullopt);
    } catch (const std::exception& e) {
      platform::WriteError("Error: " + app::ParaTerminal(e.what()) + "\n");
      return 1;
    }
  }
  if (args.size() < 2)
    return Uso("faltan argumentos");
  const std::string direccion = platform::LowerAscii(args[0]);
  if (direccion != "exportar" && direccion != "importar") {
    return Uso("dirección desconocida '" + args[0] + "'");
  }
  const std::filesystem::path archivo = platform::PathFromText(args[1]);
  std::optional<std::vector<std::string>> marcos;
  std::optional<std::filesystem::path> csv;
  bool prueba = false;
  bool detalle = false;
  bool pararSiCambian = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--marcos" && i + 1 < args.size() && direccion == "exportar" && !marcos) {
      marcos = Separar(args[++i]);
    } else if (args[i] == "--informe" && i + 1 < args.size() && !csv) {
      csv = platform::PathFromText(args[++i]);
    } else if (args[i] == "--prueba" && !prueba) {
      prueba = true;
    } else if (args[i] == "--detalle" && !detalle) {
      detalle = true;
    } else if (args[i] == "--parar-si-cambian" && direccion == "exportar" && !pararSiCambian) {
      pararSiCambian = true;
    } else {
      return Uso("argumento no válido '" + args[i] + "'");
    }
  }

  if (csv) {
    if (auto problema = InformeNoPermitido(*csv, archivo))
      return Uso(*problema);
  }

  try {
    // With a report file the user wants every notice: on the terminal too.
    app::InterfazLote ui(archivo, marcos, detalle || csv.has_value(), pararSiCambian);
    core::Informe informe;
    int estadoSalida = 1;
    if (prueba) {
      estadoSalida =
          direccion == "exportar" ? ProbarImportacion(ui, informe) : ProbarExportacion(ui, informe);
    } else {
      core::EstadoPrograma estado(core::Directorios{platform::WorkingDirectory(),
                                                    platform::ProgramDirectory(),
                                                    core::CarpetaCopiasDelUsuario()});
      core::FormCreate(estado, {});
      if (direccion == "exportar") {
        core::Importar(estado, ui);
      } else {
        core::Exportar(estado, ui);
      }
      informe = estado.informe;
      estadoSalida = estado.resultado == 1 ? 0 : 1;
    }
    // The report of a run that got to its end, even when it holds nothing,
    // so that the file never tells of an earlier run.
    if (csv && estadoSalida == 0) {
      platform::WriteFileAtomically(*csv, informe.Csv());
    }
    return estadoSalida;
  } catch (const std::exception& e) {
    platform::WriteError("Error: " + app::ParaTerminal(e.what()) + "\n");
    return 1;
  }
}
