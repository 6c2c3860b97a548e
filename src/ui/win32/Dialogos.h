#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/Informe.h"
#include "core/InterfazUsuario.h"

// The standard dialogs of the Win32 windows: the file dialog, the message
// boxes and the report of a completed run. `propietario` may be null.
namespace trasvelo::ui::win32 {

// The file-open dialog: a name typed for a file that does not exist is
// accepted too (the caller checks), a bare name gets the default extension.
std::optional<std::filesystem::path> ElegirArchivo(HWND propietario,
                                                   const core::DialogoArchivo& dialogo);

enum class Icono { Informacion, Advertencia, Error };
// A message box titled "Trasvelo"; returns when the user dismisses it.
void MostrarMensaje(HWND propietario, const std::string& texto, Icono icono);

// The message of a completed run with its report below it, in a window of
// its own; returns when the user closes it. `f1`: help.
void MostrarInforme(HWND propietario, const std::string& texto, const core::Informe& informe,
                    const std::function<void()>& f1);

}  // namespace trasvelo::ui::win32
