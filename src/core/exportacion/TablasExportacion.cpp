#include "core/exportacion/TablasExportacion.h"

#include <stdexcept>
#include <string>

namespace trasvelo::core {

TablasExportacion::TablasExportacion(const std::filesystem::path& trabajo)
    : soluc_(trabajo, std::string(catalogo::kSoluc)) {
  for (const catalogo::Tabla* tabla : catalogo::kTablas) {
    if (tabla->exportacion == catalogo::UsoExportacion::Exclusivo)
      tablas_.emplace_back(tabla, platform::Table(trabajo, std::string(tabla->nombre)));
  }
  // One that fails leaves the others to their destructors, which close them.
  soluc_.Open(platform::OpenMode::Exclusive);
  for (auto& [entrada, tabla] : tablas_)
    tabla.Open(platform::OpenMode::Exclusive);
}

TablasExportacion::~TablasExportacion() {
  Cerrar();
}

platform::Table& TablasExportacion::De(const catalogo::Tabla& tabla) {
  for (auto& [entrada, abierta] : tablas_) {
    if (entrada == &tabla)
      return abierta;
  }
  throw std::logic_error("la exportación no lee la tabla " + std::string(tabla.nombre));
}

void TablasExportacion::Cerrar() noexcept {
  const auto cerrar = [](platform::Table& tabla) noexcept {
    try {
      tabla.Close();
    } catch (...) {
      // Closing after a failure must not hide the failure being reported.
    }
  };
  cerrar(soluc_);
  for (auto& [entrada, tabla] : tablas_)
    cerrar(tabla);
}

}  // namespace trasvelo::core
