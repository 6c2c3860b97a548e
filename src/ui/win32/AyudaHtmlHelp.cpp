#include "ui/win32/AyudaHtmlHelp.h"

#include <htmlhelp.h>

#include <utility>

#include "platform/Paths.h"
#include "ui/Ayuda.h"
#include "ui/win32/Comun.h"

namespace trasvelo::ui::win32 {

AyudaHtmlHelp::AyudaHtmlHelp(std::filesystem::path directorio)
    : directorio_(std::move(directorio)) {}

AyudaHtmlHelp::~AyudaHtmlHelp() {
  if (htmlHelp_) {
    // The viewer's windows close before its library goes.
    htmlHelp_(nullptr, nullptr, HH_CLOSE_ALL, 0);
  }
  if (hhctrl_) {
    FreeLibrary(hhctrl_);
  }
}

void AyudaHtmlHelp::Fallo(const std::wstring& ruta, DWORD error) {
  // The system's own words for what went wrong, as the viewer would say it.
  wchar_t* texto = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  std::wstring mensaje = texto ? texto : L"";
  if (texto) {
    LocalFree(texto);
  }
  while (!mensaje.empty() && (mensaje.back() == L'\n' || mensaje.back() == L'\r')) {
    mensaje.pop_back();
  }
  mensaje = L"No se puede abrir la ayuda " + ruta + L":\r\n" +
            (mensaje.empty() ? L"error " + std::to_wstring(error) : mensaje);
  // Owned by the program's window that asked for help.
  MessageBoxW(GetActiveWindow(), mensaje.c_str(), Ancho(core::ventanas::kTituloAplicacion).c_str(),
              MB_OK | MB_ICONERROR);
}

bool AyudaHtmlHelp::Preparar(const std::string& archivo, std::wstring& ruta) {
  // A bare name is the program directory's file, in any letter case.
  const std::filesystem::path camino = platform::ResolveIgnoreCase(directorio_, archivo);
  ruta = camino.wstring();
  if (GetFileAttributesW(ruta.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Fallo(ruta, GetLastError());
    return false;
  }
  if (!htmlHelp_) {
    if (!hhctrl_) {
      hhctrl_ = LoadLibraryW(L"hhctrl.ocx");
    }
    if (!hhctrl_) {
      Fallo(L"(hhctrl.ocx)", GetLastError());
      return false;
    }
    htmlHelp_ = reinterpret_cast<HtmlHelpW_t>(
        reinterpret_cast<void*>(GetProcAddress(hhctrl_, "HtmlHelpW")));
    if (!htmlHelp_) {
      Fallo(L"(hhctrl.ocx)", GetLastError());
      return false;
    }
  }
  return true;
}

void AyudaHtmlHelp::AbrirIndiceAyuda(const std::string& archivo) {
  std::wstring ruta;
  if (Preparar(archivo, ruta)) {
    htmlHelp_(GetActiveWindow(), ruta.c_str(), HH_DISPLAY_TOC, 0);
  }
}

void AyudaHtmlHelp::AbrirTemaAyuda(const std::string& archivo, int tema) {
  std::wstring ruta;
  if (Preparar(archivo, ruta)) {
    // The topic's page itself where the program knows it: the file's own
    // map of topic numbers names each page by the path it had where the
    // file was compiled.
    if (const char* pagina = PaginaDelTema(tema)) {
      const std::wstring direccion = ruta + L"::/" + Ancho(pagina);
      htmlHelp_(GetActiveWindow(), direccion.c_str(), HH_DISPLAY_TOPIC, 0);
    } else {
      htmlHelp_(GetActiveWindow(), ruta.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(tema));
    }
  }
}

}  // namespace trasvelo::ui::win32
