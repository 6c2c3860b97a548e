/*
 * Gives each fault test temporary working, program and document folders, holding a copy of the
 * level table and the sample document, and a program state that points at them. Importar and
 * Exportar reset the scripted interface before each run, so the calls, messages and errors it
 * records belong to that run alone. Preparar runs an import and then the demo solver, so that an
 * export has a timetable to write. ComprobarFallo and Finalizada judge a run by those messages,
 * while ErroresDeLectura and SinFecha check what a run left on disk.
 */
#include "Fallos.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "core/Mensajes.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/Importacion.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "tools/ResolverDemo.h"

namespace trasvelo::test {

const std::vector<std::string> kTablasImportacion = {
    "ASIGNOMT", "ASIGNOMT2", "PROFT",      "AULAT",       "CURSOST",
    "GRUPOST",  "ASIGT",     "DIASHORAST", "DIASHORAST2", "PERIODOS"};
const std::vector<std::string> kTablasExportacion = {"SOLUC",     "GRUPOST",    "CURSOST",
                                                     "PROFT",     "AULAT",      "ASIGNOMT",
                                                     "ASIGNOMT2", "DIASHORAST", "ASIGT"};

// documentos is declared before muestra, so that folder already exists when muestra is built from
// it.
FallosTest::FallosTest() : muestra(documentos / "centro.xml") {
  UsarTrabajo(trabajo.path());
  fs::copy_file(platform::ProgramDirectory() / "NIVELLARI.dbf", programa / "NIVELLARI.dbf");
  fs::copy_file(SourceDir() / "data/muestra/centro.xml", muestra);
}

void FallosTest::UsarTrabajo(const fs::path& dir) {
  estado = std::make_unique<core::EstadoPrograma>(core::Directorios{dir, programa.path()});
}

void ImportarAmbosMarcos(core::EstadoPrograma& estado, InterfazGuionizada& ui,
                         const fs::path& documento) {
  // A fresh interface drops the calls and messages of any earlier run.
  ui = InterfazGuionizada();
  ui.archivos.push_back(documento);
  // One choice naming both frames, each padded with spaces.
  ui.marcos.push_back(Eleccion("JM        JT        "));
  core::Importar(estado, ui);
}

void FallosTest::Importar(const fs::path& documento) {
  ImportarAmbosMarcos(*estado, ui, documento);
}

void FallosTest::Exportar(const fs::path& documento) {
  ui = InterfazGuionizada();
  ui.archivos.push_back(documento);
  core::Exportar(*estado, ui);
}

void FallosTest::Preparar() {
  Importar();
  ASSERT_TRUE(Completada()) << ::testing::PrintToString(ui.llamadas);
  tools::ResolverDemo(estado->directorios.trabajo);
  // Clears whatever result the import left, because ComprobarFallo expects a failed run to keep it
  // at 0.
  estado->resultado = 0;
}

fs::path FallosTest::Salida(const fs::path& documento) {
  return documento.parent_path() / ("ResultadoVelmos" + documento.filename().string());
}

bool FallosTest::Completada() const {
  return Finalizada(ui);
}

bool Finalizada(const InterfazGuionizada& ui) {
  const auto mensajes = ui.Mensajes();
  // "Proceso finalizado", with the count of notices when there are some.
  return std::any_of(mensajes.begin(), mensajes.end(), [](const std::string& m) {
    // rfind at position 0 is a prefix test, so the notice count that may follow the text does not
    // matter.
    return m.rfind(core::mensajes::kProcesoFinalizado, 0) == 0;
  });
}

namespace {

// `texto` holds `nombre` as a whole word: ASIGNOMT is not ASIGNOMT2.
bool Nombra(const std::string& texto, const std::string& nombre) {
  auto palabra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = texto.find(nombre); i != std::string::npos; i = texto.find(nombre, i + 1)) {
    const size_t fin = i + nombre.size();
    // Searching "ASIGNOMT2 held" for ASIGNOMT finds it at 0, but texto[8] is '2', so the search
    // moves on. Slashes and dots count as boundaries, so a name inside a full path matches.
    if ((i == 0 || !palabra(texto[i - 1])) && (fin == texto.size() || !palabra(texto[fin])))
      return true;
  }
  return false;
}

}  // namespace

void FallosTest::ComprobarFallo(const std::string& nombre) {
  const auto errores = ui.Errores();
  // Demands exactly one error, and stops before errores[0] is read when there are none.
  ASSERT_EQ(errores.size(), 1u) << ::testing::PrintToString(ui.llamadas);
  EXPECT_TRUE(Nombra(errores[0], nombre)) << errores[0];
  EXPECT_FALSE(Completada());
  EXPECT_EQ(estado->resultado, 0);
  EXPECT_EQ(ui.Veces("DesactivarBotones"), 0);
  // Every busy cursor that was set must have been put back.
  EXPECT_EQ(ui.Veces("Cursor: 1"), ui.Veces("Cursor: 0"));
}

std::vector<std::string> ErroresDeLectura(const fs::path& dir) {
  std::vector<std::string> errores;
  for (const auto& e : fs::directory_iterator(dir)) {
    // The extension is compared in upper case, so NIVELLARI.dbf is checked too.
    if (platform::UpperAscii(e.path().extension().string()) != ".DBF") {
      continue;
    }
    try {
      platform::Table t(dir, e.path().filename().string());
      t.Open(platform::OpenMode::Shared);
      long filas = 0;
      for (t.First(); !t.Eof(); t.Next()) {
        for (const auto& campo : t.Fields()) {
          (void)t.AsString(campo.name);
        }
        ++filas;
      }
      // A table that is cut short, or whose header count is too large, reads fewer rows than it
      // claims.
      if (filas != t.RecordCount()) {
        errores.push_back(e.path().filename().string() + ": " + std::to_string(filas) +
                          " records read, " + std::to_string(t.RecordCount()) + " counted");
      }
    } catch (const platform::Error& error) {
      // One failing table adds its message and the loop goes on to the others.
      errores.push_back(error.what());
    }
  }
  return errores;
}

std::string SinFecha(const std::string& documento) {
  // Every fecha attribute becomes "-", so two exports can be compared byte for byte.
  static const std::regex fecha(R"(fecha="[^"]*")");
  return std::regex_replace(documento, fecha, "fecha=\"-\"");
}

}  // namespace trasvelo::test
