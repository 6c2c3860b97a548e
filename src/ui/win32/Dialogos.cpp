#include "ui/win32/Dialogos.h"

#include <commdlg.h>

#include <vector>

#include "ui/win32/Comun.h"
#include "ui/win32/Identificadores.h"

namespace trasvelo::ui::win32 {

std::optional<std::filesystem::path> ElegirArchivo(HWND propietario,
                                                   const core::DialogoArchivo& dialogo) {
  // Label and pattern, each ended by a null, the list by a second one.
  std::wstring filtro = Ancho(dialogo.filtro);
  filtro += L'\0';
  filtro += Ancho(dialogo.filtro);
  filtro += L'\0';
  const std::wstring titulo = Ancho(dialogo.titulo);
  const std::wstring extension = Ancho(dialogo.extension);
  std::vector<wchar_t> archivo(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = propietario;
  ofn.lpstrFilter = filtro.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = archivo.data();
  ofn.nMaxFile = static_cast<DWORD>(archivo.size());
  ofn.lpstrTitle = titulo.c_str();
  ofn.lpstrDefExt = extension.c_str();
  // No initial directory; the process keeps its current directory.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn) || archivo[0] == L'\0') {
    return std::nullopt;
  }
  return std::filesystem::path(std::wstring(archivo.data()));
}

void MostrarMensaje(HWND propietario, const std::string& texto, Icono icono) {
  UINT tipo = MB_OK;
  switch (icono) {
    case Icono::Informacion:
      tipo |= MB_ICONINFORMATION;
      break;
    case Icono::Advertencia:
      tipo |= MB_ICONWARNING;
      break;
    case Icono::Error:
      tipo |= MB_ICONERROR;
      break;
  }
  if (!propietario) {
    // Not hidden behind another program's window.
    tipo |= MB_SETFOREGROUND;
  }
  MessageBoxW(propietario, Ancho(texto).c_str(), Ancho(core::ventanas::kTituloAplicacion).c_str(),
              tipo);
}

// --- the report window ----------------------------------------------------------

namespace {

struct EstadoInforme {
  bool cerrado = false;
  HFONT fuente = nullptr;
};

// Lines end in CR LF in an edit control.
std::wstring ConRetornos(const std::string& texto) {
  std::wstring ancho = Ancho(texto);
  std::wstring resultado;
  resultado.reserve(ancho.size() + ancho.size() / 16);
  for (size_t i = 0; i < ancho.size(); ++i) {
    if (ancho[i] == L'\n' && (i == 0 || ancho[i - 1] != L'\r')) {
      resultado += L'\r';
    }
    resultado += ancho[i];
  }
  return resultado;
}

void ColocarInforme(HWND ventana) {
  RECT cliente{};
  GetClientRect(ventana, &cliente);
  const UINT dpi = DpiDe(ventana);
  const int margen = Escalar(12, dpi);
  const int boton = Escalar(25, dpi);
  const int mensaje = Escalar(40, dpi);
  SetWindowPos(GetDlgItem(ventana, ID_INFORME_MENSAJE), nullptr, margen, margen,
               cliente.right - 2 * margen, mensaje, SWP_NOZORDER);
  SetWindowPos(GetDlgItem(ventana, ID_INFORME_RESUMEN), nullptr, margen, margen + mensaje,
               cliente.right - 2 * margen, cliente.bottom - 3 * margen - mensaje - boton,
               SWP_NOZORDER);
  SetWindowPos(GetDlgItem(ventana, ID_INFORME_ACEPTAR), nullptr,
               cliente.right - margen - Escalar(89, dpi), cliente.bottom - margen - boton,
               Escalar(89, dpi), boton, SWP_NOZORDER);
}

LRESULT CALLBACK ProcInforme(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  auto* estado = reinterpret_cast<EstadoInforme*>(GetWindowLongPtrW(ventana, GWLP_USERDATA));
  switch (mensaje) {
    case WM_NCCREATE:
      SetWindowLongPtrW(
          ventana, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
      break;
    case WM_SIZE:
      ColocarInforme(ventana);
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == ID_INFORME_ACEPTAR || LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        estado->cerrado = true;
      }
      return 0;
    case WM_CLOSE:
      estado->cerrado = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(ventana, mensaje, w, l);
}

}  // namespace

void MostrarInforme(HWND propietario, const std::string& texto, const core::Informe& informe,
                    const std::function<void()>& f1) {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  WNDCLASSEXW clase{};
  clase.cbSize = sizeof clase;
  if (!GetClassInfoExW(instancia, CLASE_INFORME, &clase)) {
    clase.lpfnWndProc = ProcInforme;
    clase.hInstance = instancia;
    clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    clase.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    clase.lpszClassName = CLASE_INFORME;
    clase.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(TRASVELO_ICONO));
    RegisterClassExW(&clase);
  }
  EstadoInforme estado;
  const UINT dpi = DpiDe(propietario);
  RECT caja{0, 0, Escalar(560, dpi), Escalar(360, dpi)};
  const DWORD estilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  AdjustWindowRectEx(&caja, estilo, FALSE, WS_EX_DLGMODALFRAME);
  HWND ventana = CreateWindowExW(WS_EX_DLGMODALFRAME, CLASE_INFORME,
                                 Ancho(core::ventanas::kTituloAplicacion).c_str(), estilo,
                                 CW_USEDEFAULT, CW_USEDEFAULT, caja.right - caja.left,
                                 caja.bottom - caja.top, propietario, nullptr, instancia, &estado);
  if (!ventana) {
    MostrarMensaje(propietario, texto + "\n\n" + informe.Texto(), Icono::Informacion);
    return;
  }
  estado.fuente = FuenteDialogo(false, dpi);
  const std::vector<Control> controles = {
      {ID_INFORME_ACEPTAR, L"BUTTON", L"Aceptar", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
       Caja(0, 0, 89, 25), estado.fuente},
      {ID_INFORME_RESUMEN, L"EDIT", ConRetornos(informe.Texto()),
       WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
           ES_AUTOVSCROLL | ES_AUTOHSCROLL,
       Caja(0, 0, 10, 10), estado.fuente},
      {ID_INFORME_MENSAJE, L"STATIC", Ancho(texto), WS_VISIBLE | SS_LEFT, Caja(0, 0, 10, 10),
       estado.fuente},
  };
  CrearControles(ventana, controles, dpi);
  ColocarInforme(ventana);
  // Centred over its owner, or on the screen.
  RECT sobre{};
  if (!propietario || !GetWindowRect(propietario, &sobre)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &sobre, 0);
  }
  RECT propia{};
  GetWindowRect(ventana, &propia);
  SetWindowPos(ventana, nullptr,
               sobre.left + ((sobre.right - sobre.left) - (propia.right - propia.left)) / 2,
               sobre.top + ((sobre.bottom - sobre.top) - (propia.bottom - propia.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);

  const bool desactivar = propietario && IsWindowEnabled(propietario);
  if (desactivar) {
    EnableWindow(propietario, FALSE);
  }
  ShowWindow(ventana, SW_SHOW);
  SetFocus(GetDlgItem(ventana, ID_INFORME_ACEPTAR));
  BucleMensajes(
      ventana, [&] { return estado.cerrado || !IsWindow(ventana); }, f1);
  if (desactivar) {
    EnableWindow(propietario, TRUE);
  }
  if (IsWindow(ventana)) {
    DestroyWindow(ventana);
  }
  DeleteObject(estado.fuente);
}

}  // namespace trasvelo::ui::win32
