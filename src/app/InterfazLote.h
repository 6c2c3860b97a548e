#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/InterfazUsuario.h"

// The batch command's user interface: the file comes from the command line,
// messages go to standard output ("Proceso finalizado") or standard error
// (every failure, and the run report: one summary line per group of
// notices and, when asked for, each notice), the time frames come from
// --marcos. It never prompts: codes that an import would give another
// meaning are listed, and the import goes on unless it was told to stop
// (--parar-si-cambian).
namespace trasvelo::app {

// Text for the terminal: data of documents and tables may hold control
// characters (an escape sequence), shown escaped; the line breaks of the
// messages' own (LF or CR LF) stay.
std::string ParaTerminal(const std::string& texto);

class InterfazLote : public core::InterfazUsuario {
 public:
  // `detalle`: every notice under its group's summary line, not only the
  // summary. `pararSiCambian`: an import that would give codes another
  // meaning stops before it changes anything.
  InterfazLote(std::filesystem::path archivo, std::optional<std::vector<std::string>> marcos,
               bool detalle = false, bool pararSiCambian = false);

  std::optional<std::filesystem::path> ElegirArchivo(const core::DialogoArchivo&) override;
  void MostrarMensaje(const std::string& texto) override;
  void MostrarInforme(const std::string& texto, const core::Informe& informe) override;
  void MostrarError(const std::string& texto) override;
  // The report on standard error: "Resumen: 146 entradas de SOLUC con DIA
  // 0: no se exportan" per group, with detail each notice after its group
  // as "Aviso: SOLUC, registro 7, ...".
  void MostrarAvisos(const core::Informe& informe);
  void CursorEspera(bool) override {}
  core::EleccionMarcos ElegirMarcos(const platform::XmlDocument& documento,
                                    const std::filesystem::path& archivoXML,
                                    size_t marcosDelRecorrido) override;
  // The changes on standard error, a heading with the count per table and then
  // one "Código: " line per change; false with --parar-si-cambian.
  bool ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) override;
  void DesactivarBotones() override {}
  void CerrarVentana() override {}

 private:
  std::filesystem::path archivo_;
  std::optional<std::vector<std::string>> marcos_;
  bool detalle_;
  bool pararSiCambian_;
};

}  // namespace trasvelo::app
