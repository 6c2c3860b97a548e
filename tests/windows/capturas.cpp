// Pictures of the window program for the help pages: the main window on its
// own, and the time-frame chooser over the sample school, each written as a
// 24-bit BMP of the window's client area as the screen shows it.
//   capturas_ventanas SAMPLE.xml OUTPUT_DIR
// Run by tools/capturas_windows.sh under Wine on a private X server.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/Paths.h"
#include "ui/win32/Identificadores.h"
#include "windows/Conductor.h"

namespace fs = std::filesystem;
using namespace trasvelo::test::win32;

namespace {

// The screen's pixels under the window's client area, bottom-up rows of BGR.
bool Capturar(HWND ventana, const fs::path& bmp) {
  RECT caja{};
  GetClientRect(ventana, &caja);
  MapWindowPoints(ventana, nullptr, reinterpret_cast<POINT*>(&caja), 2);
  const int ancho = caja.right - caja.left;
  const int alto = caja.bottom - caja.top;
  HDC pantalla = GetDC(nullptr);
  HDC memoria = CreateCompatibleDC(pantalla);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = ancho;
  info.bmiHeader.biHeight = alto;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP mapa = CreateDIBSection(pantalla, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ antes = SelectObject(memoria, mapa);
  BitBlt(memoria, 0, 0, ancho, alto, pantalla, caja.left, caja.top, SRCCOPY);
  GdiFlush();
  const DWORD fila = static_cast<DWORD>((ancho * 3 + 3) & ~3);
  const DWORD tamano = fila * static_cast<DWORD>(alto);
  BITMAPFILEHEADER cabecera{};
  cabecera.bfType = 0x4D42;
  cabecera.bfOffBits = sizeof cabecera + sizeof info.bmiHeader;
  cabecera.bfSize = cabecera.bfOffBits + tamano;
  std::ofstream salida(bmp, std::ios::binary);
  salida.write(reinterpret_cast<const char*>(&cabecera), sizeof cabecera);
  salida.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  salida.write(static_cast<const char*>(bits), tamano);
  SelectObject(memoria, antes);
  DeleteObject(mapa);
  DeleteDC(memoria);
  ReleaseDC(nullptr, pantalla);
  return salida.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: capturas_ventanas MUESTRA.xml CARPETA\n");
    return 2;
  }
  const fs::path muestra = argv[1];
  const fs::path salida = argv[2];
  const fs::path exe = trasvelo::platform::ProgramDirectory() / "trasvelo.exe";
  fs::create_directories(trasvelo::platform::WorkingDirectory());

  {
    Programa programa(exe, {});
    HWND ventana = EsperarVentana(programa.Id(), CLASE_TMFORM, nullptr);
    if (!ventana) {
      std::fprintf(stderr, "capturas: no main window\n");
      return 1;
    }
    Sleep(1500);
    if (!Capturar(ventana, salida / "ventana_principal_windows.bmp")) {
      return 1;
    }
  }
  {
    // A handle that names no window: a top-level window that starts the
    // import at once.
    Programa programa(exe, {L"exportar", L"1"});
    HWND dialogo = EsperarVentana(programa.Id(), L"#32770", L"Archivo XML");
    if (!dialogo) {
      std::fprintf(stderr, "capturas: no file dialog\n");
      return 1;
    }
    ElegirEnDialogoArchivo(dialogo, muestra);
    HWND plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, nullptr, 60s);
    if (!plantillas) {
      std::fprintf(stderr, "capturas: no chooser\n");
      return 1;
    }
    Sleep(800);
    // The second frame pointed at and selected.
    HWND marcos = GetDlgItem(plantillas, ID_LISTBOX2);
    SendMessageW(marcos, LB_SETSEL, TRUE, 1);
    SendMessageW(marcos, LB_SETCARETINDEX, 1, FALSE);
    SendMessageW(plantillas, WM_COMMAND, MAKEWPARAM(ID_LISTBOX2, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(marcos));
    Sleep(1500);
    if (!Capturar(plantillas, salida / "marcos_windows.bmp")) {
      return 1;
    }
  }
  return 0;
}
