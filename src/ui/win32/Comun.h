#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextosVentanas.h"

// What the Win32 windows share: text conversion, pixel sizes at the
// screen's resolution, fonts, the gradient background that the controls
// show through, the glyphs of the buttons and the modal message loop.
namespace trasvelo::ui::win32 {

std::wstring Ancho(std::string_view utf8);
std::string Utf8(std::wstring_view texto);
// A window's text.
std::wstring TextoDe(HWND ventana);

// The windows are laid out in pixels at 96 dots per inch and scaled to the
// monitor's resolution.
UINT DpiDe(HWND ventana);
inline int Escalar(int pixeles, UINT dpi) {
  return MulDiv(pixeles, static_cast<int>(dpi), 96);
}

struct EstiloFuente {
  bool negrita = true;
  bool cursiva = false;
  bool subrayada = false;
};
// The classic dialog font, 11 pixels high.
HFONT FuenteDialogo(bool negrita, UINT dpi);
// Arial of `pixeles` pixels.
HFONT FuenteArial(int pixeles, EstiloFuente estilo, UINT dpi);

COLORREF Color(uint32_t rgb);

// The fonts of a window at one resolution, deleted together.
class Fuentes {
 public:
  Fuentes() = default;
  ~Fuentes() { Liberar(); }
  Fuentes(const Fuentes&) = delete;
  Fuentes& operator=(const Fuentes&) = delete;
  HFONT Agregar(HFONT fuente) {
    lista_.push_back(fuente);
    return fuente;
  }
  void Liberar() {
    for (HFONT f : lista_) {
      DeleteObject(f);
    }
    lista_.clear();
  }

 private:
  std::vector<HFONT> lista_;
};

// A control of a window: what CreateWindowExW needs, its place at 96 dpi,
// its font and, for labels, the colour of its text.
struct Control {
  int id;
  const wchar_t* clase;
  std::wstring texto;
  DWORD estilo;
  RECT caja;  // left, top, right, bottom at 96 dpi
  HFONT fuente = nullptr;
  COLORREF colorTexto = CLR_INVALID;
};
inline RECT Caja(int x, int y, int ancho, int alto) {
  return RECT{x, y, x + ancho, y + alto};
}

// A gradient band of a window's background at 96 dpi.
struct Banda {
  RECT caja;
  core::ventanas::Degradado colores;
};

// The painted background of a window: gradient bands over the button face
// colour, kept in a bitmap of the client area's size. Labels and buttons
// paint their background with a brush of the same bitmap, aligned to their
// place, so that the gradient shows through them.
class Fondo {
 public:
  Fondo() = default;
  ~Fondo();
  Fondo(const Fondo&) = delete;
  Fondo& operator=(const Fondo&) = delete;

  // The bands scaled to `dpi`; with `llenar` the one band fills the whole
  // client area, whatever its size.
  void Preparar(HWND ventana, const std::vector<Banda>& bandas, UINT dpi, bool llenar);
  void Pintar(HDC dc, const RECT& zona) const;
  // For WM_CTLCOLORSTATIC and WM_CTLCOLORBTN of `control`.
  HBRUSH PincelPara(HDC dc, HWND control, COLORREF colorTexto) const;

 private:
  void Liberar();
  HWND ventana_ = nullptr;
  HBITMAP mapa_ = nullptr;
  HBRUSH pincel_ = nullptr;
  SIZE tamano_{};
};

// The check mark of the OK buttons and the door of the close button, as
// icons of `lado` pixels.
HICON GlifoAceptar(int lado);
HICON GlifoCerrar(int lado);

// Creates the controls of `padre` in the given order (which is the tab
// order), scaled to `dpi`.
void CrearControles(HWND padre, const std::vector<Control>& controles, UINT dpi);
// Places them again, for a new resolution.
void ColocarControles(HWND padre, const std::vector<Control>& controles, UINT dpi);
// The text colour that the table gives to control `id`, or CLR_INVALID.
COLORREF ColorTextoDe(const std::vector<Control>& controles, int id);

// Runs the thread's messages until `terminado()` holds. F1 pressed in
// `ventana` or one of its controls calls `f1` instead of reaching the
// control; Tab, Return, Escape and mnemonics work as in a dialog. False when
// the application is quitting (WM_QUIT, which is posted again for the
// loops below this one).
bool BucleMensajes(HWND ventana, const std::function<bool()>& terminado,
                   const std::function<void()>& f1);

}  // namespace trasvelo::ui::win32
