#include <windows.h>

#include <cstdlib>

#include "platform/Paths.h"
#include "support/Child.h"

namespace trasvelo::test {

int RunInChild(const std::function<int()>&) {
  std::abort();  // the tests ask SinProcesosHijos() first
}

int RunWithFileSizeLimit(long, const std::function<int()>&) {
  std::abort();
}

const char* SinProcesosHijos() {
  return "Windows no puede bifurcar un proceso (fork) ni limitar el tamaño de los archivos de "
         "un proceso (RLIMIT_FSIZE), que aquí hace las veces de un disco lleno";
}

namespace {

HANDLE H(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// One argument of a command line, quoted as CommandLineToArgvW reads it.
std::wstring Citado(const std::wstring& argumento) {
  std::wstring citado = L"\"";
  size_t barras = 0;
  for (wchar_t c : argumento) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    citado.append(c == L'"' ? barras * 2 + 1 : barras, L'\\');
    barras = 0;
    citado += c;
  }
  citado.append(barras * 2, L'\\');
  return citado + L"\"";
}

}  // namespace

Ayudante::Ayudante(const std::string& programa, const std::vector<std::string>& argumentos) {
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE entradaLeer = nullptr, entradaEscribir = nullptr, salidaLeer = nullptr,
         salidaEscribir = nullptr;
  if (!CreatePipe(&entradaLeer, &entradaEscribir, &heredable, 0))
    return;
  if (!CreatePipe(&salidaLeer, &salidaEscribir, &heredable, 0)) {
    CloseHandle(entradaLeer);
    CloseHandle(entradaEscribir);
    return;
  }
  // Our ends stay with us.
  SetHandleInformation(entradaEscribir, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(salidaLeer, HANDLE_FLAG_INHERIT, 0);
  entrada_ = reinterpret_cast<intptr_t>(entradaEscribir);
  salida_ = reinterpret_cast<intptr_t>(salidaLeer);

  const std::filesystem::path ruta =
      platform::ProgramDirectory() / platform::PathFromText(programa + ".exe");
  std::wstring linea = Citado(ruta.wstring());
  for (const std::string& argumento : argumentos)
    linea += L" " + Citado(platform::PathFromText(argumento).wstring());
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = entradaLeer;
  inicio.hStdOutput = salidaEscribir;
  inicio.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION proceso{};
  const bool creado = CreateProcessW(ruta.c_str(), linea.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     nullptr, &inicio, &proceso);
  CloseHandle(entradaLeer);
  CloseHandle(salidaEscribir);
  if (creado) {
    CloseHandle(proceso.hThread);
    proceso_ = reinterpret_cast<intptr_t>(proceso.hProcess);
  }
}

Ayudante::~Ayudante() {
  CerrarEntrada();
  Esperar();
}

char Ayudante::Leer() {
  char c = 0;
  DWORD leidos = 0;
  if (salida_ == -1 || !ReadFile(H(salida_), &c, 1, &leidos, nullptr) || leidos != 1)
    return 0;
  return c;
}

void Ayudante::CerrarEntrada() {
  if (entrada_ != -1)
    CloseHandle(H(entrada_));
  entrada_ = -1;
}

void Ayudante::Matar() {
  if (proceso_ != -1)
    TerminateProcess(H(proceso_), kMatado);
}

int Ayudante::Esperar() {
  if (proceso_ != -1) {
    WaitForSingleObject(H(proceso_), INFINITE);
    DWORD codigo = 0;
    estado_ = GetExitCodeProcess(H(proceso_), &codigo) ? static_cast<int>(codigo) : -1;
    CloseHandle(H(proceso_));
    proceso_ = -1;
  }
  if (salida_ != -1)
    CloseHandle(H(salida_));
  salida_ = -1;
  return estado_;
}

}  // namespace trasvelo::test
