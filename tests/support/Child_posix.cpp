#include "support/Child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "platform/Paths.h"

namespace trasvelo::test {

int RunInChild(const std::function<int()>& body) {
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
      status = 98;
    }
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

int RunWithFileSizeLimit(long bytes, const std::function<int()>& body) {
  return RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 97;
    return body();
  });
}

const char* SinProcesosHijos() {
  return nullptr;
}

Ayudante::Ayudante(const std::string& programa, const std::vector<std::string>& argumentos) {
  std::vector<std::string> todos{(platform::ProgramDirectory() / programa).string()};
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (std::string& a : todos)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int entrada[2];
  int salida[2];
  if (pipe2(entrada, O_CLOEXEC) != 0)
    return;
  if (pipe2(salida, O_CLOEXEC) != 0) {
    close(entrada[0]);
    close(entrada[1]);
    return;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(entrada[0], STDIN_FILENO);
    dup2(salida[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(entrada[0]);
  close(salida[1]);
  entrada_ = entrada[1];
  salida_ = salida[0];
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
