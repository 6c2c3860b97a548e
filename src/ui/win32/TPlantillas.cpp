/*
 * Shows the time-frame chooser as a modal window over its owner. MostrarModal creates the window
 * and its controls, disables the owner and runs a message loop until the dialog is closed,
 * abandoned or destroyed. Each activation reloads core::ModeloPlantillas and fills the frame list
 * and the hidden combo box with the same lines in the same order, so a row in one is the same row
 * in the other. Clicking in the list moves the combo's selection, and the combo's change fills the
 * labels and the slot list from the model's view. Every way of closing goes through FormClose,
 * which judges the selection once and publishes SeleccionValida and MarcosSeleccionados; a load
 * failure instead keeps the exception for ErrorCarga and ends the loop.
 */
#include "ui/win32/TPlantillas.h"

#include <stdexcept>
#include <utility>

#include "core/TextosVentanas.h"
#include "platform/Text1252.h"
#include "ui/Ayuda.h"
#include "ui/win32/Dialogos.h"
#include "ui/win32/Identificadores.h"

namespace trasvelo::ui::win32 {

namespace vt = core::ventanas;

namespace {

// Values from the document are Windows-1252 program text.
std::wstring Mostrable(const std::string& texto) {
  // Converted to UTF-8 first, then widened by Ancho for the wide-character Win32 calls.
  return Ancho(platform::Cp1252ToUtf8(texto));
}

// Outer size and place of the dialog, at 96 dpi.
constexpr int kAncho = 386;
constexpr int kAlto = 321;
constexpr int kIzquierda = 424;
constexpr int kArriba = 285;
// No minimise or maximise box in the style; the thick frame makes the dialog resizable, and
// WM_SIZE rebuilds the background.
constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

}  // namespace

// Only stores its arguments. No window exists until MostrarModal, so a dialog that is never shown
// leaves the destructor nothing to destroy.
TPlantillas::TPlantillas(const platform::XmlDocument& documento, std::filesystem::path archivoXML,
                         ui::Ayuda& ayuda, HWND propietario, size_t marcosDelRecorrido)
    : documento_(documento),
      archivoXML_(std::move(archivoXML)),
      marcosDelRecorrido_(marcosDelRecorrido),
      ayuda_(ayuda),
      propietario_(propietario) {}

// After a normal MostrarModal ventana_ is already null; this only acts when the window outlived
// the loop, for example when MostrarModal left through an exception.
TPlantillas::~TPlantillas() {
  if (ventana_ && IsWindow(ventana_)) {
    DestroyWindow(ventana_);
  }
}

// Rebuilds the fonts and the control table for `dpi`. Fonts are freed first, so repeated DPI
// changes do not pile up fonts. Boxes are given at 96 dpi and scaled by CrearControles or
// ColocarControles.
void TPlantillas::Disponer(UINT dpi) {
  fuentes_.Liberar();
  dpi_ = dpi;
  const HFONT dialogo = fuentes_.Agregar(FuenteDialogo(false, dpi));
  const HFONT negrita = fuentes_.Agregar(FuenteDialogo(true, dpi));
  const HFONT arial13 = fuentes_.Agregar(FuenteArial(13, {}, dpi));
  const HFONT arial13Cursiva = fuentes_.Agregar(FuenteArial(13, {.cursiva = true}, dpi));
  const HFONT arial16 = fuentes_.Agregar(FuenteArial(16, {}, dpi));
  const HFONT arial16Subrayada = fuentes_.Agregar(FuenteArial(16, {.subrayada = true}, dpi));

  const COLORREF granate = Color(vt::kGranate);
  // LBS_NOTIFY is needed for the LBN_SELCHANGE that drives ListBox2Click. LBS_NOINTEGRALHEIGHT
  // keeps the exact box height instead of rounding it to whole lines.
  const DWORD lista =
      WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  // In tab order: the button, the hidden combo box, the slot list, the
  // frame list; the labels take no focus.
  controles_ = {
      {ID_BITBTNCONTINUAR, L"BUTTON", Ancho(vt::kTextoContinuar),
       WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, Caja(255, 253, 89, 25), negrita},
      {ID_COMBOBOXPLANTILLA, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
       Caja(150, 254, 81, 21 + 100), dialogo},
      {ID_LISTBOX1, L"LISTBOX", L"", lista, Caja(152, 103, 193, 146), dialogo},
      {ID_LISTBOX2, L"LISTBOX", L"", lista | LBS_EXTENDEDSEL, Caja(16, 103, 127, 45), dialogo},
      {ID_LABELPLANTILLAS, L"STATIC", Ancho(vt::kTextoPlantillas), WS_VISIBLE | SS_LEFT,
       Caja(16, 2, 321, 33), arial13},
      {ID_LABELSELEC, L"STATIC", Ancho(vt::kTextoSeleccion), WS_VISIBLE | SS_LEFT,
       Caja(16, 36, 321, 50), arial13Cursiva, Color(vt::kRojo)},
      {ID_LABELMARCOS, L"STATIC", Ancho(vt::kTextoMarcos), WS_VISIBLE | SS_LEFT,
       Caja(40, 86, 74, 16), arial16, granate},
      {ID_LABELHORAS, L"STATIC", Ancho(vt::kTextoHoras), WS_VISIBLE | SS_LEFT,
       Caja(215, 86, 67, 18), arial16, granate},
      {ID_LABELNOMBRE, L"STATIC", L"-", WS_VISIBLE | SS_LEFT, Caja(9, 151, 120, 41),
       arial16Subrayada, granate},
      {ID_LABELPLANFEC1, L"STATIC", L"-", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, Caja(9, 196, 120, 23),
       arial16, granate},
      {ID_LABELPLANFEC2, L"STATIC", L"-", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, Caja(9, 226, 120, 23),
       arial16, granate},
  };
}

// Registers the window class once per process, so showing the dialog a second time reuses it.
// `this` goes through lpCreateParams to Procedimiento. Disponer runs before CreateWindowExW, so
// fonts, controls and dpi_ are ready for the first messages.
void TPlantillas::CrearVentana() {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  WNDCLASSEXW clase{};
  clase.cbSize = sizeof clase;
  if (!GetClassInfoExW(instancia, CLASE_TPLANTILLAS, &clase)) {
    clase.lpfnWndProc = &TPlantillas::Procedimiento;
    clase.hInstance = instancia;
    clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    clase.lpszClassName = CLASE_TPLANTILLAS;
    clase.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(TRASVELO_ICONO));
    RegisterClassExW(&clase);
  }
  // The dialog takes the owner's resolution, not the primary screen's.
  const UINT dpi = DpiDe(propietario_);
  Disponer(dpi);
  ventana_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, CLASE_TPLANTILLAS,
                             Ancho(vt::kTituloPlantillas).c_str(), kEstilo,
                             Escalar(kIzquierda, dpi), Escalar(kArriba, dpi), Escalar(kAncho, dpi),
                             Escalar(kAlto, dpi), propietario_, nullptr, instancia, this);
  if (!ventana_) {
    // The dialog cannot work without its window, so the caller gets an exception instead of an
    // empty result.
    throw std::runtime_error("No se pudo crear la ventana de los marcos horarios.");
  }
  CrearControles(ventana_, controles_, dpi);
  // The close box only: no minimise, maximise or restore in the menu.
  if (HMENU menu = GetSystemMenu(ventana_, FALSE)) {
    DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
  }
  fondo_.Preparar(ventana_, {Banda{Caja(0, 0, 369, 281), vt::kPanelPlantillas}}, dpi, true);
}

void TPlantillas::MostrarModal() {
  CrearVentana();
  // Only an owner this dialog disabled is enabled again afterwards; an owner that was already
  // disabled stays as it was.
  const bool desactivar = propietario_ && IsWindowEnabled(propietario_);
  if (desactivar) {
    EnableWindow(propietario_, FALSE);
  }
  ShowWindow(ventana_, SW_SHOW);
  // Where the system does not activate a new window, the dialog still reads
  // the document before the user sees it.
  if (GetActiveWindow() != ventana_) {
    FormActivate();
  }
  // Enter closes the dialog at once.
  SetFocus(GetDlgItem(ventana_, ID_BITBTNCONTINUAR));
  // The loop ends on FormClose, on a load failure (both set cerrado_), on Abandonar, or when the
  // window is destroyed. F1 while the loop runs opens the help.
  BucleMensajes(
      ventana_, [this] { return cerrado_ || abandonado_ || !IsWindow(ventana_); },
      [this] { Ayuda(); });
  // The owner comes back before the dialog goes, so that it is activated.
  if (desactivar && IsWindow(propietario_)) {
    EnableWindow(propietario_, TRUE);
  }
  if (IsWindow(ventana_)) {
    DestroyWindow(ventana_);
  }
  // Cleared so that the destructor does not destroy the window a second time.
  ventana_ = nullptr;
}

// WM_NCCREATE is the first message carrying lpCreateParams. ventana_ is set here because Mensaje
// uses it before CreateWindowExW returns. Earlier messages find no pointer and go to
// DefWindowProcW.
LRESULT CALLBACK TPlantillas::Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_NCCREATE) {
    auto* creacion = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(ventana, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creacion->lpCreateParams));
    static_cast<TPlantillas*>(creacion->lpCreateParams)->ventana_ = ventana;
  }
  auto* dialogo = reinterpret_cast<TPlantillas*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  if (!dialogo) {
    return DefWindowProcW(ventana, mensaje, w, l);
  }
  return dialogo->Mensaje(mensaje, w, l);
}

LRESULT TPlantillas::Mensaje(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ACTIVATE:
      // Each activation reads the document again and refills the frame list.
      if (LOWORD(w) != WA_INACTIVE) {
        FormActivate();
      }
      break;
    // The whole client area is painted by fondo_ in WM_PAINT, so skipping the erase avoids a flash
    // of the class background.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(ventana_, &ps);
      fondo_.Pintar(dc, ps.rcPaint);
      EndPaint(ventana_, &ps);
      return 0;
    }
    case WM_SIZE:
      fondo_.Preparar(ventana_, {Banda{Caja(0, 0, 369, 281), vt::kPanelPlantillas}}, dpi_, true);
      InvalidateRect(ventana_, nullptr, TRUE);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HWND control = reinterpret_cast<HWND>(l);
      // Transparent labels and the button get fondo_'s brush, with the text colour their entry in
      // controles_ gives (red, maroon, or the default).
      return reinterpret_cast<LRESULT>(fondo_.PincelPara(
          reinterpret_cast<HDC>(w), control, ColorTextoDe(controles_, GetDlgCtrlID(control))));
    }
    case WM_SETCURSOR:
      // The hour-glass belongs to the run: while the user chooses, the arrow.
      if (LOWORD(l) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    // The suggested rectangle comes in lParam. When the size changes, SetWindowPos sends WM_SIZE,
    // and that rebuilds the background with the new dpi_ that Disponer set.
    case WM_DPICHANGED: {
      Disponer(HIWORD(w));
      ColocarControles(ventana_, controles_, dpi_);
      const RECT* nueva = reinterpret_cast<const RECT*>(l);
      SetWindowPos(ventana_, nullptr, nueva->left, nueva->top, nueva->right - nueva->left,
                   nueva->bottom - nueva->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_HELP:
      Ayuda();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case ID_LISTBOX2:
          if (HIWORD(w) == LBN_SELCHANGE) {
            ListBox2Click();
          }
          return 0;
        case ID_COMBOBOXPLANTILLA:
          if (HIWORD(w) == CBN_SELCHANGE) {
            ComboBoxPlantillaChange();
          }
          return 0;
        case ID_BITBTNCONTINUAR:
        case IDOK:
          // The button, and Return wherever the focus is.
          FormClose();
          return 0;
        default:
          // Escape does nothing: the dialog has no cancel button.
          return 0;
      }
    case WM_CLOSE:
      // The close box and Alt+F4.
      FormClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(ventana_, mensaje, w, l);
}

// The guard matters because the warning box shown by FormClose gives the activation back to this
// dialog when it closes; without the guard the lists would be reloaded under a dialog that is
// ending.
void TPlantillas::FormActivate() {
  if (cerrando_ || abandonado_) {
    return;
  }
  try {
    modelo_.Cargar(documento_, archivoXML_, marcosDelRecorrido_);
  } catch (...) {
    // No selection could ever be valid: the dialog closes at once and the
    // caller ends the import with this error.
    errorCarga_ = std::current_exception();
    cerrando_ = true;
    cerrado_ = true;
    return;
  }
  const HWND marcos = GetDlgItem(ventana_, ID_LISTBOX2);
  const HWND combo = GetDlgItem(ventana_, ID_COMBOBOXPLANTILLA);
  // Both controls are cleared and then filled in one loop, which keeps row indices aligned for
  // ListBox2Click.
  SendMessageW(marcos, LB_RESETCONTENT, 0, 0);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& codigo : modelo_.Lineas()) {
    const std::wstring linea = Mostrable(codigo);
    SendMessageW(marcos, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(linea.c_str()));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(linea.c_str()));
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the views are refreshed by calling
  // ComboBoxPlantillaChange directly. With no lines, the selection stays at -1 and the model is
  // asked about an empty line.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ComboBoxPlantillaChange();
}

void TPlantillas::ComboBoxPlantillaChange() {
  const LRESULT indice =
      SendMessageW(GetDlgItem(ventana_, ID_COMBOBOXPLANTILLA), CB_GETCURSEL, 0, 0);
  const auto& lineas = modelo_.Lineas();
  // CB_ERR (-1) when nothing is selected, or an index past the model's lines, both become the
  // empty line.
  const std::string actual = indice >= 0 && static_cast<size_t>(indice) < lineas.size()
                                 ? lineas[static_cast<size_t>(indice)]
                                 : std::string();
  const core::VistaMarco vista = modelo_.Mostrar(actual);
  // The labels are transparent: what they showed before is painted over.
  for (const auto& [id, texto] :
       {std::pair{ID_LABELNOMBRE, &vista.nombre}, std::pair{ID_LABELPLANFEC1, &vista.fecha1},
        std::pair{ID_LABELPLANFEC2, &vista.fecha2}}) {
    const HWND etiqueta = GetDlgItem(ventana_, id);
    SetWindowTextW(etiqueta, Mostrable(*texto).c_str());
    InvalidateRect(etiqueta, nullptr, TRUE);
  }
  // When the view brings no slots, the slot list keeps what it showed before.
  if (vista.tramos) {
    const HWND tramos = GetDlgItem(ventana_, ID_LISTBOX1);
    // Redraw is off while filling, so the list repaints once at the end instead of once per line.
    SendMessageW(tramos, WM_SETREDRAW, FALSE, 0);
    SendMessageW(tramos, LB_RESETCONTENT, 0, 0);
    for (const std::string& tramo : *vista.tramos) {
      SendMessageW(tramos, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Mostrable(tramo).c_str()));
    }
    SendMessageW(tramos, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tramos, nullptr, TRUE);
  }
}

void TPlantillas::ListBox2Click() {
  // The line last clicked or moved to, whether it is now selected or not.
  const LRESULT fila = SendMessageW(GetDlgItem(ventana_, ID_LISTBOX2), LB_GETCARETINDEX, 0, 0);
  const HWND combo = GetDlgItem(ventana_, ID_COMBOBOXPLANTILLA);
  // A row with no combo entry is ignored. For example, clicking row 2 selects entry 2 and shows
  // its name, dates and slots.
  if (fila < 0 || fila >= SendMessageW(combo, CB_GETCOUNT, 0, 0)) {
    return;
  }
  // As in FormActivate, setting the selection sends no notification, so the refresh is called
  // here.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(fila), 0);
  ComboBoxPlantillaChange();
}

void TPlantillas::FormClose() {
  // The button and then WM_CLOSE can both arrive; only the first judges the selection.
  if (cerrando_) {
    return;
  }
  cerrando_ = true;
  const HWND marcos = GetDlgItem(ventana_, ID_LISTBOX2);
  // The count is clamped at 0 in case LB_GETSELCOUNT returns an error. For example, rows 0 and 3
  // selected give filas {0, 3}, which are passed to Validar as size_t.
  const LRESULT cuantas = SendMessageW(marcos, LB_GETSELCOUNT, 0, 0);
  std::vector<int> filas(cuantas > 0 ? static_cast<size_t>(cuantas) : 0);
  if (!filas.empty()) {
    SendMessageW(marcos, LB_GETSELITEMS, filas.size(), reinterpret_cast<LPARAM>(filas.data()));
  }
  std::vector<size_t> seleccionadas(filas.begin(), filas.end());
  const core::Validacion validacion = modelo_.Validar(std::move(seleccionadas));
  SeleccionValida = validacion.eleccion.SeleccionValida;
  MarcosSeleccionados = validacion.eleccion.MarcosSeleccionados;
  if (!validacion.mensaje.empty()) {
    // While the dialog is still on screen; it closes all the same.
    MostrarMensaje(ventana_, validacion.mensaje, Icono::Advertencia);
  }
  // Set last, so that the loop ends only once the results have been stored.
  cerrado_ = true;
}

// Touches no window, since it may be going away already. cerrando_ makes any later FormClose or
// FormActivate do nothing, and the loop ends when it next checks abandonado_.
void TPlantillas::Abandonar() {
  abandonado_ = true;
  cerrando_ = true;
  SeleccionValida = false;
  MarcosSeleccionados.clear();
}

// Reached from WM_HELP and from F1 in the message loop.
void TPlantillas::Ayuda() {
  ayuda_.AbrirTemaAyuda(kArchivoAyuda, kTemaVentanaPrincipal);
}

}  // namespace trasvelo::ui::win32
