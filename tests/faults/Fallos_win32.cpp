// The faults as Windows makes them: files held by other programs.
#include "Fallos.h"
#include "platform/Paths.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {

const char* SinMontajes() {
  return "Windows no monta un sistema de archivos de solo lectura en una carpeta, y el atributo "
         "de solo lectura de una carpeta no impide escribir en ella";
}

Montaje::Montaje(fs::path punto) : punto_(std::move(punto)) {}

Montaje::~Montaje() = default;

bool Montaje::SoloLectura() {
  return false;
}

// The read-only attribute would do on Windows, but Wine, run by root as the
// tests are, lets root write such a file all the same.
ArchivoSoloLectura::ArchivoSoloLectura(fs::path archivo)
    : archivo_(std::move(archivo)),
      otro_(std::make_unique<TablaRetenida>(archivo_.parent_path(),
                                            platform::PathText(archivo_.filename()),
                                            ConCompartir{kCompartirLectura})) {
  hecho_ = otro_->Abierta();
}

ArchivoSoloLectura::~ArchivoSoloLectura() = default;

}  // namespace trasvelo::test
