#pragma once

#include <sys/types.h>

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
// as the host program does, until the object goes or Soltar() is called.
class TablaRetenida {
 public:
  TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                platform::OpenMode modo = platform::OpenMode::Exclusive);
  // The file `dir`/`archivo` (its exact name) opened and locked with flock().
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

  pid_t pid_ = -1;
  int suelta_ = -1;
  bool abierta_ = false;
};

}  // namespace trasvelo::test
