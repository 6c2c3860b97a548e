// The window program on Windows: the main window, hosted in another
// program's window when started with a direction and a window handle.
#include <exception>

#include "core/EstadoPrograma.h"
#include "core/copias/CopiasSeguridad.h"
#include "platform/Paths.h"
#include "ui/win32/Programa.h"

int main() {
  namespace win32 = trasvelo::ui::win32;
  try {
    trasvelo::core::EstadoPrograma estado(trasvelo::core::Directorios{
        trasvelo::platform::WorkingDirectory(), trasvelo::platform::ProgramDirectory(),
        trasvelo::core::CarpetaCopiasDelUsuario()});
    return win32::EjecutarVentana(estado, win32::ArgumentosDelProceso());
  } catch (const std::exception& error) {
    win32::MostrarErrorFatal(error.what());
    return 1;
  }
}
