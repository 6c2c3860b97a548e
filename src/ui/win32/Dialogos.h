#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/InterfazUsuario.h"

// The standard dialogs of the Win32 windows: the file dialog, the message
// boxes and the report of a completed run. `propietario` may be null.
namespace trasvelo::ui::win32 {

// The system's file dialog, for opening (a name typed for a file that does
// not exist is accepted too) or for saving (an existing file only after
// the user agrees): one filter, a bare name gets the default extension, it
// starts at `inicial` or where the system remembers the user last was.
struct Cuadro {
  std::string titulo;
  std::string etiquetaFiltro;
  std::string patron;
  std::string extension;
  std::string etiqueta;  // the name field's label; empty: the system's
  std::filesystem::path inicial;
  bool guardar = false;
};
std::optional<std::filesystem::path> CuadroArchivo(HWND propietario, const Cuadro& cuadro);

// The file-open dialog: a name typed for a file that does not exist is
// accepted too (the caller checks), a bare name gets the default extension.
// It starts at the document chosen before, or where the system remembers
// the user last chose one; the name field's label says what the direction
// wants.
std::optional<std::filesystem::path> ElegirArchivo(HWND propietario,
                                                   const core::DialogoArchivo& dialogo);

enum class Icono { Informacion, Advertencia, Error };
// A message box titled "Trasvelo"; returns when the user dismisses it.
void MostrarMensaje(HWND propietario, const std::string& texto, Icono icono);

// A yes-or-no question, no by default; true for yes.
bool Confirmar(HWND propietario, const std::string& texto);

// A question with the warning icon, `detalle` on demand and two buttons,
// `si` (the default) and `no`; true when the user chooses `si`. Escape and
// the close box choose `no`.
bool Preguntar(HWND propietario, const std::string& texto, const std::string& detalle,
               const std::string& si, const std::string& no);

}  // namespace trasvelo::ui::win32
