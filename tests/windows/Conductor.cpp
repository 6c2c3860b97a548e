/*
 * Plays the host program and the user for the hosting tests. Anfitrion keeps a top-level window
 * and its message loop on a thread of its own, and the other thread hands work to that loop
 * through a private message. Programa starts the window program in the program's own folder and
 * kills it if it is still running when the object goes. The free functions poll for another
 * process's visible top-level windows by process id, class and caption. They read those windows'
 * texts and geometry and work their controls by sending or posting messages.
 */
#include "windows/Conductor.h"

#include <cwchar>
#include <future>
#include <stdexcept>

namespace trasvelo::test::win32 {

namespace {

// Private message whose LPARAM is a pointer to a std::function<void()> owned by the sender;
// ProcAnfitrion calls it on the host thread.
constexpr UINT kAccion = WM_APP + 7;
constexpr const wchar_t* kClaseAnfitrion = L"TrasveloAnfitrionPrueba";

LRESULT CALLBACK ProcAnfitrion(HWND ventana, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == kAccion) {
    (*reinterpret_cast<std::function<void()>*>(l))();
    return 0;
  }
  // PostQuitMessage makes GetMessageW return 0, which ends the thread's loop so that the
  // destructor's join can return.
  if (mensaje == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(ventana, mensaje, w, l);
}

}  // namespace

Anfitrion::Anfitrion() {
  std::promise<HWND> creada;
  auto lista = creada.get_future();
  // The constructor blocks on lista.get() until this thread has stored the handle, so the window
  // is created, and owned, by this thread.
  hilo_ = std::thread([this, &creada] {
    WNDCLASSEXW clase{};
    clase.cbSize = sizeof clase;
    clase.lpfnWndProc = ProcAnfitrion;
    clase.hInstance = GetModuleHandleW(nullptr);
    clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    clase.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    clase.lpszClassName = kClaseAnfitrion;
    RegisterClassExW(&clase);
    // Asked for as an 800 x 480 client area; AdjustWindowRectEx grows it to the outer size, frame
    // and caption included.
    RECT caja{0, 0, 800, 480};
    AdjustWindowRectEx(&caja, WS_OVERLAPPEDWINDOW, FALSE, 0);
    idHilo_ = GetCurrentThreadId();
    HWND ventana = CreateWindowExW(0, kClaseAnfitrion, L"Anfitrion de prueba",
                                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                   caja.right - caja.left, caja.bottom - caja.top, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (ventana) {
      ShowWindow(ventana, SW_SHOW);
      UpdateWindow(ventana);
    }
    // Stored only after ShowWindow, so the constructor returns with the window already visible. On
    // failure null is stored and the thread ends without a loop.
    creada.set_value(ventana);
    if (!ventana) {
      return;
    }
    MSG mensaje;
    while (GetMessageW(&mensaje, nullptr, 0, 0) > 0) {
      TranslateMessage(&mensaje);
      DispatchMessageW(&mensaje);
    }
  });
  ventana_ = lista.get();
  // Joined before throwing, since destroying a joinable std::thread calls std::terminate.
  if (!ventana_) {
    hilo_.join();
    throw std::runtime_error("the host window could not be created");
  }
}

Anfitrion::~Anfitrion() {
  // Destroying the window ends the loop through WM_DESTROY. If the window is already gone,
  // EnSuHilo sends nothing and the loop has already ended.
  Destruir();
  hilo_.join();
}

std::wstring Anfitrion::Hexadecimal(bool mayusculas) const {
  wchar_t texto[32];
  // No prefix: a handle 0x1A2B gives "1A2B" or "1a2b".
  std::swprintf(texto, 32, mayusculas ? L"%llX" : L"%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ventana_)));
  return texto;
}

void Anfitrion::EnSuHilo(std::function<void()> accion) {
  if (IsWindow(ventana_)) {
    // SendMessageW from another thread waits until the host thread's procedure returns, so &accion
    // stays valid throughout. When the window no longer exists, the action is dropped.
    SendMessageW(ventana_, kAccion, 0, reinterpret_cast<LPARAM>(&accion));
  }
}

void Anfitrion::CambiarTamanoCliente(int ancho, int alto) {
  EnSuHilo([this, ancho, alto] {
    RECT caja{0, 0, ancho, alto};
    AdjustWindowRectEx(&caja, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(ventana_, nullptr, 0, 0, caja.right - caja.left, caja.bottom - caja.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  });
}

void Anfitrion::Destruir() {
  EnSuHilo([this] { DestroyWindow(ventana_); });
}

// --- the program ------------------------------------------------------------------

Programa::Programa(const std::filesystem::path& exe, const std::vector<std::wstring>& argumentos) {
  // Only the executable is quoted; arguments are joined with single spaces, so an argument
  // containing a space reaches the program as two.
  std::wstring linea = L"\"" + exe.wstring() + L"\"";
  for (const std::wstring& a : argumentos) {
    linea += L" " + a;
  }
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  // The working directory is the executable's folder, so files the program writes beside itself
  // land in the copy's folder.
  if (!CreateProcessW(exe.wstring().c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      exe.parent_path().wstring().c_str(), &inicio, &info_)) {
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
  }
}

Programa::~Programa() {
  // With the default 0 ms this only polls. A live process is killed with code 99 and waited for at
  // most 5 s.
  if (!Terminado()) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Programa::Terminado(std::chrono::milliseconds plazo) const {
  return WaitForSingleObject(info_.hProcess, static_cast<DWORD>(plazo.count())) == WAIT_OBJECT_0;
}

DWORD Programa::CodigoSalida() const {
  // Stays STILL_ACTIVE if GetExitCodeProcess fails.
  DWORD codigo = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &codigo);
  return codigo;
}

// --- the driver ---------------------------------------------------------------------

bool Esperar(const std::function<bool()>& condicion, std::chrono::milliseconds plazo) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  // The condition is tested before the deadline, so a plazo of 0 ms still checks it once;
  // EsperarVentana relies on this for a single search.
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) {
      return false;
    }
    Sleep(50);
  }
  return true;
}

std::wstring Texto(HWND ventana) {
  // A window that does not answer within 2 s leaves the text empty; longer texts are cut to 1023
  // characters.
  wchar_t texto[1024] = L"";
  // WM_GETTEXT, which reaches into another process's controls.
  SendMessageTimeoutW(ventana, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(texto), SMTO_BLOCK, 2000,
                      nullptr);
  return texto;
}

std::wstring Clase(HWND ventana) {
  wchar_t clase[256] = L"";
  GetClassNameW(ventana, clase, 256);
  return clase;
}

std::vector<HWND> VentanasDe(DWORD pid, const wchar_t* clase, const wchar_t* titulo) {
  struct Busqueda {
    DWORD pid;
    const wchar_t* clase;
    const wchar_t* titulo;
    std::vector<HWND> halladas;
  } busqueda{pid, clase, titulo, {}};
  // EnumWindows visits top-level windows only; the captureless lambda becomes the callback, and
  // the search state travels in the LPARAM.
  EnumWindows(
      [](HWND ventana, LPARAM l) -> BOOL {
        auto& b = *reinterpret_cast<Busqueda*>(l);
        DWORD suyo = 0;
        GetWindowThreadProcessId(ventana, &suyo);
        if (suyo == b.pid && IsWindowVisible(ventana) && (!b.clase || Clase(ventana) == b.clase)) {
          wchar_t titulo[512] = L"";
          GetWindowTextW(ventana, titulo, 512);
          if (!b.titulo || std::wstring(titulo) == b.titulo) {
            b.halladas.push_back(ventana);
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&busqueda));
  return busqueda.halladas;
}

HWND EsperarVentana(DWORD pid, const wchar_t* clase, const wchar_t* titulo,
                    std::chrono::milliseconds plazo) {
  HWND hallada = nullptr;
  Esperar(
      [&] {
        const auto v = VentanasDe(pid, clase, titulo);
        // The first one in EnumWindows' order.
        hallada = v.empty() ? nullptr : v.front();
        return hallada != nullptr;
      },
      plazo);
  return hallada;
}

std::wstring TextoCaja(HWND caja) {
  std::wstring todo;
  // Only direct children are visited, and their texts are joined with no separator.
  for (HWND hijo = GetWindow(caja, GW_CHILD); hijo; hijo = GetWindow(hijo, GW_HWNDNEXT)) {
    if (_wcsicmp(Clase(hijo).c_str(), L"Static") == 0) {
      todo += Texto(hijo);
    }
  }
  return todo;
}

SIZE TamanoCliente(HWND ventana) {
  RECT cliente{};
  GetClientRect(ventana, &cliente);
  // A client rectangle always starts at 0,0, so right and bottom are the width and height.
  return SIZE{cliente.right, cliente.bottom};
}

POINT PosicionEnPadre(HWND ventana) {
  RECT caja{};
  GetWindowRect(ventana, &caja);
  POINT esquina{caja.left, caja.top};
  ScreenToClient(GetParent(ventana), &esquina);
  return esquina;
}

void Pulsar(HWND ventana, int id) {
  PostMessageW(ventana, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(ventana, id)));
}

void ElegirEnDialogoArchivo(HWND dialogo, const std::filesystem::path& ruta) {
  // The name field: a combo box's edit in the explorer-style dialog, a
  // plain edit in others.
  HWND campo = GetDlgItem(dialogo, 0x47C);
  if (!campo) {
    campo = GetDlgItem(dialogo, 0x480);
  }
  if (campo) {
    // Sent, not posted, so the name is in the field before the IDOK posted next is handled.
    SendMessageW(campo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ruta.wstring().c_str()));
  }
  PostMessageW(dialogo, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialogo, IDOK)));
}

std::optional<int> Transformado(const std::filesystem::path& ini) {
  if (!std::filesystem::exists(ini)) {
    return std::nullopt;
  }
  // 99 is what comes back when the file exists but lacks the section or key.
  return static_cast<int>(
      GetPrivateProfileIntW(L"Transformadores", L"Transformado", 99, ini.wstring().c_str()));
}

}  // namespace trasvelo::test::win32
