/*
 * Win32 helpers shared by the program's native windows. They cover text conversion between UTF-8
 * and wide strings, the window's DPI and fonts scaled by it, and a gradient background drawn once
 * into a bitmap and reused both for painting and as control backgrounds. They also draw icons in
 * code, create and place child controls from tables, and run a modal message loop. Fondo::Preparar
 * must run before Pintar and PincelPara can give the gradient; until then both fall back to the
 * system button-face colour. Control and band boxes are unscaled and pass through Escalar with the
 * DPI.
 */
#include "ui/win32/Comun.h"

#include <algorithm>

#include "platform/Paths.h"

namespace trasvelo::ui::win32 {

std::wstring Ancho(std::string_view utf8) {
  return platform::PathFromText(utf8).wstring();
}

std::string Utf8(std::wstring_view texto) {
  return platform::PathText(std::filesystem::path(std::wstring(texto)));
}

std::wstring TextoDe(HWND ventana) {
  // The extra character is room for the terminating null that GetWindowTextW writes; the resize
  // then trims to the count actually copied.
  std::wstring texto(static_cast<size_t>(GetWindowTextLengthW(ventana)) + 1, L'\0');
  texto.resize(
      static_cast<size_t>(GetWindowTextW(ventana, texto.data(), static_cast<int>(texto.size()))));
  return texto;
}

UINT DpiDe(HWND ventana) {
  // GetDpiForWindow exists from Windows 10 on; earlier, the screen's.
  using PorVentana = UINT(WINAPI*)(HWND);
  // Looked up once per process; a null result means the running system lacks the function.
  static const auto porVentana = reinterpret_cast<PorVentana>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (porVentana && ventana) {
    // A return of 0 means the window was not valid, and the screen's DPI is used instead.
    if (const UINT dpi = porVentana(ventana)) {
      return dpi;
    }
  }
  HDC pantalla = GetDC(nullptr);
  const int dpi = GetDeviceCaps(pantalla, LOGPIXELSY);
  ReleaseDC(nullptr, pantalla);
  // 96 when the device context reports nothing.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

namespace {

HFONT Fuente(const wchar_t* cara, int pixeles, EstiloFuente estilo, UINT dpi) {
  // A negative height is the characters' height without the leading.
  return CreateFontW(-Escalar(pixeles, dpi), 0, 0, 0, estilo.negrita ? FW_BOLD : FW_NORMAL,
                     estilo.cursiva, estilo.subrayada, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, cara);
}

}  // namespace

HFONT FuenteDialogo(bool negrita, UINT dpi) {
  // Only boldness is chosen; the omitted members of EstiloFuente are value-initialized.
  return Fuente(L"MS Sans Serif", 11, EstiloFuente{.negrita = negrita}, dpi);
}

HFONT FuenteArial(int pixeles, EstiloFuente estilo, UINT dpi) {
  return Fuente(L"Arial", pixeles, estilo, dpi);
}

COLORREF Color(uint32_t rgb) {
  // COLORREF keeps red in the low byte: 0x336699 becomes RGB(0x33, 0x66, 0x99).
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- the background ---------------------------------------------------------

Fondo::~Fondo() {
  // The bitmap and the brush are GDI objects that the Fondo owns.
  Liberar();
}

void Fondo::Liberar() {
  if (pincel_) {
    DeleteObject(pincel_);
    pincel_ = nullptr;
  }
  if (mapa_) {
    DeleteObject(mapa_);
    mapa_ = nullptr;
  }
}

namespace {

TRIVERTEX Vertice(LONG x, LONG y, COLORREF c) {
  TRIVERTEX v{};
  v.x = x;
  v.y = y;
  // TRIVERTEX channels are 16-bit, so 0xFF moves up to 0xFF00.
  v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
  v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
  v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
  return v;
}

// Top to bottom: `inicio`, `medio` half-way down, `fin`.
void Degradar(HDC dc, const RECT& caja, const core::ventanas::Degradado& colores) {
  // Two vertical fills meet at the middle row: vertices 0 and 1 span the top half, and 2 and 3 the
  // bottom half. A box from 0 to 101 splits at 50.
  const LONG mitad = caja.top + (caja.bottom - caja.top) / 2;
  TRIVERTEX vertices[4] = {
      Vertice(caja.left, caja.top, Color(colores.inicio)),
      Vertice(caja.right, mitad, Color(colores.medio)),
      Vertice(caja.left, mitad, Color(colores.medio)),
      Vertice(caja.right, caja.bottom, Color(colores.fin)),
  };
  GRADIENT_RECT rectangulos[2] = {{0, 1}, {2, 3}};
  GradientFill(dc, vertices, 4, rectangulos, 2, GRADIENT_FILL_RECT_V);
}

}  // namespace

void Fondo::Preparar(HWND ventana, const std::vector<Banda>& bandas, UINT dpi, bool llenar) {
  // Frees the previous bitmap and brush, so Preparar can be called again without leaking them.
  Liberar();
  ventana_ = ventana;
  RECT cliente{};
  GetClientRect(ventana, &cliente);
  // At least 1×1, so an empty client area still yields a bitmap.
  tamano_ = SIZE{std::max<LONG>(cliente.right, 1), std::max<LONG>(cliente.bottom, 1)};
  HDC pantalla = GetDC(ventana);
  // Made compatible with the window's DC, since a bitmap compatible with a fresh memory DC would
  // be monochrome.
  mapa_ = CreateCompatibleBitmap(pantalla, tamano_.cx, tamano_.cy);
  HDC dc = CreateCompatibleDC(pantalla);
  ReleaseDC(ventana, pantalla);
  HGDIOBJ antes = SelectObject(dc, mapa_);
  const RECT todo{0, 0, tamano_.cx, tamano_.cy};
  // Button face first, so any gaps between bands show the system colour.
  FillRect(dc, &todo, GetSysColorBrush(COLOR_BTNFACE));
  for (const Banda& banda : bandas) {
    // With llenar, every band covers the whole area and the last one drawn wins; without it, each
    // band's box is scaled to the DPI.
    RECT caja = llenar ? todo
                       : RECT{Escalar(banda.caja.left, dpi), Escalar(banda.caja.top, dpi),
                              Escalar(banda.caja.right, dpi), Escalar(banda.caja.bottom, dpi)};
    Degradar(dc, caja, banda.colores);
  }
  // The old bitmap is put back before DeleteDC, so mapa_ is not left selected in a DC.
  SelectObject(dc, antes);
  DeleteDC(dc);
  pincel_ = CreatePatternBrush(mapa_);
}

void Fondo::Pintar(HDC dc, const RECT& zona) const {
  if (!mapa_) {
    FillRect(dc, &zona, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HDC memoria = CreateCompatibleDC(dc);
  HGDIOBJ antes = SelectObject(memoria, mapa_);
  // The bitmap uses client coordinates, so the same rectangle is copied from it that is painted.
  BitBlt(dc, zona.left, zona.top, zona.right - zona.left, zona.bottom - zona.top, memoria,
         zona.left, zona.top, SRCCOPY);
  SelectObject(memoria, antes);
  DeleteDC(memoria);
}

HBRUSH Fondo::PincelPara(HDC dc, HWND control, COLORREF colorTexto) const {
  SetBkMode(dc, TRANSPARENT);
  // CLR_INVALID keeps the control's own text colour.
  if (colorTexto != CLR_INVALID) {
    SetTextColor(dc, colorTexto);
  }
  if (!pincel_) {
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  POINT origen{0, 0};
  // Shifts the brush origin by the control's offset in the window, so the pattern lines up with
  // the window's background. A control at (20, 30) gets origin (-20, -30).
  MapWindowPoints(control, ventana_, &origen, 1);
  SetBrushOrgEx(dc, -origen.x, -origen.y, nullptr);
  return pincel_;
}

// --- glyphs -------------------------------------------------------------------

namespace {

// Draws with `dibujar` twice: on black for the colours, on white in black
// for the mask; what is not drawn stays transparent.
HICON Icono(int lado, const std::function<void(HDC, bool mascara)>& dibujar) {
  // The mask is monochrome: white pixels are transparent and black ones opaque. Colours are drawn
  // on black, so transparent pixels add nothing to the screen.
  HDC pantalla = GetDC(nullptr);
  HBITMAP colores = CreateCompatibleBitmap(pantalla, lado, lado);
  HBITMAP mascara = CreateBitmap(lado, lado, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(pantalla);
  ReleaseDC(nullptr, pantalla);
  const RECT todo{0, 0, lado, lado};

  HGDIOBJ antes = SelectObject(dc, colores);
  FillRect(dc, &todo, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  dibujar(dc, false);
  SelectObject(dc, mascara);
  FillRect(dc, &todo, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  dibujar(dc, true);
  SelectObject(dc, antes);
  DeleteDC(dc);

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colores;
  info.hbmMask = mascara;
  HICON icono = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are freed here.
  DeleteObject(colores);
  DeleteObject(mascara);
  return icono;
}

COLORREF Tinta(bool mascara, COLORREF color) {
  // In the mask pass, anything drawn is black and so opaque.
  return mascara ? RGB(0, 0, 0) : color;
}

void Trazo(HDC dc, COLORREF color, int grosor, const std::vector<POINT>& puntos) {
  HPEN pluma = CreatePen(PS_SOLID, grosor, color);
  HGDIOBJ antes = SelectObject(dc, pluma);
  Polyline(dc, puntos.data(), static_cast<int>(puntos.size()));
  SelectObject(dc, antes);
  DeleteObject(pluma);
}

void Poligono(HDC dc, COLORREF color, const std::vector<POINT>& puntos) {
  HPEN pluma = CreatePen(PS_SOLID, 1, color);
  HBRUSH relleno = CreateSolidBrush(color);
  HGDIOBJ plumaAntes = SelectObject(dc, pluma);
  HGDIOBJ rellenoAntes = SelectObject(dc, relleno);
  Polygon(dc, puntos.data(), static_cast<int>(puntos.size()));
  SelectObject(dc, plumaAntes);
  SelectObject(dc, rellenoAntes);
  DeleteObject(pluma);
  DeleteObject(relleno);
}

}  // namespace

HICON GlifoAceptar(int lado) {
  return Icono(lado, [lado](HDC dc, bool mascara) {
    // Points are given on a 16-unit grid scaled to the side: for side 32, p(13, 3) is (26, 6).
    auto p = [lado](int x, int y) { return POINT{x * lado / 16, y * lado / 16}; };
    // The stroke is 5/32 of the side, at least 2 pixels: 5 for side 32.
    Trazo(dc, Tinta(mascara, RGB(0x00, 0x80, 0x00)), std::max(2, lado * 5 / 32),
          {p(2, 8), p(6, 12), p(13, 3)});
  });
}

HICON GlifoCerrar(int lado) {
  return Icono(lado, [lado](HDC dc, bool mascara) {
    auto p = [lado](int x, int y) { return POINT{x * lado / 16, y * lado / 16}; };
    // The door frame, the door swung open towards the viewer, the way out.
    Poligono(dc, Tinta(mascara, RGB(0x20, 0x20, 0x20)), {p(5, 1), p(14, 1), p(14, 15), p(5, 15)});
    Poligono(dc, Tinta(mascara, RGB(0xC0, 0x80, 0x20)), {p(5, 1), p(10, 3), p(10, 15), p(5, 14)});
    // The arrow's shaft and head are a tenth of the side thick, at least 1 pixel.
    Trazo(dc, Tinta(mascara, RGB(0xC0, 0x00, 0x00)), std::max(1, lado / 10), {p(4, 8), p(0, 8)});
    Trazo(dc, Tinta(mascara, RGB(0xC0, 0x00, 0x00)), std::max(1, lado / 10),
          {p(2, 6), p(0, 8), p(2, 10)});
  });
}

// --- controls ---------------------------------------------------------------

namespace {

RECT Escalada(const RECT& caja, UINT dpi) {
  return RECT{Escalar(caja.left, dpi), Escalar(caja.top, dpi), Escalar(caja.right, dpi),
              Escalar(caja.bottom, dpi)};
}

}  // namespace

void CrearControles(HWND padre, const std::vector<Control>& controles, UINT dpi) {
  const HINSTANCE instancia = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(padre, GWLP_HINSTANCE));
  for (const Control& c : controles) {
    const RECT caja = Escalada(c.caja, dpi);
    HWND control =
        CreateWindowExW(0, c.clase, c.texto.c_str(), WS_CHILD | c.estilo, caja.left, caja.top,
                        caja.right - caja.left, caja.bottom - caja.top, padre,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instancia, nullptr);
    if (control && c.fuente) {
      // FALSE means no repaint, as the control has not been shown yet.
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(c.fuente), FALSE);
    }
  }
}

void ColocarControles(HWND padre, const std::vector<Control>& controles, UINT dpi) {
  for (const Control& c : controles) {
    const RECT caja = Escalada(c.caja, dpi);
    // Controls are found by id, so the table must list the same ids that CrearControles created.
    SetWindowPos(GetDlgItem(padre, c.id), nullptr, caja.left, caja.top, caja.right - caja.left,
                 caja.bottom - caja.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.fuente) {
      // TRUE repaints at once with the font now set.
      SendMessageW(GetDlgItem(padre, c.id), WM_SETFONT, reinterpret_cast<WPARAM>(c.fuente), TRUE);
    }
  }
}

COLORREF ColorTextoDe(const std::vector<Control>& controles, int id) {
  for (const Control& c : controles) {
    if (c.id == id) {
      return c.colorTexto;
    }
  }
  // When no control has this id, the result is CLR_INVALID, which PincelPara takes as leaving the
  // text colour alone.
  return CLR_INVALID;
}

// --- the message loop ---------------------------------------------------------

bool BucleMensajes(HWND ventana, const std::function<bool()>& terminado,
                   const std::function<void()>& f1) {
  MSG mensaje;
  // Runs until the caller's condition holds. It returns false only when the application is
  // quitting or GetMessageW fails.
  while (!terminado()) {
    const BOOL leido = GetMessageW(&mensaje, nullptr, 0, 0);
    if (leido == 0 || leido == -1) {
      // The application is quitting: the loops below end too.
      PostQuitMessage(static_cast<int>(mensaje.wParam));
      return false;
    }
    // IsWindow guards a window destroyed while the loop still runs; its children count as part of
    // it.
    const bool nuestra =
        IsWindow(ventana) && (mensaje.hwnd == ventana || IsChild(ventana, mensaje.hwnd));
    // F1 anywhere in the window goes to the callback and is never dispatched as a key.
    if (nuestra && mensaje.message == WM_KEYDOWN && mensaje.wParam == VK_F1) {
      if (f1) {
        f1();
      }
      continue;
    }
    // IsDialogMessageW gives the window dialog keyboard handling, such as Tab between controls.
    if (nuestra && IsDialogMessageW(ventana, &mensaje)) {
      continue;
    }
    TranslateMessage(&mensaje);
    DispatchMessageW(&mensaje);
  }
  return true;
}

}  // namespace trasvelo::ui::win32
