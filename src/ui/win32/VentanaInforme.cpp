/*
 * Two modal windows built on a private VentanaModal. The first is a short information message with
 * Accept and view-report buttons. The second is a resizable report window that lists the report's
 * notice groups in a tree, with save, copy and close buttons. VentanaModal registers its class
 * once, centres the window over its owner, sends each message first to a handler the caller
 * installs, and runs a message loop until Terminar is called or the window is destroyed. Each
 * public function creates its controls after the window exists, installs a handler that captures
 * its locals by reference, and then calls Mostrar. That is sound because Mostrar only returns once
 * the window is gone.
 */
#include "ui/win32/VentanaInforme.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "core/TextosVentanas.h"
#include "platform/AtomicFile.h"
#include "ui/win32/Comun.h"
#include "ui/win32/Dialogos.h"
#include "ui/win32/Identificadores.h"

namespace trasvelo::ui::win32 {

namespace vt = core::ventanas;

namespace {

// A modal window of the program's own: the caller creates its controls and
// answers its messages; it ends with Terminar().
class VentanaModal {
 public:
  using Manejador = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;

  // Creating the window is not checked here. When it fails, Ventana() is null and Mostrar returns
  // IDCANCEL at once, so callers test Ventana() before building controls.
  VentanaModal(HWND propietario, const wchar_t* clase, const std::wstring& titulo, int ancho,
               int alto, bool redimensionable)
      : propietario_(propietario) {
    const HINSTANCE instancia = GetModuleHandleW(nullptr);
    WNDCLASSEXW registro{};
    registro.cbSize = sizeof registro;
    if (!GetClassInfoExW(instancia, clase, &registro)) {
      registro.lpfnWndProc = &VentanaModal::Procedimiento;
      registro.hInstance = instancia;
      registro.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      registro.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      registro.lpszClassName = clase;
      registro.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(TRASVELO_ICONO));
      RegisterClassExW(&registro);
    }
    dpi_ = DpiDe(propietario);
    const DWORD estilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN |
                         (redimensionable ? WS_THICKFRAME : 0);
    // The requested size is the client area; AdjustWindowRectEx grows it to the outer size for
    // this style, so the content keeps its size whatever the frame is.
    RECT caja{0, 0, Escalar(ancho, dpi_), Escalar(alto, dpi_)};
    AdjustWindowRectEx(&caja, estilo, FALSE, WS_EX_DLGMODALFRAME);
    // Centred over its owner, or on the screen.
    RECT sobre{};
    if (!propietario || !GetWindowRect(propietario, &sobre)) {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &sobre, 0);
    }
    const int w = caja.right - caja.left;
    const int h = caja.bottom - caja.top;
    // Centring: an owner at left 100 and 800 wide, with a window 400 wide, gives x = 100 + (800 -
    // 400) / 2 = 300. A window larger than the area is clamped to 0 instead of going off the top
    // or left.
    ventana_ =
        CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, clase, titulo.c_str(), estilo,
                        std::max<LONG>(0, sobre.left + (sobre.right - sobre.left - w) / 2),
                        std::max<LONG>(0, sobre.top + (sobre.bottom - sobre.top - h) / 2), w, h,
                        propietario, nullptr, instancia, this);
    // Owned by this object and deleted in the destructor after the window, so no control still
    // uses the font when it goes.
    fuente_ = FuenteDialogo(false, dpi_);
  }
  ~VentanaModal() {
    if (ventana_ && IsWindow(ventana_)) {
      DestroyWindow(ventana_);
    }
    DeleteObject(fuente_);
  }
  VentanaModal(const VentanaModal&) = delete;
  VentanaModal& operator=(const VentanaModal&) = delete;

  HWND Ventana() const { return ventana_; }
  UINT Dpi() const { return dpi_; }
  HFONT Fuente() const { return fuente_; }
  void AlMensaje(Manejador manejador) { manejador_ = std::move(manejador); }
  // Only raises a flag; the loop in Mostrar sees it and then destroys the window.
  void Terminar(int resultado) {
    resultado_ = resultado;
    terminada_ = true;
  }

  // Shows the window modally over its owner; the result given to Terminar,
  // IDCANCEL for the close box and Escape.
  int Mostrar(HWND foco, const std::function<void()>& f1) {
    if (!ventana_) {
      return IDCANCEL;
    }
    const bool desactivar = propietario_ && IsWindowEnabled(propietario_);
    if (desactivar) {
      EnableWindow(propietario_, FALSE);
    }
    ShowWindow(ventana_, SW_SHOW);
    SetFocus(foco);
    BucleMensajes(
        ventana_, [this] { return terminada_ || !IsWindow(ventana_); }, f1);
    if (desactivar && IsWindow(propietario_)) {
      EnableWindow(propietario_, TRUE);
    }
    if (IsWindow(ventana_)) {
      DestroyWindow(ventana_);
    }
    ventana_ = nullptr;
    // IDCANCEL when the window was destroyed without a call to Terminar.
    return resultado_;
  }

 private:
  // The handler is asked first; when it returns true, its result is returned. Otherwise WM_CLOSE
  // and IDCANCEL end the window with IDCANCEL. Messages sent during creation, before AlMensaje is
  // called, find no handler and get the default handling.
  static LRESULT CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
    if (mensaje == WM_NCCREATE) {
      SetWindowLongPtrW(
          ventana, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    }
    auto* modal = reinterpret_cast<VentanaModal*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
    if (modal) {
      LRESULT resultado = 0;
      if (modal->manejador_ && modal->manejador_(mensaje, w, l, resultado)) {
        return resultado;
      }
      if (mensaje == WM_CLOSE || (mensaje == WM_COMMAND && LOWORD(w) == IDCANCEL)) {
        modal->Terminar(IDCANCEL);
        return 0;
      }
    }
    return DefWindowProcW(ventana, mensaje, w, l);
  }

  HWND propietario_;
  HWND ventana_ = nullptr;
  HFONT fuente_ = nullptr;
  UINT dpi_ = 96;
  Manejador manejador_;
  bool terminada_ = false;
  int resultado_ = IDCANCEL;
};

// Proposes the report's file name, inside `carpeta` when one is given. A cancelled dialog writes
// nothing. A failed write is reported in a box, and the report window stays open.
void Guardar(HWND ventana, const core::Informe& informe, const std::filesystem::path& carpeta) {
  const auto destino = CuadroArchivo(
      ventana, Cuadro{.titulo = vt::kTituloGuardarInforme,
                      .etiquetaFiltro = vt::kFiltroInforme,
                      .patron = std::string("*.") + vt::kExtensionInforme,
                      .extension = vt::kExtensionInforme,
                      .etiqueta = {},
                      .inicial = carpeta.empty() ? std::filesystem::path(Ancho(vt::kArchivoInforme))
                                                 : carpeta / Ancho(vt::kArchivoInforme),
                      .guardar = true});
  if (!destino) {
    return;
  }
  try {
    platform::WriteFileAtomically(*destino, informe.Csv());
  } catch (const std::exception& error) {
    MostrarMensaje(ventana, error.what(), Icono::Error);
  }
}

// Each '\n' becomes "\r\n" for the clipboard, so "a\nb" is copied as "a\r\nb". The byte count
// includes the terminating null.
void Copiar(HWND ventana, const core::Informe& informe) {
  std::wstring texto;
  for (wchar_t c : Ancho(informe.TextoAgrupado())) {
    if (c == L'\n') {
      texto += L'\r';
    }
    texto += c;
  }
  // When another window holds the clipboard, nothing is copied and nothing is said.
  if (!OpenClipboard(ventana)) {
    return;
  }
  EmptyClipboard();
  const size_t bytes = (texto.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memoria = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memoria), texto.c_str(), bytes);
    GlobalUnlock(memoria);
    // Once SetClipboardData succeeds, the system owns the memory; it is freed here only when that
    // call fails.
    if (!SetClipboardData(CF_UNICODETEXT, memoria)) {
      GlobalFree(memoria);
    }
  }
  CloseClipboard();
}

}  // namespace

// Returns true only when the user chose to view the report. The close box and Escape give
// IDCANCEL, and so false. When the window cannot be created, the text is shown in a plain message
// box and the result is false.
bool MostrarMensajeConInforme(HWND propietario, const std::string& texto,
                              const std::function<void()>& f1) {
  VentanaModal modal(propietario, CLASE_MENSAJE, Ancho(vt::kTituloAplicacion), 380, 104, false);
  const HWND ventana = modal.Ventana();
  if (!ventana) {
    MostrarMensaje(propietario, texto, Icono::Informacion);
    return false;
  }
  const std::vector<Control> controles = {
      {ID_INFORME_ACEPTAR, L"BUTTON", L"Aceptar", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
       Caja(279, 67, 89, 25), modal.Fuente()},
      {ID_INFORME_VER, L"BUTTON", Ancho(vt::kVerInforme), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
       Caja(170, 67, 101, 25), modal.Fuente()},
      {ID_INFORME_ICONO, L"STATIC", L"", WS_VISIBLE | SS_ICON, Caja(12, 12, 32, 32)},
      {ID_INFORME_MENSAJE, L"STATIC", Ancho(texto), WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
       Caja(56, 12, 312, 48), modal.Fuente()},
  };
  CrearControles(ventana, controles, modal.Dpi());
  SendDlgItemMessageW(ventana, ID_INFORME_ICONO, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
  // Captures `modal` by reference; this is sound because Mostrar runs inside this function.
  modal.AlMensaje([&](UINT mensaje, WPARAM w, LPARAM, LRESULT& resultado) {
    if (mensaje == WM_COMMAND &&
        (LOWORD(w) == ID_INFORME_ACEPTAR || LOWORD(w) == IDOK || LOWORD(w) == ID_INFORME_VER)) {
      modal.Terminar(LOWORD(w) == ID_INFORME_VER ? ID_INFORME_VER : IDOK);
      resultado = 0;
      return true;
    }
    return false;
  });
  MessageBeep(MB_ICONINFORMATION);
  return modal.Mostrar(GetDlgItem(ventana, ID_INFORME_ACEPTAR), f1) == ID_INFORME_VER;
}

// The title carries the number of notices. When the window cannot be created, nothing is shown.
void MostrarVentanaInforme(HWND propietario, const core::Informe& informe,
                           const std::filesystem::path& carpeta, const std::function<void()>& f1) {
  VentanaModal modal(propietario, CLASE_INFORME, Ancho(vt::TituloInforme(informe.Avisos().size())),
                     760, 440, true);
  const HWND ventana = modal.Ventana();
  if (!ventana) {
    return;
  }
  const DWORD boton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  // Places are given by Colocar below, from the client area's size.
  const std::vector<Control> controles = {
      {ID_INFORME_ARBOL, WC_TREEVIEWW, L"",
       WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
           TVS_SHOWSELALWAYS,
       Caja(0, 0, 10, 10), modal.Fuente()},
      {ID_INFORME_GUARDAR, L"BUTTON", Ancho(vt::kGuardarInforme), boton, Caja(0, 0, 89, 25),
       modal.Fuente()},
      {ID_INFORME_COPIAR, L"BUTTON", Ancho(vt::kCopiarInforme), boton, Caja(0, 0, 89, 25),
       modal.Fuente()},
      {ID_INFORME_CERRAR, L"BUTTON", Ancho(vt::kCerrarInforme), boton | BS_DEFPUSHBUTTON,
       Caja(0, 0, 89, 25), modal.Fuente()},
      {ID_INFORME_EXPLICACION, L"STATIC", Ancho(vt::kExplicacionInforme),
       WS_VISIBLE | SS_LEFT | SS_NOPREFIX, Caja(0, 0, 10, 10), modal.Fuente()},
  };
  CrearControles(ventana, controles, modal.Dpi());

  // One line per group, in bold, its notices under it; small groups open.
  const HWND arbol = GetDlgItem(ventana, ID_INFORME_ARBOL);
  const auto& avisos = informe.Avisos();
  // grupo.avisos holds indices into informe.Avisos(). The tree view copies each text when the item
  // is inserted, so the local strings may go out of scope.
  for (const core::GrupoAvisos& grupo : informe.Grupos()) {
    std::wstring resumen = Ancho(grupo.Resumen());
    TVINSERTSTRUCTW linea{};
    linea.hParent = TVI_ROOT;
    linea.hInsertAfter = TVI_LAST;
    linea.item.mask = TVIF_TEXT | TVIF_STATE;
    linea.item.pszText = resumen.data();
    linea.item.state = TVIS_BOLD;
    linea.item.stateMask = TVIS_BOLD;
    const auto padre = reinterpret_cast<HTREEITEM>(
        SendMessageW(arbol, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&linea)));
    for (size_t i : grupo.avisos) {
      std::wstring texto = Ancho(core::Informe::Linea(avisos[i]));
      TVINSERTSTRUCTW hijo{};
      hijo.hParent = padre;
      hijo.hInsertAfter = TVI_LAST;
      hijo.item.mask = TVIF_TEXT;
      hijo.item.pszText = texto.data();
      SendMessageW(arbol, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&hijo));
    }
    // Groups with at most kAvisosGrupoAbierto notices start expanded; larger ones show only their
    // bold summary line.
    if (grupo.avisos.size() <= vt::kAvisosGrupoAbierto) {
      SendMessageW(arbol, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(padre));
    }
  }

  // Layout: the explanation strip runs across the top, the tree fills the space between it and the
  // buttons, and the buttons sit at the bottom right. Placed from right to left, Close is
  // rightmost, then Copy, then Save, with gaps of 8 at 96 dpi.
  const auto colocar = [&] {
    RECT cliente{};
    GetClientRect(ventana, &cliente);
    const UINT dpi = modal.Dpi();
    const int margen = Escalar(12, dpi);
    const int alto = Escalar(25, dpi);
    const int ancho = Escalar(89, dpi);
    const int explicacion = Escalar(32, dpi);
    SetWindowPos(GetDlgItem(ventana, ID_INFORME_EXPLICACION), nullptr, margen, margen,
                 cliente.right - 2 * margen, explicacion, SWP_NOZORDER);
    SetWindowPos(arbol, nullptr, margen, margen + explicacion, cliente.right - 2 * margen,
                 cliente.bottom - 3 * margen - explicacion - alto, SWP_NOZORDER);
    int x = cliente.right - margen - ancho;
    for (int id : {ID_INFORME_CERRAR, ID_INFORME_COPIAR, ID_INFORME_GUARDAR}) {
      SetWindowPos(GetDlgItem(ventana, id), nullptr, x, cliente.bottom - margen - alto, ancho, alto,
                   SWP_NOZORDER);
      x -= ancho + Escalar(8, dpi);
    }
  };
  // Called once before the window is shown, because the WM_SIZE sent during creation arrived
  // before the handler existed.
  colocar();
  modal.AlMensaje([&](UINT mensaje, WPARAM w, LPARAM, LRESULT& resultado) {
    resultado = 0;
    if (mensaje == WM_SIZE) {
      colocar();
      return true;
    }
    if (mensaje == WM_COMMAND) {
      switch (LOWORD(w)) {
        case ID_INFORME_GUARDAR:
          Guardar(ventana, informe, carpeta);
          return true;
        case ID_INFORME_COPIAR:
          Copiar(ventana, informe);
          return true;
        case ID_INFORME_CERRAR:
        case IDOK:
          modal.Terminar(IDOK);
          return true;
        default:
          break;
      }
    }
    return false;
  });
  // The result is not needed: Close, Return, the close box and Escape all just end the window.
  modal.Mostrar(GetDlgItem(ventana, ID_INFORME_CERRAR), f1);
}

}  // namespace trasvelo::ui::win32
