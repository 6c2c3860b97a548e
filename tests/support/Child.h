#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trasvelo::test {

// Runs `body` in a forked child and returns its exit status (or 128 + the
// signal that ended it). `body` returns the child's exit status.
int RunInChild(const std::function<int()>& body);

// The same with the child's file-size limit set to `bytes` and SIGXFSZ
// ignored, so that a write past the limit fails with EFBIG as on a full disk.
int RunWithFileSizeLimit(long bytes, const std::function<int()>& body);

// Why the two above cannot run on this system, or null where they can. A
// test that needs them starts with
//   if (const char* razon = test::SinProcesosHijos()) GTEST_SKIP() << razon;
const char* SinProcesosHijos();

// The program `nombre` built beside the tests (nombre.exe on Windows).
std::filesystem::path ProgramaDeLasPruebas(const std::string& nombre);

// Variables set in a program's environment on top of ours: name and value.
using Entorno = std::vector<std::pair<std::string, std::string>>;

// Where a program's standard output and error go instead of the pipe to us
// and our own standard error: files made anew, or none (empty paths).
struct Capturas {
  std::filesystem::path salida;
  std::filesystem::path errores;
};

// A program run as another process with `argumentos` (UTF-8), on both
// systems; by default a helper of the tests, in the program directory beside
// them. Its standard input and output are pipes to us: it may say it is
// ready with a byte on its output, and may wait for the end of its input.
// Whatever still runs when the object goes has its input ended and is waited
// for.
class Ayudante {
 public:
  // The exit status of a helper ended by Matar().
  static constexpr int kMatado = 128 + 9;

  Ayudante(const std::string& programa, const std::vector<std::string>& argumentos);
  // The program at `programa` with `entorno` added to its environment, its
  // output and errors going where `capturas` says.
  Ayudante(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
           const Entorno& entorno, const Capturas& capturas = {});
  ~Ayudante();
  Ayudante(const Ayudante&) = delete;
  Ayudante& operator=(const Ayudante&) = delete;

  // The next byte of its output; 0 once it has ended, or when it could not
  // be started.
  char Leer();
  // Ends its input.
  void CerrarEntrada();
  // Ends it at once, as a power cut or the task manager would: SIGKILL on
  // Linux, TerminateProcess on Windows.
  void Matar();
  // Waits for its end: its exit status, kMatado when it was killed.
  int Esperar();

 private:
  intptr_t proceso_ = -1;  // the pid, or the process handle, until it ends
  intptr_t entrada_ = -1;  // our ends of its standard input and output
  intptr_t salida_ = -1;
  int estado_ = -1;
};

}  // namespace trasvelo::test
