#include <windows.h>

#include "platform/Paths.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {

namespace {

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

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                             platform::OpenMode modo) {
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE listoLeer = nullptr, listoEscribir = nullptr, sueltaLeer = nullptr,
         sueltaEscribir = nullptr;
  if (!CreatePipe(&listoLeer, &listoEscribir, &heredable, 0))
    return;
  if (!CreatePipe(&sueltaLeer, &sueltaEscribir, &heredable, 0)) {
    CloseHandle(listoLeer);
    CloseHandle(listoEscribir);
    return;
  }
  // Our ends stay with us.
  SetHandleInformation(listoLeer, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(sueltaEscribir, HANDLE_FLAG_INHERIT, 0);

  const std::filesystem::path programa = platform::ProgramDirectory() / L"retener_tabla.exe";
  std::wstring linea = Citado(programa.wstring()) + L" " + Citado(dir.wstring()) + L" " +
                       Citado(platform::PathFromText(tabla).wstring()) + L" " +
                       (modo == platform::OpenMode::Shared ? L"compartida" : L"exclusiva");
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = sueltaLeer;
  inicio.hStdOutput = listoEscribir;
  inicio.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION proceso{};
  const bool creado = CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &inicio, &proceso);
  CloseHandle(listoEscribir);
  CloseHandle(sueltaLeer);
  if (!creado) {
    CloseHandle(listoLeer);
    CloseHandle(sueltaEscribir);
    return;
  }
  CloseHandle(proceso.hThread);
  proceso_ = reinterpret_cast<intptr_t>(proceso.hProcess);
  suelta_ = reinterpret_cast<intptr_t>(sueltaEscribir);
  char ok = 'n';
  DWORD leidos = 0;
  abierta_ = ReadFile(listoLeer, &ok, 1, &leidos, nullptr) && leidos == 1 && ok == 'y';
  CloseHandle(listoLeer);
}

TablaRetenida::~TablaRetenida() {
  Soltar();
}

void TablaRetenida::Soltar() {
  if (suelta_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(suelta_));
    suelta_ = -1;
  }
  if (proceso_ != -1) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(proceso_), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(proceso_));
    proceso_ = -1;
  }
  abierta_ = false;
}

}  // namespace trasvelo::test
