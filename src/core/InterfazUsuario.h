#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/Informe.h"
#include "platform/XmlDom.h"

// The only way the runs reach the user. The Qt window, the batch command and
// the tests each implement it. Messages are UTF-8, like every exception's
// what(); data from documents and tables (Windows-1252) is converted with
// platform::Cp1252ToUtf8 before it enters a message.
namespace trasvelo::core {

struct CambiosCodigos;  // core/CambiosCodigos.h

// The file-open dialog OpenDialogXML.
struct DialogoArchivo {
  std::string titulo = "Archivo XML";
  std::string filtro = "*.xml";  // label and pattern alike
  std::string extension = "xml";
  // What the direction wants, beside the name field.
  std::string etiqueta;
  // The document chosen before in this program run, preselected; empty: the
  // view starts where the user last chose one (in an earlier run too).
  std::filesystem::path inicial;
};

// What one time-frame chooser hands back when it closes.
struct EleccionMarcos {
  bool SeleccionValida = false;
  std::string MarcosSeleccionados;  // 10 or 20 characters when valid
  // The chooser closed without a choice because the window or the
  // application is closing: the run ends there, failed.
  bool Abandonada = false;
};

class InterfazUsuario {
 public:
  virtual ~InterfazUsuario() = default;

  // The chosen file's full path, or nothing when the user cancels.
  virtual std::optional<std::filesystem::path> ElegirArchivo(const DialogoArchivo& dialogo) = 0;
  // A message box; returns when the user dismisses it.
  virtual void MostrarMensaje(const std::string& texto) = 0;
  // The message of a completed run together with its report, which the user
  // can read on demand (a message box's details). Called instead of
  // MostrarMensaje only when the report holds something.
  virtual void MostrarInforme(const std::string& texto, const Informe& informe) {
    (void)informe;
    MostrarMensaje(texto);
  }
  // A refusal the program foresees (no file, a missing table): a message
  // box with the warning icon.
  virtual void MostrarAdvertencia(const std::string& texto) { MostrarMensaje(texto); }
  // A question the user answers yes or no; true for yes. Where nobody can
  // answer, no.
  virtual bool Confirmar(const std::string& texto) {
    (void)texto;
    return false;
  }
  // The error box of the platform, with the error's message.
  virtual void MostrarError(const std::string& texto) = 0;
  // Hour-glass cursor for the whole application on or off.
  virtual void CursorEspera(bool activo) = 0;
  // Shows one time-frame chooser modally over the run's document
  // `documento`, read from `archivoXML`, in which the run found
  // `marcosDelRecorrido` time frames, and returns its outcome. The file is
  // not read again. Throws when the chooser cannot offer the run's choice
  // (the document holds fewer frames).
  virtual EleccionMarcos ElegirMarcos(const platform::XmlDocument& documento,
                                      const std::filesystem::path& archivoXML,
                                      size_t marcosDelRecorrido) = 0;
  // Before an import drops any table, when it would give codes of the tables
  // in place another meaning: shows them (ResumenCambios, LineasCambios) and
  // asks whether to go on. False ends the run there, every table as it was.
  virtual bool ConfirmarCambiosCodigos(const CambiosCodigos& cambios) = 0;
  // Disables BExportar and BImportar.
  virtual void DesactivarBotones() = 0;
  // Closes the main window (FormClose then reports to the host).
  virtual void CerrarVentana() = 0;
};

}  // namespace trasvelo::core
