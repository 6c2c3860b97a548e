#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/Informe.h"

// The end of a run that has something to report: the message with a button
// that opens the report, and the report in a window of its own, one line
// per group of notices with the notices under it, which the user can save
// as CSV or copy.
namespace trasvelo::ui::win32 {

// The message box of `texto` with "Ver informe…" beside OK; true when the
// user asked for the report.
bool MostrarMensajeConInforme(HWND propietario, const std::string& texto,
                              const std::function<void()>& f1);

// The report window; "Guardar…" proposes `carpeta`, the document's folder.
void MostrarVentanaInforme(HWND propietario, const core::Informe& informe,
                           const std::filesystem::path& carpeta, const std::function<void()>& f1);

}  // namespace trasvelo::ui::win32
