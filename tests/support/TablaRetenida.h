#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Table.h"

namespace trasvelo::test {

// A file held with flock() rather than as the table engine holds it:
// LOCK_EX or LOCK_SH.
struct ConFlock {
  int operacion;
};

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

  intptr_t proceso_ = -1;  // the child's pid, or its process handle
  intptr_t suelta_ = -1;   // our end of the pipe whose closing lets it go
  bool abierta_ = false;
};

}  // namespace trasvelo::test
