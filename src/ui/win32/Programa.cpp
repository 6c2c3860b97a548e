/*
 * Links the program's entry point to the Win32 windows. It reads the wide command line and
 * converts it to UTF-8, registers the common control classes, and builds the help object and then
 * the main window, which is given that help object. Local objects are destroyed in reverse order,
 * so the window goes before the help it refers to.
 */
#include "ui/win32/Programa.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "ui/win32/AyudaHtmlHelp.h"
#include "ui/win32/Comun.h"
#include "ui/win32/Dialogos.h"
#include "ui/win32/TMForm.h"

namespace trasvelo::ui::win32 {

std::vector<std::string> ArgumentosDelProceso() {
  std::vector<std::string> argumentos;
  int cuantos = 0;
  // On failure the list is null and no arguments are returned. Element 0 is the program itself and
  // is skipped.
  if (LPWSTR* lista = CommandLineToArgvW(GetCommandLineW(), &cuantos)) {
    for (int i = 1; i < cuantos; ++i) {
      argumentos.push_back(Utf8(lista[i]));
    }
    // CommandLineToArgvW returns one block, which is freed with LocalFree.
    LocalFree(lista);
  }
  return argumentos;
}

int EjecutarVentana(core::EstadoPrograma& estado, std::vector<std::string> argumentos) {
  // The controls of the common controls' version 6 that the manifest asks for.
  INITCOMMONCONTROLSEX controles{};
  controles.dwSize = sizeof controles;
  controles.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controles);
  AyudaHtmlHelp ayuda(estado.directorios.programa);
  TMForm ventana(estado, std::move(argumentos), ayuda);
  return ventana.Ejecutar();
}

void MostrarErrorFatal(const std::string& texto) {
  MostrarMensaje(nullptr, texto, Icono::Error);
}

}  // namespace trasvelo::ui::win32
