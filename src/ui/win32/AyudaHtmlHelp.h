#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "ui/Ayuda.h"

// Help through the system's HTML Help viewer (hhctrl.ocx, loaded when help is
// first asked for). The file is looked up in the program directory.
namespace trasvelo::ui::win32 {

class AyudaHtmlHelp : public Ayuda {
 public:
  explicit AyudaHtmlHelp(std::filesystem::path directorio);
  ~AyudaHtmlHelp() override;
  AyudaHtmlHelp(const AyudaHtmlHelp&) = delete;
  AyudaHtmlHelp& operator=(const AyudaHtmlHelp&) = delete;

  // The window that asks for help: the viewer's owner, and the owner of
  // the message when the file is missing.
  void Propietario(HWND ventana) { propietario_ = ventana; }

  void AbrirIndiceAyuda(const std::string& archivo) override;
  void AbrirTemaAyuda(const std::string& archivo, int tema) override;

 private:
  // The file's full path, or nothing after telling the user why not.
  bool Preparar(const std::string& archivo, std::wstring& ruta);
  void Fallo(const std::wstring& ruta, DWORD error);

  std::filesystem::path directorio_;
  HWND propietario_ = nullptr;
  HMODULE hhctrl_ = nullptr;
  using HtmlHelpW_t = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  HtmlHelpW_t htmlHelp_ = nullptr;
};

}  // namespace trasvelo::ui::win32
