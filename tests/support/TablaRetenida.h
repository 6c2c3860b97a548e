#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Table.h"

namespace trasvelo::test {

// A file held with flock() rather than as the table engine holds it:
// LOCK_EX or LOCK_SH.
struct ConFlock {
  int operacion;
};

// A file held open with CreateFileW and the share mode `compartir` (its
// FILE_SHARE_* bits) rather than as the table engine holds it: what other
// Windows programs do.
struct ConCompartir {
  unsigned long compartir;
};
// A working directory's lock file held so that no run can take it, as
// another run holds it: locked with flock(LOCK_EX) on Linux; on Windows open
// letting others only read it (a run opens it sharing nothing, so any other
// open keeps runs out), so that the tests can still read it.
struct ComoOtraCorrida {};
constexpr unsigned long kCompartirLectura = 0x1;  // FILE_SHARE_READ
constexpr unsigned long kCompartirTodo = 0x7;     // FILE_SHARE_READ, _WRITE and _DELETE

class Ayudante;

// Another process that holds a table open, for exclusive or for shared use,
// as the host program does, until the object goes or Soltar() is called. On
// Linux a forked child; on Windows the program retener_tabla.exe beside the
// test.
class TablaRetenida {
 public:
  TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                platform::OpenMode modo = platform::OpenMode::Exclusive);
  // The file `dir`/`archivo` (its exact name) opened and locked with flock()
  // (Linux only).
  TablaRetenida(const std::filesystem::path& dir, const std::string& archivo, ConFlock flock);
  // The file `dir`/`archivo` opened for reading with that share mode
  // (Windows only).
  TablaRetenida(const std::filesystem::path& dir, const std::string& archivo, ConCompartir modo);
  // The file `dir`/`archivo` (which must exist) held as another run holds
  // its lock file (both systems).
  TablaRetenida(const std::filesystem::path& dir, const std::string& archivo, ComoOtraCorrida);
  ~TablaRetenida();
  TablaRetenida(const TablaRetenida&) = delete;
  TablaRetenida& operator=(const TablaRetenida&) = delete;

  // The other process has the table open.
  bool Abierta() const { return abierta_; }
  void Soltar();

 private:
  // Forks a process that runs `retener` and, when it says so, stays until
  // released.
  template <typename Retener>
  void Lanzar(Retener retener);

  // Linux: the child's pid, and our end of the pipe whose closing lets it go.
  intptr_t proceso_ = -1;
  intptr_t suelta_ = -1;
  // Windows: retener_tabla, let go by the end of its input.
  std::unique_ptr<Ayudante> otro_;
  bool abierta_ = false;
};

}  // namespace trasvelo::test
