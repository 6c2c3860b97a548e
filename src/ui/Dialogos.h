#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/InterfazUsuario.h"

class QSettings;
class QWidget;

// The standard dialogs of the windows. Texts are UTF-8, as every message;
// `padre` may be null (a window embedded into a foreign one
// cannot own dialogs).
namespace trasvelo::ui {

inline constexpr const char* kTituloAplicacion = "Trasvelo";

// The user's settings of the window program (the last document chosen).
QSettings Preferencias();

// The file-open dialog: a name typed for a file that does not exist is
// accepted too (the caller checks), a bare name gets the default extension.
// It starts at the document chosen last, kept in Preferencias() across runs.
std::optional<std::filesystem::path> ElegirArchivo(QWidget* padre,
                                                   const core::DialogoArchivo& dialogo);
// A message box titled "Trasvelo"; returns when the user dismisses it.
void MostrarMensaje(QWidget* padre, const std::string& texto);
// The same box with a second button, "Ver informe…": true when the user
// pressed it to read the run's report.
bool MostrarMensajeConInforme(QWidget* padre, const std::string& texto);
// The box of a refusal the program foresees (a missing table, no file), with
// the warning icon.
void MostrarAdvertencia(QWidget* padre, const std::string& texto);
// A question with "Sí" and "No"; true for "Sí". "No" is the default.
bool Confirmar(QWidget* padre, const std::string& texto);
// A question titled "Trasvelo" with `detalle` on demand and two buttons,
// `si` (the default) and `no`; true when the user chooses `si`. Escape and the
// close box choose `no`.
bool Preguntar(QWidget* padre, const std::string& texto, const std::string& detalle,
               const std::string& si, const std::string& no);
// The error box titled "Trasvelo".
void MostrarError(QWidget* padre, const std::string& texto);

}  // namespace trasvelo::ui
