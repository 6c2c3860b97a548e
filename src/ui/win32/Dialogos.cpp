/*
 * Wraps the system's file dialog, message box and task dialog for the Win32 windows, turning the
 * UTF-8 strings it is given into wide strings that stay alive for the whole modal call.
 * CuadroArchivo fills an OPENFILENAMEW and installs a hook that waits until the Explorer-style
 * dialog has finished setting up, then replaces the name field's label with the text passed
 * through lCustData. ElegirArchivo maps a core file request onto CuadroArchivo as an open dialog.
 * MostrarMensaje, Confirmar and Preguntar give their boxes the application's title and turn the
 * user's answer into a bool.
 */
#include "ui/win32/Dialogos.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <vector>

#include "ui/win32/Comun.h"
#include "ui/win32/Identificadores.h"

namespace trasvelo::ui::win32 {

namespace {

// The name field's label says what the direction wants.
UINT_PTR CALLBACK AlAbrirDialogo(HWND hijo, UINT mensaje, WPARAM, LPARAM l) {
  // On WM_INITDIALOG the lParam is the OPENFILENAMEW given to the dialog. Its lCustData, the label
  // text, is kept in the hook window's user data because the later CDN_INITDONE notification does
  // not carry it.
  if (mensaje == WM_INITDIALOG) {
    SetWindowLongPtrW(hijo, GWLP_USERDATA, reinterpret_cast<OPENFILENAMEW*>(l)->lCustData);
  } else if (mensaje == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == CDN_INITDONE) {
    // The pointer stays valid because CuadroArchivo's `etiqueta` string outlives the modal
    // GetOpenFileNameW or GetSaveFileNameW call that runs this hook.
    const auto* etiqueta = reinterpret_cast<const wchar_t*>(GetWindowLongPtrW(hijo, GWLP_USERDATA));
    // A null or empty label leaves the system's own text in place.
    if (etiqueta && *etiqueta) {
      // With OFN_EXPLORER the hook gets a child window of the real dialog, so the message goes to
      // its parent; stc3 is the file name field's label.
      SendMessageW(GetParent(hijo), CDM_SETCONTROLTEXT, stc3, reinterpret_cast<LPARAM>(etiqueta));
    }
  }
  // Returning 0 lets the dialog's default procedure handle every message as well.
  return 0;
}

}  // namespace

std::optional<std::filesystem::path> CuadroArchivo(HWND propietario, const Cuadro& cuadro) {
  // Label and pattern, each ended by a null, the list by a second one.
  std::wstring filtro = Ancho(cuadro.etiquetaFiltro);
  // For example, label "XML" and pattern "*.xml" give "XML\0*.xml\0", and the string's own
  // terminator supplies the second null that ends the list.
  filtro += L'\0';
  filtro += Ancho(cuadro.patron);
  filtro += L'\0';
  const std::wstring titulo = Ancho(cuadro.titulo);
  const std::wstring extension = Ancho(cuadro.extension);
  const std::wstring etiqueta = Ancho(cuadro.etiqueta);
  // 32768 wide characters, filled with nulls, so a proposed name copied into it is already
  // terminated.
  std::vector<wchar_t> archivo(32768, L'\0');
  // The file proposed, in its folder.
  const std::wstring inicial = cuadro.inicial.filename().wstring();
  const std::wstring carpeta = cuadro.inicial.parent_path().wstring();
  // A name that would leave no room for its terminator is dropped, and the field starts empty.
  if (inicial.size() < archivo.size()) {
    std::copy(inicial.begin(), inicial.end(), archivo.begin());
  }

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = propietario;
  ofn.lpstrFilter = filtro.c_str();
  // Filter indexes count from 1, so this selects the only label-and-pattern pair.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = archivo.data();
  ofn.nMaxFile = static_cast<DWORD>(archivo.size());
  ofn.lpstrTitle = titulo.c_str();
  ofn.lpstrDefExt = extension.c_str();
  // Without a folder, the system's memory of the last one.
  ofn.lpstrInitialDir = carpeta.empty() ? nullptr : carpeta.c_str();
  // The hook reads this pointer; `etiqueta` lives until this function returns.
  ofn.lCustData = reinterpret_cast<LPARAM>(etiqueta.c_str());
  ofn.lpfnHook = AlAbrirDialogo;
  // The process keeps its current directory.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  if (cuadro.guardar) {
    // When saving, choosing an existing file first asks the user whether to replace it.
    ofn.Flags |= OFN_OVERWRITEPROMPT;
  }
  // Cancel or a failure gives no path. A buffer still empty after success is treated the same way.
  if (!(cuadro.guardar ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) || archivo[0] == L'\0') {
    return std::nullopt;
  }
  // The buffer holds one chosen path, which ends at its first null.
  return std::filesystem::path(std::wstring(archivo.data()));
}

std::optional<std::filesystem::path> ElegirArchivo(HWND propietario,
                                                   const core::DialogoArchivo& dialogo) {
  // The core's single filter string serves as both the filter's label and its pattern.
  return CuadroArchivo(propietario, Cuadro{.titulo = dialogo.titulo,
                                           .etiquetaFiltro = dialogo.filtro,
                                           .patron = dialogo.filtro,
                                           .extension = dialogo.extension,
                                           .etiqueta = dialogo.etiqueta,
                                           .inicial = dialogo.inicial,
                                           .guardar = false});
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
  // With no owner window, the box is brought to the foreground.
  if (!propietario) {
    // Not hidden behind another program's window.
    tipo |= MB_SETFOREGROUND;
  }
  MessageBoxW(propietario, Ancho(texto).c_str(), Ancho(core::ventanas::kTituloAplicacion).c_str(),
              tipo);
}

bool Confirmar(HWND propietario, const std::string& texto) {
  // MB_DEFBUTTON2 makes No the default button, so Enter answers no.
  return MessageBoxW(propietario, Ancho(texto).c_str(),
                     Ancho(core::ventanas::kTituloAplicacion).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool Preguntar(HWND propietario, const std::string& texto, const std::string& detalle,
               const std::string& si, const std::string& no) {
  const std::wstring titulo = Ancho(core::ventanas::kTituloAplicacion);
  const std::wstring contenido = Ancho(texto);
  const std::wstring detalles = Ancho(detalle);
  const std::wstring textoSi = Ancho(si);
  const std::wstring textoNo = Ancho(no);
  // The button texts point into the wide strings above, which must outlive TaskDialogIndirect.
  const TASKDIALOG_BUTTON botones[] = {{ID_PREGUNTA_SI, textoSi.c_str()},
                                       {ID_PREGUNTA_NO, textoNo.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = propietario;
  // This flag lets Escape and the close box dismiss the dialog. They then report IDCANCEL, which
  // is not ID_PREGUNTA_SI, so the answer is no.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = titulo.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = contenido.c_str();
  // Without a detail text the dialog shows no expander.
  if (!detalle.empty()) {
    config.pszExpandedInformation = detalles.c_str();
  }
  config.cButtons = 2;
  config.pButtons = botones;
  config.nDefaultButton = ID_PREGUNTA_SI;
  int elegido = 0;
  // If the task dialog cannot be shown, the answer is no.
  if (FAILED(TaskDialogIndirect(&config, &elegido, nullptr, nullptr))) {
    return false;
  }
  return elegido == ID_PREGUNTA_SI;
}

}  // namespace trasvelo::ui::win32
