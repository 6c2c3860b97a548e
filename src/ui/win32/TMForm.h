#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"
#include "core/MainForm.h"
#include "ui/win32/Comun.h"

namespace trasvelo::ui {
class Ayuda;
}

namespace trasvelo::ui::win32 {

class TPlantillas;

// The main window on the Win32 API: two direction buttons over gradient
// panels, the close and help buttons. It only wires its controls to the
// core handlers and shows what they ask the user through
// core::InterfazUsuario. Started by a host program with a direction and the
// handle of one of its windows, it becomes a borderless child of that
// window, follows its size and ends when it goes.
class TMForm : public core::InterfazUsuario {
 public:
  // Creating the window runs FormCreate with the command line `argumentos`
  // (without the program name).
  TMForm(core::EstadoPrograma& estado, std::vector<std::string> argumentos, Ayuda& ayuda);
  ~TMForm() override;
  TMForm(const TMForm&) = delete;
  TMForm& operator=(const TMForm&) = delete;

  // Start-up and the message loop: shows the command line's conversion
  // error, embeds the window into the host window when there is one, shows
  // the window, starts the direction named on the command line, and returns
  // when the window has closed and reported to the host.
  int Ejecutar();

  HWND Ventana() const { return ventana_; }

  // core::InterfazUsuario
  std::optional<std::filesystem::path> ElegirArchivo(const core::DialogoArchivo& dialogo) override;
  void MostrarMensaje(const std::string& texto) override;
  void MostrarInforme(const std::string& texto, const core::Informe& informe) override;
  void MostrarAdvertencia(const std::string& texto) override;
  bool Confirmar(const std::string& texto) override;
  bool ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) override;
  void MostrarError(const std::string& texto) override;
  void CursorEspera(bool activo) override;
  core::EleccionMarcos ElegirMarcos(const platform::XmlDocument& documento,
                                    const std::filesystem::path& archivoXML,
                                    size_t marcosDelRecorrido) override;
  void DesactivarBotones() override;
  void CerrarVentana() override;

 private:
  static LRESULT CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
  LRESULT Mensaje(UINT mensaje, WPARAM w, LPARAM l);
  void CrearVentana();
  void Disponer(UINT dpi);
  // The buttons' glyphs, made by Disponer for the resolution.
  void PonerGlifos();
  void Incrustar(HWND anfitrion);
  // Centred in the host's client area; true when the host still exists.
  bool SeguirAnfitrion();
  void FormShow();
  template <typename Accion>
  void Ejecutar(Accion&& accion);
  void Ayuda();
  // The window's menu (right button): put back the tables an import replaced.
  void Menu(LPARAM posicion);
  // A document dropped on the window becomes the next run's file.
  void Soltar(HDROP soltados);
  // Owner of the dialogs: the host's top-level window while embedded.
  HWND PadreDialogos() const;
  // Every way of closing, once: a chooser on screen closes without a
  // choice, the report is written, and the message loops end.
  void Cerrar();
  void Abandonar();

  core::EstadoPrograma& estado_;
  std::vector<std::string> argumentos_;
  ui::Ayuda& ayuda_;
  core::Arranque arranque_;
  HWND ventana_ = nullptr;
  HWND anfitrion_ = nullptr;
  SIZE clienteAnfitrion_{};
  bool cerrada_ = false;
  bool saliendo_ = false;
  bool cursorEspera_ = false;
  TPlantillas* plantillas_ = nullptr;

  UINT dpi_ = 96;
  Fuentes fuentes_;
  HICON glifoAceptar_ = nullptr;
  HICON glifoCerrar_ = nullptr;
  std::vector<Control> controles_;
  Fondo fondo_;
};

}  // namespace trasvelo::ui::win32
