#pragma once

// Large inputs for the benchmarks: the exchange document of a big school and
// the solved timetable of its import, at any multiple of its size.
//
// One copy of the big school holds 12 courses, 60 units (five per course),
// 220 subjects over the courses, 20 activities, 150 teachers, 60 rooms, and
// two time frames of 12 slots each. Copy c of a document keeps the data of
// copy 0 with its keys made distinct (course keys stay whole numbers), and
// its names too, so that every table grows with the factor. Copy 0 uses
// course keys that the level table knows, and frames JM and JT, the two that
// the benchmarks choose. Everything is drawn from a fixed seed per copy: the
// same factor gives the same bytes, and copy c is the same in every factor.

#include <filesystem>
#include <optional>
#include <string>

#include "core/InterfazUsuario.h"

namespace trasvelo::bench {

namespace fs = std::filesystem;

// The choice of the time-frame chooser that the benchmarks make: both
// frames of copy 0.
inline constexpr const char* kMarcosElegidos = "JM        JT        ";

// The exchange document of `factor` copies of the big school, UTF-8 XML.
std::string DocumentoGrande(int factor);

// Writes SOLUC.DBF into `trabajo` from the working tables of an import
// there: 4 000 entries for every 150 teachers of PROFT, each teacher's
// entries in one run, on distinct slots of both frames (days 1 to 5);
// mostly lessons of ASIGT (subject, group, a room of AULAT or none), every
// ninth an activity of ASIGNOMT, and one entry in ten teachers' first on
// day 0. Returns the number of entries written.
long EscribirSolucGrande(const fs::path& trabajo);

// A new directory under the system's temporary directory, removed with
// everything in it when the program ends.
fs::path DirectorioTemporal(const std::string& prefijo);

// Answers every question of a run without a person: this document, both
// frames of copy 0; the last message and error are kept for the checks.
class InterfazBanco : public core::InterfazUsuario {
 public:
  explicit InterfazBanco(fs::path documento) : documento_(std::move(documento)) {}
  std::optional<fs::path> ElegirArchivo(const core::DialogoArchivo&) override { return documento_; }
  void MostrarMensaje(const std::string& texto) override { ultimo = texto; }
  void MostrarError(const std::string& texto) override { error = texto; }
  void CursorEspera(bool) override {}
  core::EleccionMarcos ElegirMarcos(const platform::XmlDocument&, const fs::path&,
                                    size_t) override {
    return {true, kMarcosElegidos};
  }
  bool ConfirmarCambiosCodigos(const core::CambiosCodigos&) override { return true; }
  void DesactivarBotones() override {}
  void CerrarVentana() override {}

  std::string ultimo;
  std::string error;

 private:
  fs::path documento_;
};

}  // namespace trasvelo::bench
