#include "platform/Paths.h"
#include "support/Child.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {

namespace {

std::unique_ptr<Ayudante> Retener(const std::filesystem::path& dir, const std::string& nombre,
                                  const std::string& modo) {
  return std::make_unique<Ayudante>(
      "retener_tabla", std::vector<std::string>{platform::PathText(dir), nombre, modo});
}

}  // namespace

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& tabla,
                             platform::OpenMode modo)
    : otro_(Retener(dir, tabla, modo == platform::OpenMode::Shared ? "compartida" : "exclusiva")) {
  abierta_ = otro_->Leer() == 'y';
}

TablaRetenida::TablaRetenida(const std::filesystem::path& dir, const std::string& archivo,
                             ConCompartir modo)
    : otro_(Retener(dir, archivo, "archivo:" + std::to_string(modo.compartir))) {
  abierta_ = otro_->Leer() == 'y';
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
