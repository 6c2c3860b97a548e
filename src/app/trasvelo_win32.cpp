// The window program on Windows: the main window, hosted in another
// program's window when started with a direction and a window handle.
#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "core/CopiasSeguridad.h"
#include "core/EstadoPrograma.h"
#include "platform/Paths.h"
#include "ui/win32/AyudaHtmlHelp.h"
#include "ui/win32/Comun.h"
#include "ui/win32/Dialogos.h"
#include "ui/win32/TMForm.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  namespace win32 = trasvelo::ui::win32;
  // The command line as the user typed it, in UTF-8, without the program.
  std::vector<std::string> argumentos;
  int cuantos = 0;
  if (LPWSTR* lista = CommandLineToArgvW(GetCommandLineW(), &cuantos)) {
    for (int i = 1; i < cuantos; ++i) {
      argumentos.push_back(win32::Utf8(lista[i]));
    }
    LocalFree(lista);
  }
  INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controles);

  try {
    trasvelo::core::EstadoPrograma estado(trasvelo::core::Directorios{
        trasvelo::platform::WorkingDirectory(), trasvelo::platform::ProgramDirectory(),
        trasvelo::core::CarpetaCopiasDelUsuario()});
    win32::AyudaHtmlHelp ayuda(trasvelo::platform::ProgramDirectory());
    win32::TMForm ventana(estado, argumentos, ayuda);
    return ventana.Ejecutar();
  } catch (const std::exception& error) {
    win32::MostrarMensaje(nullptr, error.what(), win32::Icono::Error);
    return 1;
  }
}
