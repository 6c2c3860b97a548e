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

  void AbrirIndiceAyuda(const std::string& archivo) override;
  void AbrirTemaAyuda(const std::string& archivo, int tema) override;

 private:
  // True with the file's full path in `ruta`; false after telling the
  // user why not.
  bool Preparar(const std::string& archivo, std::wstring& ruta);
  void Fallo(const std::wstring& ruta, DWORD error);

  std::filesystem::path directorio_;
  HMODULE hhctrl_ = nullptr;
  using HtmlHelpW_t = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  HtmlHelpW_t htmlHelp_ = nullptr;
};

}  // namespace trasvelo::ui::win32
