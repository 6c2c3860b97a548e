#pragma once

#include <string>
#include <vector>

#include "core/EstadoPrograma.h"

// The window program's start on Windows, for its entry point (which sees
// no Windows types).
namespace trasvelo::ui::win32 {

// The process's command line without the program, in UTF-8, as typed (the
// C library's narrow arguments lose what the ANSI code page lacks).
std::vector<std::string> ArgumentosDelProceso();

// Creates the main window over `estado` with the command line `argumentos`,
// with help from the program directory, and runs it until it closes.
// Returns the process's exit status.
int EjecutarVentana(core::EstadoPrograma& estado, std::vector<std::string> argumentos);

// The error box, with no window to own it.
void MostrarErrorFatal(const std::string& texto);

}  // namespace trasvelo::ui::win32
