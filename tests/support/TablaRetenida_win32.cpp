#include <cstdio>

#include "platform/Paths.h"
#include "support/Child.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {

namespace {

// Starts retener_tabla and waits for its word: 'y' when it holds the file,
// 'n' when it could not (it says why on standard error). One that ends
// without a word did not get to try: it is said here, with its exit status,
// and started once more.
std::unique_ptr<Ayudante> Retener(const std::filesystem::path& dir, const std::string& nombre,
                                  const std::string& modo, bool& abierta) {
  const std::vector<std::string> argumentos{platform::PathText(dir), nombre, modo};
  auto otro = std::make_unique<Ayudante>("retener_tabla", argumentos);
  char dice = otro->Leer();
  if (dice == 0) {
    std::fprintf(stderr, "retener_tabla %s %s ended without a word (status %d): started again\n",
                 nombre.c_str(), modo.c_str(), otro->Esperar());
    otro = std::make_unique<Ayudante>("retener_tabla", argumentos);
    dice = otro->Leer();
  }
  abierta = dice == 'y';
  return otro;
}

}  // namespace

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                             platform::OpenMode modo) {
  otro_ = Retener(dir, tabla, modo == platform::OpenMode::Shared ? "compartida" : "exclusiva",
                  abierta_);
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& archivo,
                             ConCompartir modo) {
  otro_ = Retener(dir, archivo, "archivo:" + std::to_string(modo.compartir), abierta_);
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& archivo,
                             ComoOtraCorrida)
    : TablaRetenida(dir, archivo, ConCompartir{kCompartirLectura}) {}

TablaRetenida::~TablaRetenida() {
  Soltar();
}

void TablaRetenida::Soltar() {
  if (otro_) {
    // It closes the file once its input ends, and says so.
    otro_->CerrarEntrada();
    while (char c = otro_->Leer()) {
      if (c == 'x')
        break;
    }
  }
  otro_.reset();
  abierta_ = false;
}

}  // namespace trasvelo::test
