#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the hosting tests use to play the host program and the user: a host
// window on a thread of its own, the window program started as the host
// starts it, and a driver that finds the program's windows and controls by
// their class and identifier and works them with messages, never by screen
// position.
namespace trasvelo::test::win32 {

using namespace std::chrono_literals;

// A plain top-level window with an 800 x 480 client area, as the
// timetabling program's, with its message loop on a thread of its own.
class Anfitrion {
 public:
  Anfitrion();
  ~Anfitrion();
  Anfitrion(const Anfitrion&) = delete;
  Anfitrion& operator=(const Anfitrion&) = delete;

  HWND Ventana() const { return ventana_; }
  // The handle as the host writes it on the command line.
  std::wstring Hexadecimal(bool mayusculas) const;
  // Run on the host's thread, and waited for.
  void CambiarTamanoCliente(int ancho, int alto);
  void Destruir();

 private:
  void EnSuHilo(std::function<void()> accion);
  std::thread hilo_;
  HWND ventana_ = nullptr;
  DWORD idHilo_ = 0;
};

// The window program started with `argumentos`; killed if it still runs when
// the object goes.
class Programa {
 public:
  Programa(const std::filesystem::path& exe, const std::vector<std::wstring>& argumentos);
  ~Programa();
  Programa(const Programa&) = delete;
  Programa& operator=(const Programa&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  // True when it ended within `plazo`.
  bool Terminado(std::chrono::milliseconds plazo = 0ms) const;
  DWORD CodigoSalida() const;

 private:
  PROCESS_INFORMATION info_{};
};

// Polls `condicion` every 50 ms until it holds or `plazo` passes.
bool Esperar(const std::function<bool()>& condicion, std::chrono::milliseconds plazo = 20s);

// The visible top-level windows of process `pid` of window class `clase`
// (nullptr: any) whose caption is `titulo` (nullptr: any).
std::vector<HWND> VentanasDe(DWORD pid, const wchar_t* clase, const wchar_t* titulo);
// The first of them, waited for; null when none came within `plazo`.
HWND EsperarVentana(DWORD pid, const wchar_t* clase, const wchar_t* titulo,
                    std::chrono::milliseconds plazo = 20s);

std::wstring Texto(HWND ventana);
std::wstring Clase(HWND ventana);
// The texts of a message box's labels, one after the other.
std::wstring TextoCaja(HWND caja);
// The client area's size and the window's place in its parent's client area.
SIZE TamanoCliente(HWND ventana);
POINT PosicionEnPadre(HWND ventana);

// A press of the button `id` of `ventana`, as the button reports it to its
// window. Posted: a button that opens a modal dialog returns only when the
// dialog closes.
void Pulsar(HWND ventana, int id);
// Types `ruta` into the file dialog's name field and confirms it.
void ElegirEnDialogoArchivo(HWND dialogo, const std::filesystem::path& ruta);

// The section [Transformadores] key Transformado of the INI file, read as
// the host reads it; nothing when the file does not exist.
std::optional<int> Transformado(const std::filesystem::path& ini);

}  // namespace trasvelo::test::win32
