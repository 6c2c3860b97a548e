// Another program holds a working table while a run needs it.
#include <gmock/gmock.h>
#ifndef _WIN32
#include <sys/file.h>
#endif

#include <functional>
#include <memory>

#include "Fallos.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {
namespace {

using platform::OpenMode;

// The ways another program holds a table: as the host does, or as other
// programs of the system do: locking the whole file with flock() on Linux,
// opening it with a share mode of their own on Windows.
struct Retencion {
  const char* nombre;
  std::function<std::unique_ptr<TablaRetenida>(const fs::path& dir, const std::string& archivo)>
      retener;
};
template <typename Modo>
Retencion Retener(const char* nombre, Modo modo) {
  return {nombre, [modo](const fs::path& dir, const std::string& archivo) {
            return std::make_unique<TablaRetenida>(dir, archivo, modo);
          }};
}
const Retencion kRetenciones[] = {
    Retener("exclusive", OpenMode::Exclusive),
    Retener("shared", OpenMode::Shared),
#ifdef _WIN32
    Retener("letting others only read", ConCompartir{kCompartirLectura}),
    Retener("letting others read, write and delete", ConCompartir{kCompartirTodo}),
#else
    Retener("flock LOCK_EX", ConFlock{LOCK_EX}),
    Retener("flock LOCK_SH", ConFlock{LOCK_SH}),
#endif
};

// The import rebuilds every table, so a table held in any way stops it.
TEST_F(FallosTest, ATableHeldByAnotherProgramStopsTheImport) {
  for (const Retencion& r : kRetenciones) {
    for (const std::string& tabla : kTablasImportacion) {
      SCOPED_TRACE(tabla + " held " + r.nombre);
      // A stopped import leaves the tables it had not rebuilt yet dropped.
      Importar();
      ASSERT_TRUE(Completada());
      const auto otro = r.retener(trabajo.path(), tabla + ".DBF");
      ASSERT_TRUE(otro->Abierta());
      estado->resultado = 0;
      Importar();
      ComprobarFallo(tabla);
    }
  }
  // Released, the next import completes.
  Importar();
  EXPECT_TRUE(Completada());
}

// The level table is only read: another reader does not stop the import, a
// writer does.
TEST_F(FallosTest, TheLevelTableMayBeReadButNotWrittenByAnotherProgram) {
  {
    TablaRetenida lector(programa.path(), "NIVELLARI.dbf", OpenMode::Shared);
    ASSERT_TRUE(lector.Abierta());
    Importar();
    EXPECT_TRUE(Completada()) << ::testing::PrintToString(ui.llamadas);
  }
  TablaRetenida escritor(programa.path(), "NIVELLARI.dbf", OpenMode::Exclusive);
  ASSERT_TRUE(escritor.Abierta());
  estado->resultado = 0;
  Importar();
  ComprobarFallo("NIVELLARI");
}

// The export needs its nine tables for itself: a reader stops it as a
// writer does, and nothing is written.
TEST_F(FallosTest, ATableHeldByAnotherProgramStopsTheExport) {
  Preparar();
  for (const Retencion& r : kRetenciones) {
    for (const std::string& tabla : kTablasExportacion) {
      SCOPED_TRACE(tabla + " held " + r.nombre);
      const auto otro = r.retener(trabajo.path(), tabla + ".DBF");
      ASSERT_TRUE(otro->Abierta());
      Exportar();
      ComprobarFallo(tabla);
      EXPECT_FALSE(fs::exists(Salida(muestra)));
    }
  }
  Exportar();
  EXPECT_TRUE(Completada());
  EXPECT_TRUE(fs::exists(Salida(muestra)));
}

// PERIODOS is only read by the export, through a table of its own: another
// reader does not stop it, a writer does.
TEST_F(FallosTest, PeriodosMayBeReadButNotWrittenByAnotherProgramDuringAnExport) {
  Preparar();
  {
    TablaRetenida lector(trabajo.path(), "PERIODOS.DBF", OpenMode::Shared);
    ASSERT_TRUE(lector.Abierta());
    Exportar();
    EXPECT_TRUE(Completada()) << ::testing::PrintToString(ui.llamadas);
  }
  fs::remove(Salida(muestra));
  TablaRetenida escritor(trabajo.path(), "PERIODOS.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(escritor.Abierta());
  estado->resultado = 0;
  Exportar();
  ComprobarFallo("PERIODOS");
  EXPECT_FALSE(fs::exists(Salida(muestra)));
}

}  // namespace
}  // namespace trasvelo::test
