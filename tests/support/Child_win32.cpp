/*
 * Windows counterpart of the process helpers: it has no fork or file-size limit, so RunInChild and
 * RunWithFileSizeLimit abort and SinProcesosHijos gives the reason for tests to skip. Ayudante
 * opens any capture files and two anonymous pipes as inheritable handles, takes inheritance away
 * from our own ends, and builds a quoted UTF-16 command line and an environment block. It then
 * starts the program with CreateProcessW, giving it its ends as standard handles, and keeps our
 * ends and the process handle in the intptr_t fields. Esperar waits, reads the exit code and
 * closes the process and output handles.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "platform/Paths.h"
#include "support/Child.h"

namespace trasvelo::test {

namespace fs = std::filesystem;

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
  // Turns a stored intptr_t back into the HANDLE it was made from.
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

fs::path ProgramaDeLasPruebas(const std::string& nombre) {
  // Tests name helpers without the extension, which is added here.
  return platform::ProgramDirectory() / platform::PathFromText(nombre + ".exe");
}

Ayudante::Ayudante(const std::string& programa, const std::vector<std::string>& argumentos)
    : Ayudante(ProgramaDeLasPruebas(programa), argumentos, {}) {}

Ayudante::Ayudante(const fs::path& programa, const std::vector<std::string>& argumentos,
                   const Entorno& entorno, const Capturas& capturas) {
  // Every handle made with these attributes is inheritable, and CreateProcessW passes inheritable
  // handles on since bInheritHandles is TRUE.
  SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The files that take its output and errors, made before anything else.
  const auto abrir = [&](const fs::path& archivo) {
    return archivo.empty()
               ? INVALID_HANDLE_VALUE
               : CreateFileW(archivo.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &heredable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE salidaArchivo = abrir(capturas.salida);
  const HANDLE erroresArchivo = abrir(capturas.errores);
  const auto cerrarArchivos = [&] {
    for (HANDLE h : {salidaArchivo, erroresArchivo}) {
      if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    }
  };
  // On any failure the fields stay at -1, so Leer returns 0 and Esperar returns -1.
  if ((!capturas.salida.empty() && salidaArchivo == INVALID_HANDLE_VALUE) ||
      (!capturas.errores.empty() && erroresArchivo == INVALID_HANDLE_VALUE)) {
    cerrarArchivos();
    return;
  }
  HANDLE entradaLeer = nullptr, entradaEscribir = nullptr, salidaLeer = nullptr,
         salidaEscribir = nullptr;
  if (!CreatePipe(&entradaLeer, &entradaEscribir, &heredable, 0)) {
    cerrarArchivos();
    return;
  }
  if (!CreatePipe(&salidaLeer, &salidaEscribir, &heredable, 0)) {
    CloseHandle(entradaLeer);
    CloseHandle(entradaEscribir);
    cerrarArchivos();
    return;
  }
  // Our ends stay with us.
  SetHandleInformation(entradaEscribir, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(salidaLeer, HANDLE_FLAG_INHERIT, 0);
  // Stored before CreateProcessW, so if it fails, Leer still returns 0 because the write end of
  // the output is closed below.
  entrada_ = reinterpret_cast<intptr_t>(entradaEscribir);
  salida_ = reinterpret_cast<intptr_t>(salidaLeer);

  std::wstring linea = Citado(programa.wstring());
  for (const std::string& argumento : argumentos)
    linea += L" " + Citado(platform::PathFromText(argumento).wstring());
  // Ours, but for the variables given (names in any letter case), which
  // come after.
  std::wstring variables;
  if (wchar_t* nuestras = GetEnvironmentStringsW()) {
    // The block is a run of NUL-terminated strings ended by an empty one; wcslen + 1 steps over
    // each string and its NUL.
    for (const wchar_t* v = nuestras; *v != L'\0'; v += wcslen(v) + 1) {
      const std::wstring_view variable(v);
      // A name may start with '=' (the current folders of the drives).
      const std::wstring_view nombre = variable.substr(0, variable.find(L'=', 1));
      const bool dada = std::any_of(entorno.begin(), entorno.end(), [&](const auto& par) {
        // Names are compared ordinally without regard to letter case.
        const std::wstring suyo = platform::PathFromText(par.first).wstring();
        return CompareStringOrdinal(nombre.data(), static_cast<int>(nombre.size()), suyo.data(),
                                    static_cast<int>(suyo.size()), TRUE) == CSTR_EQUAL;
      });
      if (!dada) {
        variables += variable;
        variables += L'\0';
      }
    }
    FreeEnvironmentStringsW(nuestras);
  }
  for (const auto& [nombre, valor] : entorno) {
    variables += platform::PathFromText(nombre + "=" + valor).wstring();
    variables += L'\0';
  }
  // This NUL ends the block; CREATE_UNICODE_ENVIRONMENT marks it as UTF-16.
  variables += L'\0';
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESTDHANDLES;
  inicio.hStdInput = entradaLeer;
  inicio.hStdOutput = salidaArchivo != INVALID_HANDLE_VALUE ? salidaArchivo : salidaEscribir;
  // With no capture file, errors go to our own standard error handle.
  inicio.hStdError =
      erroresArchivo != INVALID_HANDLE_VALUE ? erroresArchivo : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION proceso{};
  const bool creado =
      CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, variables.data(), nullptr, &inicio, &proceso);
  // With the child's ends closed here, closing entrada_ ends the helper's input, and Leer sees the
  // pipe break once the helper ends.
  CloseHandle(entradaLeer);
  CloseHandle(salidaEscribir);
  cerrarArchivos();
  if (creado) {
    // Only the process handle is kept, for waiting and killing.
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
  // A failed ReadFile, such as on a broken pipe after the helper ends, also gives 0.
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
    // Waits at most once; later calls return the saved estado_.
    WaitForSingleObject(H(proceso_), INFINITE);
    DWORD codigo = 0;
    // -1 when the exit code cannot be read.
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
