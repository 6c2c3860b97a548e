#pragma once

#include <windows.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ModeloPlantillas.h"
#include "ui/win32/Comun.h"

namespace trasvelo::ui {
class Ayuda;
}

namespace trasvelo::ui::win32 {

// The time-frame chooser: the frames of the exchange document in one list,
// the name, dates and slots of the frame pointed at, and a button that
// closes it. What it reads and how it judges the selection is
// core::ModeloPlantillas; this class only shows it.
class TPlantillas {
 public:
  // Over the run's document `documento`, read from `archivoXML`, which must
  // outlive the dialog. `marcosDelRecorrido`: the frames that the import
  // found in it; a document with fewer ends the dialog with ErrorCarga().
  TPlantillas(const platform::XmlDocument& documento, std::filesystem::path archivoXML,
              Ayuda& ayuda, HWND propietario, size_t marcosDelRecorrido);
  ~TPlantillas();
  TPlantillas(const TPlantillas&) = delete;
  TPlantillas& operator=(const TPlantillas&) = delete;

  // Shows the dialog modally over its owner; returns when it has closed.
  void MostrarModal();

  // Set when the dialog closes.
  bool SeleccionValida = false;
  std::string MarcosSeleccionados;  // Windows-1252, 10 characters a frame

  std::exception_ptr ErrorCarga() const { return errorCarga_; }

  // Closes the dialog without judging the selection or saying anything: the
  // window or the application is going away under it.
  void Abandonar();
  bool Abandonado() const { return abandonado_; }

 private:
  static LRESULT CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
  LRESULT Mensaje(UINT mensaje, WPARAM w, LPARAM l);
  void CrearVentana();
  void Disponer(UINT dpi);
  void FormActivate();
  void ComboBoxPlantillaChange();
  void ListBox2Click();
  void FormClose();
  void Ayuda();

  const platform::XmlDocument& documento_;
  std::filesystem::path archivoXML_;
  size_t marcosDelRecorrido_;
  ui::Ayuda& ayuda_;
  HWND propietario_;
  HWND ventana_ = nullptr;
  core::ModeloPlantillas modelo_;
  std::exception_ptr errorCarga_;
  bool cerrando_ = false;
  bool cerrado_ = false;
  bool abandonado_ = false;

  UINT dpi_ = 96;
  Fuentes fuentes_;
  std::vector<Control> controles_;
  Fondo fondo_;
};

}  // namespace trasvelo::ui::win32
