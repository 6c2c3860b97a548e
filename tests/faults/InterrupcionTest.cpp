// A run killed half-way, as by a power cut or the task manager: whatever
// tables it leaves behind open and read whole.
#include <gmock/gmock.h>

#include <chrono>
#include <random>
#include <thread>

#include "Fallos.h"
#include "core/copias/CopiasSeguridad.h"
#include "platform/Paths.h"
#include "support/Child.h"

namespace trasvelo::test {
namespace {

using ::testing::IsEmpty;
using Reloj = std::chrono::steady_clock;

// An import run by another process (importacion_hija, given `argumentos`)
// and killed `espera` after it began; true when the kill came before the end.
bool MatarTras(std::chrono::microseconds espera, const std::vector<std::string>& argumentos) {
  Ayudante hija("importacion_hija", argumentos);
  if (hija.Leer() != 'y') {
    ADD_FAILURE() << "the import did not start; exit status " << hija.Esperar();
    return false;
  }
  std::this_thread::sleep_for(espera);
  hija.Matar();
  return hija.Esperar() == Ayudante::kMatado;
}

TEST_F(FallosTest, AnImportKilledAtAnyPointLeavesReadableTables) {
  // How long one import takes here, to spread the kills over it.
  const auto inicio = Reloj::now();
  Importar();
  ASSERT_TRUE(Completada());
  const auto duracion =
      std::chrono::duration_cast<std::chrono::microseconds>(Reloj::now() - inicio);

  // The same import in another process.
  const std::vector<std::string> argumentos = {platform::PathText(trabajo.path()),
                                               platform::PathText(programa.path()),
                                               platform::PathText(muestra)};
  std::mt19937 azar(20261211);
  std::uniform_int_distribution<long> momento(0, duracion.count() * 11 / 10);
  int interrumpidas = 0;
  for (int vez = 0; vez < 30; ++vez) {
    const std::chrono::microseconds espera(momento(azar));
    SCOPED_TRACE("killed after " + std::to_string(espera.count()) + " us");
    interrumpidas += MatarTras(espera, argumentos);
    EXPECT_THAT(ErroresDeLectura(trabajo.path()), IsEmpty());
  }
  // Most kills land inside the run (the child says when it begins).
  EXPECT_GE(interrumpidas, 10);
  // The next import completes and replaces whatever was left.
  Importar();
  EXPECT_TRUE(Completada());
  EXPECT_THAT(ErroresDeLectura(trabajo.path()), IsEmpty());
}

// Runs killed while they copy the tables or write them leave hidden
// folders and files behind; the next run removes them, and every copy that
// is listed holds whole tables.
TEST_F(FallosTest, WhatKilledRunsLeaveTheNextRunRemoves) {
  TempDir datos;
  const fs::path copias = datos / "copias";
  estado->directorios.copias = copias;
  Importar();
  ASSERT_TRUE(Completada());
  const auto inicio = Reloj::now();
  Importar();  // the first one with a copy
  ASSERT_TRUE(Completada());
  const auto duracion =
      std::chrono::duration_cast<std::chrono::microseconds>(Reloj::now() - inicio);

  const std::vector<std::string> argumentos = {
      platform::PathText(trabajo.path()), platform::PathText(programa.path()),
      platform::PathText(muestra), platform::PathText(copias)};
  std::mt19937 azar(20261213);
  std::uniform_int_distribution<long> momento(0, duracion.count());
  for (int vez = 0; vez < 20; ++vez)
    MatarTras(std::chrono::microseconds(momento(azar)), argumentos);
  Importar();
  EXPECT_TRUE(Completada());

  auto ocultos = [](const fs::path& dir) {
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(dir)) {
      const std::string nombre = entrada.path().filename().string();
      if (nombre[0] == '.' && nombre != core::kArchivoReserva)
        nombres.push_back(nombre);
    }
    return nombres;
  };
  EXPECT_THAT(ocultos(trabajo.path()), IsEmpty());
  EXPECT_THAT(ocultos(copias), IsEmpty());
  const auto hechas = core::ListarCopias(copias);
  EXPECT_GE(hechas.size(), 2u);
  for (const fs::path& copia : hechas)
    EXPECT_THAT(ErroresDeLectura(copia), IsEmpty()) << copia;
}

}  // namespace
}  // namespace trasvelo::test
