/*
 * Linux side of TablaRetenida. Each constructor forks a child through Lanzar; the child takes the
 * hold and reports it over one pipe, then blocks on a second pipe. Abierta() reflects the child's
 * word, which is read before the constructor returns. Soltar closes the parent's end of the second
 * pipe and reaps the child.
 */
#include "support/TablaRetenida.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "platform/Error.h"
#include "support/Child.h"

namespace trasvelo::test {

template <typename Retener>
void TablaRetenida::Lanzar(Retener retener) {
  int listo[2];
  int suelta[2];
  if (pipe(listo) != 0) {
    return;
  }
  if (pipe(suelta) != 0) {
    close(listo[0]);
    close(listo[1]);
    return;
  }
  // Flushes stdio first, so buffered output is not written twice, once by each process.
  std::fflush(nullptr);
  proceso_ = fork();
  if (proceso_ == 0) {
    close(listo[0]);
    close(suelta[1]);
    char ok = 'n';
    try {
      if (retener()) {
        ok = 'y';
        (void)!write(listo[1], &ok, 1);
        char c;
        (void)!read(suelta[0], &c, 1);  // until the parent closes its end
        _exit(0);
      }
    } catch (const platform::Error&) {
    }
    (void)!write(listo[1], &ok, 1);
    _exit(0);
  }
  close(listo[1]);
  close(suelta[0]);
  suelta_ = suelta[1];
  char ok = 'n';
  // Blocks until the child's word arrives. A failed fork, or a child that ends without writing,
  // leaves it false.
  abierta_ = proceso_ > 0 && read(listo[0], &ok, 1) == 1 && ok == 'y';
  close(listo[0]);
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                             platform::OpenMode modo) {
  Lanzar([&] {
    // Static, so the table stays open after the lambda returns while the child waits.
    static std::optional<platform::Table> t;  // lives in the child until it ends
    t.emplace(dir, tabla);
    t->Open(modo);
    return true;
  });
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& archivo,
                             ConFlock flock) {
  Lanzar([&] {
    const int fd = ::open((dir / archivo).c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes a lock held elsewhere fail at once, reported as 'n'. The descriptor stays
    // open, so the lock lasts while the child waits.
    return fd >= 0 && ::flock(fd, flock.operacion | LOCK_NB) == 0;
  });
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& archivo,
                             ComoOtraCorrida)
    : TablaRetenida(dir, archivo, ConFlock{LOCK_EX}) {}

TablaRetenida::~TablaRetenida() {
  Soltar();
}

void TablaRetenida::Soltar() {
  if (suelta_ >= 0) {
    close(static_cast<int>(suelta_));
    suelta_ = -1;
  }
  if (proceso_ > 0) {
    int estado = 0;
    // Returns only after the child has ended.
    waitpid(static_cast<pid_t>(proceso_), &estado, 0);
    proceso_ = -1;
  }
  abierta_ = false;
}

}  // namespace trasvelo::test
