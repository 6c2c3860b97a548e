/*
 * Runs test code and helper programs as separate processes on POSIX. RunInChild forks, runs the
 * callable in the child and turns how the child ended into one integer, and RunWithFileSizeLimit
 * wraps it with an RLIMIT_FSIZE limit. Ayudante builds argv and envp before forking, then the
 * child execs the program with its standard input and output on two close-on-exec pipes, while we
 * keep the write end of one and the read end of the other. Esperar reaps the child once and closes
 * the output pipe, and the destructor ends the input first, so a helper waiting for end of input
 * can finish.
 */
#include "support/Child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/Paths.h"

namespace trasvelo::test {

namespace fs = std::filesystem;

int RunInChild(const std::function<int()>& body) {
  // Flushes stdio buffers so the child does not write a second copy of text buffered before the
  // fork.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0)
    return -1;
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      // 98 marks a child ended by a std::exception.
      status = 98;
    }
    std::fflush(nullptr);
    // _exit skips atexit handlers and static destructors of the copied program; stdio was flushed
    // by hand just above.
    _exit(status);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // Example: a child ended by SIGKILL (9) gives 137, the same as Ayudante::kMatado.
  return 128 + WTERMSIG(status);
}

int RunWithFileSizeLimit(long bytes, const std::function<int()>& body) {
  return RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set to `bytes`, so body cannot raise the limit again.
    rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 97;
    return body();
  });
}

const char* SinProcesosHijos() {
  return nullptr;
}

fs::path ProgramaDeLasPruebas(const std::string& nombre) {
  return platform::ProgramDirectory() / nombre;
}

Ayudante::Ayudante(const std::string& programa, const std::vector<std::string>& argumentos)
    : Ayudante(ProgramaDeLasPruebas(programa), argumentos, {}) {}

Ayudante::Ayudante(const fs::path& programa, const std::vector<std::string>& argumentos,
                   const Entorno& entorno, const Capturas& capturas) {
  std::vector<std::string> todos{programa.string()};
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (std::string& a : todos)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Ours, but for the variables given, which come after.
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view variable(*v);
    const bool dada = std::any_of(entorno.begin(), entorno.end(), [&](const auto& par) {
      // Compares the part before the first '='; a variable with no '=' is compared whole.
      return variable.substr(0, variable.find('=')) == par.first;
    });
    // Each given name is dropped here and appended below, so it appears once, with the given
    // value.
    if (!dada)
      variables.emplace_back(variable);
  }
  for (const auto& [nombre, valor] : entorno)
    variables.push_back(nombre + "=" + valor);
  std::vector<char*> envp;
  for (std::string& v : variables)
    envp.push_back(v.data());
  envp.push_back(nullptr);
  // The files are opened before the fork, so that a failure is ours.
  const auto abrir = [](const fs::path& archivo) {
    // An empty path gives -1, meaning no capture: output keeps the pipe and errors keep our
    // standard error.
    return archivo.empty()
               ? -1
               : ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  };
  const int salidaArchivo = abrir(capturas.salida);
  const int erroresArchivo = abrir(capturas.errores);
  const auto cerrarArchivos = [&] {
    for (int fd : {salidaArchivo, erroresArchivo}) {
      if (fd >= 0)
        close(fd);
    }
  };
  // On any failure the fields stay at -1, so Leer returns 0 and Esperar returns -1.
  if ((!capturas.salida.empty() && salidaArchivo < 0) ||
      (!capturas.errores.empty() && erroresArchivo < 0)) {
    cerrarArchivos();
    return;
  }
  int entrada[2];
  int salida[2];
  if (pipe2(entrada, O_CLOEXEC) != 0) {
    cerrarArchivos();
    return;
  }
  if (pipe2(salida, O_CLOEXEC) != 0) {
    close(entrada[0]);
    close(entrada[1]);
    cerrarArchivos();
    return;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(entrada[0], STDIN_FILENO);
    dup2(salidaArchivo >= 0 ? salidaArchivo : salida[1], STDOUT_FILENO);
    if (erroresArchivo >= 0)
      dup2(erroresArchivo, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    // 127 reports a program that could not be executed.
    _exit(127);
  }
  // With our copies of the child's ends closed, closing entrada_ gives the child end of file, and
  // Leer sees end of file once the child's copies go.
  close(entrada[0]);
  close(salida[1]);
  cerrarArchivos();
  entrada_ = entrada[1];
  salida_ = salida[0];
  // When fork fails the pipes are still kept, but with salida[1] closed Leer returns 0 and Esperar
  // returns -1.
  if (pid > 0)
    proceso_ = pid;
}

Ayudante::~Ayudante() {
  CerrarEntrada();
  Esperar();
}

char Ayudante::Leer() {
  char c = 0;
  ssize_t n;
  while ((n = read(static_cast<int>(salida_), &c, 1)) < 0 && errno == EINTR) {
  }
  // End of file (n == 0) and any error other than EINTR both give 0.
  return n == 1 ? c : 0;
}

void Ayudante::CerrarEntrada() {
  if (entrada_ != -1)
    close(static_cast<int>(entrada_));
  entrada_ = -1;
}

void Ayudante::Matar() {
  if (proceso_ != -1)
    kill(static_cast<pid_t>(proceso_), SIGKILL);
}

int Ayudante::Esperar() {
  // Waits at most once; later calls return the saved estado_.
  if (proceso_ != -1) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(proceso_), &status, 0) < 0 && errno == EINTR) {
    }
    estado_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    proceso_ = -1;
  }
  if (salida_ != -1)
    close(static_cast<int>(salida_));
  salida_ = -1;
  return estado_;
}

}  // namespace trasvelo::test
