/*
 * The main window. It is a fixed-size, dialog-like window with an import panel, an export panel
 * and a bottom bar, and it also serves as the user interface that the core's actions call back
 * into. The constructor asks the core for the start data. Ejecutar creates the window, embeds it
 * as a child of a host window when the command line names one, and runs the message loop. Button
 * presses and the context menu pass core actions through EjecutarManejador. Abandonar runs the
 * core's FormClose once and sets `saliendo_`, which makes every later dialog request return at
 * once. It then posts WM_QUIT so that each nested message loop ends.
 */
#include "ui/win32/TMForm.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/Recorrido.h"
#include "core/TextosVentanas.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Importacion.h"
#include "ui/Ayuda.h"
#include "ui/win32/Dialogos.h"
#include "ui/win32/Identificadores.h"
#include "ui/win32/TPlantillas.h"
#include "ui/win32/VentanaInforme.h"

namespace trasvelo::ui::win32 {

namespace vt = core::ventanas;

namespace {

// The client area at 96 dpi.
constexpr int kAncho = 632;
// The client area's height at 96 dpi.
constexpr int kAlto = 266;
// A fixed caption-and-close-box window with no sizing frame. WS_CLIPCHILDREN keeps the background
// painting from drawing over the controls.
constexpr DWORD kEstiloPropio = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// The modal-frame border gives the window a dialog's look.
constexpr DWORD kEstiloExtendido = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The direction named on the command line starts once the window is shown.
constexpr UINT kFormShow = WM_APP + 1;
// How often the embedded window looks at its host's size and existence.
constexpr UINT_PTR kTemporizadorAnfitrion = 1;
// The host is checked every 200 milliseconds, five times a second.
constexpr UINT kIntervaloAnfitrion = 200;

// The gradient panels: Draw3D2 (the import side), Draw3D3 (the export side)
// and Draw3D1 (the bottom), which the controls below sit on.
const std::vector<Banda> kPaneles = {
    {Caja(1, 0, 315, 169), vt::kPanelDireccion},
    {Caja(316, 0, 317, 169), vt::kPanelDireccion},
    {Caja(0, 168, 633, 97), vt::kPanelInferior},
};

// Gives the outer window size whose client area is kAncho by kAlto scaled to `dpi`. At 144 dpi the
// client area is 948 by 399, and AdjustWindowRectEx adds the caption and the border.
SIZE TamanoVentana(UINT dpi, DWORD estilo, DWORD extendido) {
  RECT caja{0, 0, Escalar(kAncho, dpi), Escalar(kAlto, dpi)};
  AdjustWindowRectEx(&caja, estilo, FALSE, extendido);
  return SIZE{caja.right - caja.left, caja.bottom - caja.top};
}

}  // namespace

TMForm::TMForm(core::EstadoPrograma& estado, std::vector<std::string> argumentos, ui::Ayuda& ayuda)
    : estado_(estado), argumentos_(std::move(argumentos)), ayuda_(ayuda) {
  // Runs before any window exists. Its error and its host handle are used later, in Ejecutar.
  arranque_ = core::FormCreate(estado_, argumentos_);
}

TMForm::~TMForm() {
  // ventana_ is reset on WM_NCDESTROY, so this only destroys a window that is still open.
  if (ventana_ && IsWindow(ventana_)) {
    DestroyWindow(ventana_);
  }
  if (glifoAceptar_) {
    DestroyIcon(glifoAceptar_);
  }
  if (glifoCerrar_) {
    DestroyIcon(glifoCerrar_);
  }
}

void TMForm::Disponer(UINT dpi) {
  // Also called on WM_DPICHANGED. The old fonts are deleted and `controles_` is rebuilt with the
  // new font handles. Each place is a panel's origin plus the control's own offset, so
  // ID_BIMPORTAR sits at x = 316 + 96 = 412.
  fuentes_.Liberar();
  dpi_ = dpi;
  const HFONT dialogo = fuentes_.Agregar(FuenteDialogo(false, dpi));
  const HFONT negrita = fuentes_.Agregar(FuenteDialogo(true, dpi));
  const HFONT arial16 = fuentes_.Agregar(FuenteArial(16, {}, dpi));
  const DWORD boton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD etiqueta = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  // Controls in tab order: on the bottom panel BClose then Button1, then the
  // import side, then the export side. Places are the panels' plus the
  // controls' own.
  controles_ = {
      {ID_BCLOSE, L"BUTTON", Ancho(vt::kTextoSalir), boton, Caja(256, 168 + 32, 89, 25), dialogo},
      {ID_BUTTON1, L"BUTTON", Ancho(vt::kTextoAyuda), boton, Caja(263, 168 + 64, 75, 25), dialogo},
      {ID_BEXPORTAR, L"BUTTON", Ancho(vt::kTextoAceptar), boton, Caja(1 + 96, 120, 89, 25),
       dialogo},
      {ID_BIMPORTAR, L"BUTTON", Ancho(vt::kTextoAceptar), boton, Caja(316 + 96, 120, 89, 25),
       dialogo},
      {ID_LABEL1, L"STATIC", Ancho(vt::kTextoVersion), etiqueta, Caja(8, 168 + 72, 200, 14),
       negrita, Color(vt::kRojo)},
      {ID_LABEL3, L"STATIC", Ancho(vt::kTextoImportacion), etiqueta, Caja(1 + 24, 24, 265, 57),
       arial16},
      {ID_LABEL4, L"STATIC", Ancho(vt::kTextoExportacion), etiqueta, Caja(316 + 8, 24, 305, 57),
       arial16},
  };
  // The glyphs are made again at the new size; 16 pixels at 96 dpi become 24 at 144 dpi.
  if (glifoAceptar_) {
    DestroyIcon(glifoAceptar_);
  }
  if (glifoCerrar_) {
    DestroyIcon(glifoCerrar_);
  }
  glifoAceptar_ = GlifoAceptar(Escalar(16, dpi));
  glifoCerrar_ = GlifoCerrar(Escalar(16, dpi));
}

void TMForm::CrearVentana() {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  WNDCLASSEXW clase{};
  clase.cbSize = sizeof clase;
  clase.lpfnWndProc = &TMForm::Procedimiento;
  clase.hInstance = instancia;
  clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  clase.lpszClassName = CLASE_TMFORM;
  clase.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(TRASVELO_ICONO));
  RegisterClassExW(&clase);

  // A first resolution, used to size the window before it exists. The monitor the window opens on
  // may differ, which is checked below.
  UINT dpi = DpiDe(nullptr);
  Disponer(dpi);
  const SIZE tamano = TamanoVentana(dpi, kEstiloPropio, kEstiloExtendido);
  // `this` travels as the creation parameter, and Procedimiento stores it on WM_NCCREATE.
  ventana_ = CreateWindowExW(kEstiloExtendido, CLASE_TMFORM, Ancho(vt::kTituloPrincipal).c_str(),
                             kEstiloPropio, CW_USEDEFAULT, CW_USEDEFAULT, tamano.cx, tamano.cy,
                             nullptr, nullptr, instancia, this);
  if (!ventana_) {
    throw std::runtime_error("No se pudo crear la ventana principal.");
  }
  // Fonts and glyphs are redone before any control exists, so the controls are created at the
  // resolution they will show.
  if (DpiDe(ventana_) != dpi) {
    // The monitor it opened on has a resolution of its own.
    dpi = DpiDe(ventana_);
    Disponer(dpi);
  }
  // The array order is the tab order.
  CrearControles(ventana_, controles_, dpi);
  PonerGlifos();
  // A dialog's border: no minimise, maximise or resize in the menu.
  if (HMENU menu = GetSystemMenu(ventana_, FALSE)) {
    DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  }
  // Recomputed because the resolution may have changed since the first size.
  const SIZE final = TamanoVentana(dpi, kEstiloPropio, kEstiloExtendido);
  // Centred on the screen while it is a top-level window.
  RECT trabajo{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
  // Centres the window in the work area. A 1920 by 1040 work area and a 650 by 305 window give
  // left 635 and top 367.
  SetWindowPos(ventana_, nullptr, trabajo.left + ((trabajo.right - trabajo.left) - final.cx) / 2,
               trabajo.top + ((trabajo.bottom - trabajo.top) - final.cy) / 2, final.cx, final.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Done after the final size is set, since Preparar sizes its bitmap to the client area.
  fondo_.Preparar(ventana_, kPaneles, dpi, false);
  // Makes the system send WM_DROPFILES, which is handled by Soltar.
  DragAcceptFiles(ventana_, TRUE);
}

// Both accept buttons show the same check icon. The form keeps the icons and destroys them itself.
void TMForm::PonerGlifos() {
  SendDlgItemMessageW(ventana_, ID_BEXPORTAR, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(glifoAceptar_));
  SendDlgItemMessageW(ventana_, ID_BIMPORTAR, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(glifoAceptar_));
  SendDlgItemMessageW(ventana_, ID_BCLOSE, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(glifoCerrar_));
}

int TMForm::Ejecutar() {
  CrearVentana();
  if (arranque_.error) {
    // The start error is shown once the window exists but before it is visible, with no owner.
    win32::MostrarMensaje(nullptr, *arranque_.error, Icono::Error);
  }
  if (arranque_.ventanaAnfitriona) {
    // A handle that names no window leaves an ordinary top-level window; the
    // run mode stays hosted.
    const HWND anfitrion =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(*arranque_.ventanaAnfitriona));
    if (IsWindow(anfitrion)) {
      Incrustar(anfitrion);
    }
  }
  ShowWindow(ventana_, SW_SHOW);
  UpdateWindow(ventana_);
  // An embedded window does not take the foreground from its host.
  if (!anfitrion_) {
    SetForegroundWindow(ventana_);
  }
  // At start Enter runs the first direction rather than closing the program.
  SetFocus(GetDlgItem(ventana_, ID_BEXPORTAR));
  // Posted, so that FormShow runs once the loop below dispatches it, after the window is visible.
  PostMessageW(ventana_, kFormShow, 0, 0);
  // `terminado` never holds, so the loop returns only on WM_QUIT, which Abandonar posts. Its
  // result is not used.
  BucleMensajes(
      ventana_, [] { return false; }, [this] { Ayuda(); });
  return 0;
}

void TMForm::Incrustar(HWND anfitrion) {
  anfitrion_ = anfitrion;
  // A child has neither caption nor frame; the style changes before the
  // parent does.
  LONG_PTR estilo = GetWindowLongPtrW(ventana_, GWL_STYLE);
  // Removes the caption and every kind of frame and border.
  estilo &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER | WS_DLGFRAME);
  estilo |= WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongPtrW(ventana_, GWL_STYLE, estilo);
  LONG_PTR extendido = GetWindowLongPtrW(ventana_, GWL_EXSTYLE);
  extendido &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                      WS_EX_STATICEDGE | WS_EX_APPWINDOW);
  SetWindowLongPtrW(ventana_, GWL_EXSTYLE, extendido);
  // The new parent is set after the styles have changed.
  SetParent(ventana_, anfitrion);
  // With no frame, the window's size equals its client size. SWP_FRAMECHANGED makes the style
  // changes take effect.
  SetWindowPos(ventana_, nullptr, 0, 0, Escalar(kAncho, dpi_), Escalar(kAlto, dpi_),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // No real client size is -1 by -1, so the first SeguirAnfitrion always centres the window.
  clienteAnfitrion_ = SIZE{-1, -1};
  SeguirAnfitrion();
  // From now on WM_TIMER calls SeguirAnfitrion, and its false result closes the form.
  SetTimer(ventana_, kTemporizadorAnfitrion, kIntervaloAnfitrion, nullptr);
}

// Returns false once the host is gone. It recentres only when the host's client size changes. A
// 1000 by 600 host with a 632 by 266 window gives x 184 and y 167; std::max keeps the top-left
// corner visible inside a smaller host.
bool TMForm::SeguirAnfitrion() {
  if (!IsWindow(anfitrion_)) {
    return false;
  }
  RECT cliente{};
  GetClientRect(anfitrion_, &cliente);
  if (cliente.right == clienteAnfitrion_.cx && cliente.bottom == clienteAnfitrion_.cy) {
    return true;
  }
  clienteAnfitrion_ = SIZE{cliente.right, cliente.bottom};
  RECT propia{};
  GetWindowRect(ventana_, &propia);
  const LONG ancho = propia.right - propia.left;
  const LONG alto = propia.bottom - propia.top;
  SetWindowPos(ventana_, nullptr, std::max<LONG>(0, (cliente.right - ancho) / 2),
               std::max<LONG>(0, (cliente.bottom - alto) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

LRESULT CALLBACK TMForm::Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_NCCREATE) {
    auto* creacion = reinterpret_cast<CREATESTRUCTW*>(l);
    // WM_NCCREATE is the first message that carries the creation parameter. Messages before it
    // have no pointer stored and go to DefWindowProcW.
    SetWindowLongPtrW(ventana, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creacion->lpCreateParams));
    // ventana_ is set here because Mensaje uses it for messages that arrive during creation.
    static_cast<TMForm*>(creacion->lpCreateParams)->ventana_ = ventana;
  }
  auto* forma = reinterpret_cast<TMForm*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  if (!forma) {
    return DefWindowProcW(ventana, mensaje, w, l);
  }
  if (mensaje == WM_NCDESTROY) {
    // Clearing both means no later message reaches the object and the destructor does not destroy
    // the window again.
    SetWindowLongPtrW(ventana, GWLP_USERDATA, 0);
    forma->ventana_ = nullptr;
    return DefWindowProcW(ventana, mensaje, w, l);
  }
  return forma->Mensaje(mensaje, w, l);
}

LRESULT TMForm::Mensaje(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      // WM_PAINT paints the whole background from the bitmap, so erasing is skipped.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(ventana_, &ps);
      fondo_.Pintar(dc, ps.rcPaint);
      EndPaint(ventana_, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HWND control = reinterpret_cast<HWND>(l);
      // Each label or button gets the part of the background bitmap under it, and its table
      // colour; other controls get CLR_INVALID.
      return reinterpret_cast<LRESULT>(fondo_.PincelPara(
          reinterpret_cast<HDC>(w), control, ColorTextoDe(controles_, GetDlgCtrlID(control))));
    }
    case WM_SETCURSOR:
      // While a run is working, the hourglass is set on every cursor request, so moving the mouse
      // does not bring back the arrow.
      if (cursorEspera_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_HELP:
      Ayuda();
      return TRUE;
    case WM_CONTEXTMENU:
      Menu(l);
      return 0;
    case WM_DROPFILES:
      Soltar(reinterpret_cast<HDROP>(w));
      return 0;
    case WM_DPICHANGED: {
      // The high word carries the new resolution. Fonts and places are done first, then the size
      // that the system suggests.
      Disponer(HIWORD(w));
      ColocarControles(ventana_, controles_, dpi_);
      // Disponer made the glyphs again at the new size.
      PonerGlifos();
      const RECT* nueva = reinterpret_cast<const RECT*>(l);
      SetWindowPos(ventana_, nullptr, nueva->left, nueva->top, nueva->right - nueva->left,
                   nueva->bottom - nueva->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // Done after SetWindowPos, because the bitmap follows the client area's size.
      fondo_.Preparar(ventana_, kPaneles, dpi_, false);
      InvalidateRect(ventana_, nullptr, TRUE);
      return 0;
    }
    case WM_TIMER:
      if (w == kTemporizadorAnfitrion && !SeguirAnfitrion()) {
        // The host window is gone: end as on closing.
        Cerrar();
      }
      return 0;
    case kFormShow:
      FormShow();
      return 0;
    case WM_COMMAND:
      // Only clicks act. Other notifications, and commands that are not clicks, return 0.
      if (HIWORD(w) == BN_CLICKED) {
        switch (LOWORD(w)) {
          case ID_BEXPORTAR:
            Ejecutar([this] { core::Importar(estado_, *this); });
            return 0;
          case ID_BIMPORTAR:
            Ejecutar([this] { core::Exportar(estado_, *this); });
            return 0;
          case ID_BCLOSE:
            Cerrar();
            return 0;
          case ID_BUTTON1:
            // The Help button opens the help index, while F1 and WM_HELP open the main window's
            // topic.
            ayuda_.AbrirIndiceAyuda(kArchivoAyuda);
            return 0;
          case ID_RESTAURAR_COPIA:
            Ejecutar([this] { core::RestaurarCopiaReciente(estado_, *this); });
            return 0;
          default:
            // Escape does not close the main window.
            return 0;
        }
      }
      // Commands that are not clicks are handled here too, so Escape does not close the main
      // window.
      return 0;
    case WM_CLOSE:
      // The close box and Alt+F4.
      Cerrar();
      return 0;
    case WM_DESTROY:
      // Also when the host window is destroyed with its children.
      KillTimer(ventana_, kTemporizadorAnfitrion);
      Abandonar();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(ventana_, mensaje, w, l);
}

template <typename Accion>
void TMForm::Ejecutar(Accion&& accion) {
  // Every core action runs through core::EjecutarManejador, with this form as its interface.
  core::EjecutarManejador(*this, accion);
}

void TMForm::FormShow() {
  // If the window was closed before the posted kFormShow arrived, no run starts.
  if (cerrada_) {
    return;
  }
  Ejecutar([this] { core::FormShow(estado_, *this, argumentos_); });
}

void TMForm::Ayuda() {
  ayuda_.AbrirTemaAyuda(kArchivoAyuda, kTemaVentanaPrincipal);
}

void TMForm::Menu(LPARAM posicion) {
  // The coordinates are taken as signed because monitors left of or above the primary one have
  // negative coordinates.
  POINT donde{static_cast<short>(LOWORD(posicion)), static_cast<short>(HIWORD(posicion))};
  // The position is -1 when the menu is asked for from the keyboard.
  if (posicion == -1) {
    // From the keyboard: at the window's corner.
    donde = POINT{0, 0};
    ClientToScreen(ventana_, &donde);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, ID_RESTAURAR_COPIA, Ancho(vt::kRestaurarCopia).c_str());
  // TPM_RETURNCMD returns the chosen item instead of posting WM_COMMAND, and 0 when the menu is
  // dismissed.
  const UINT elegido = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                        donde.x, donde.y, 0, ventana_, nullptr));
  DestroyMenu(menu);
  if (elegido == ID_RESTAURAR_COPIA) {
    Ejecutar([this] { core::RestaurarCopiaReciente(estado_, *this); });
  }
}

void TMForm::Soltar(HDROP soltados) {
  std::optional<std::filesystem::path> archivo;
  // 0xFFFFFFFF asks for the number of files. A drop of several files is ignored.
  if (DragQueryFileW(soltados, 0xFFFFFFFF, nullptr, 0) == 1) {
    // The first call returns the length without the terminator; the +1 leaves room for it, and the
    // resize drops it again.
    std::wstring nombre(DragQueryFileW(soltados, 0, nullptr, 0) + 1, L'\0');
    nombre.resize(DragQueryFileW(soltados, 0, nombre.data(), static_cast<UINT>(nombre.size())));
    archivo = std::filesystem::path(nombre);
  }
  // The drop handle is released whether or not a file was taken.
  DragFinish(soltados);
  // Only one document, and only while no run has completed.
  if (archivo && IsWindowEnabled(GetDlgItem(ventana_, ID_BEXPORTAR))) {
    core::SoltarArchivo(estado_, *archivo);
  }
}

void TMForm::Abandonar() {
  // The report is written once, whichever way the window goes.
  if (cerrada_) {
    return;
  }
  // Both flags are set before FormClose, so any dialog the core asks for from now on is skipped.
  cerrada_ = true;
  saliendo_ = true;
  if (plantillas_) {
    // An open time-frame chooser is abandoned, so its modal loop can end.
    plantillas_->Abandonar();
  }
  try {
    core::FormClose(estado_);
  } catch (const std::exception& error) {
    // A failure while closing is shown with no owner, since the window is going.
    win32::MostrarMensaje(nullptr, error.what(), Icono::Error);
  }
  // Every message loop ends: the dialogs that a run has open close, the run
  // ends, and then the program.
  PostQuitMessage(0);
}

void TMForm::Cerrar() {
  Abandonar();
  // WM_DESTROY calls Abandonar again, which then returns at once.
  if (ventana_ && IsWindow(ventana_)) {
    DestroyWindow(ventana_);
  }
}

HWND TMForm::PadreDialogos() const {
  // When embedded, dialogs are owned by the host's top-level window so that they stay over it. The
  // result is null when the host is gone.
  if (anfitrion_) {
    return IsWindow(anfitrion_) ? GetAncestor(anfitrion_, GA_ROOT) : nullptr;
  }
  return ventana_ && IsWindow(ventana_) ? ventana_ : nullptr;
}

std::optional<std::filesystem::path> TMForm::ElegirArchivo(const core::DialogoArchivo& dialogo) {
  // While leaving, no file dialog opens.
  if (saliendo_) {
    return std::nullopt;
  }
  return win32::ElegirArchivo(PadreDialogos(), dialogo);
}

void TMForm::MostrarMensaje(const std::string& texto) {
  if (!saliendo_) {
    win32::MostrarMensaje(PadreDialogos(), texto, Icono::Informacion);
  }
}

void TMForm::MostrarInforme(const std::string& texto, const core::Informe& informe) {
  // The report opens in a window of its own, on demand.
  if (!saliendo_ && MostrarMensajeConInforme(PadreDialogos(), texto, [this] { Ayuda(); })) {
    MostrarVentanaInforme(PadreDialogos(), informe, estado_.ArchivoXML.parent_path(),
                          [this] { Ayuda(); });
  }
}

void TMForm::MostrarAdvertencia(const std::string& texto) {
  if (!saliendo_) {
    win32::MostrarMensaje(PadreDialogos(), texto, Icono::Advertencia);
  }
}

bool TMForm::Confirmar(const std::string& texto) {
  // While leaving, the answer is no, without a dialog.
  return !saliendo_ && win32::Confirmar(PadreDialogos(), texto);
}

bool TMForm::ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) {
  if (saliendo_)
    return false;
  // The core writes the question's text and its detail.
  const core::PreguntaCambios pregunta = core::PreguntaCambiosCodigos(cambios);
  return win32::Preguntar(PadreDialogos(), pregunta.texto, pregunta.detalle,
                          core::ventanas::kContinuarCambios, core::ventanas::kCancelarCambios);
}

void TMForm::MostrarError(const std::string& texto) {
  if (!saliendo_) {
    win32::MostrarMensaje(PadreDialogos(), texto, Icono::Error);
  }
}

// The cursor changes at once, and WM_SETCURSOR keeps the choice on later mouse moves.
void TMForm::CursorEspera(bool activo) {
  cursorEspera_ = activo;
  SetCursor(LoadCursorW(nullptr, activo ? IDC_WAIT : IDC_ARROW));
}

core::EleccionMarcos TMForm::ElegirMarcos(const platform::XmlDocument& documento,
                                          const std::filesystem::path& archivoXML,
                                          size_t marcosDelRecorrido) {
  core::EleccionMarcos eleccion;
  if (saliendo_) {
    // A dialog opened now would return at once, again and again.
    eleccion.Abandonada = true;
    return eleccion;
  }
  // The chooser lives on this stack. plantillas_ points at it only while it is open, so that
  // Abandonar can reach it.
  TPlantillas Plantillas(documento, archivoXML, ayuda_, PadreDialogos(), marcosDelRecorrido);
  // Resets plantillas_ on every way out, an exception included, so it never points at a destroyed
  // chooser.
  struct Registro {
    TPlantillas*& abierta;
    ~Registro() { abierta = nullptr; }
  } registro{plantillas_};
  plantillas_ = &Plantillas;
  Plantillas.MostrarModal();
  // A chooser abandoned by the user, or a form closing meanwhile, gives an abandoned choice.
  if (Plantillas.Abandonado() || saliendo_) {
    eleccion.Abandonada = true;
    return eleccion;
  }
  // An error that happened while the chooser loaded is rethrown here, after the dialog has closed.
  if (std::exception_ptr error = Plantillas.ErrorCarga()) {
    std::rethrow_exception(error);
  }
  eleccion.SeleccionValida = Plantillas.SeleccionValida;
  eleccion.MarcosSeleccionados = Plantillas.MarcosSeleccionados;
  return eleccion;
}

void TMForm::DesactivarBotones() {
  // Before the window exists, or after it is gone, there are no buttons to disable.
  if (ventana_) {
    EnableWindow(GetDlgItem(ventana_, ID_BEXPORTAR), FALSE);
    EnableWindow(GetDlgItem(ventana_, ID_BIMPORTAR), FALSE);
  }
}

void TMForm::CerrarVentana() {
  // After the run has returned to the message loop.
  if (ventana_) {
    // Posted so that the run returns first. WM_CLOSE then reaches Cerrar through the message loop.
    PostMessageW(ventana_, WM_CLOSE, 0, 0);
  }
}

}  // namespace trasvelo::ui::win32
