// The faults as Linux makes them: mounts.
#include <sys/mount.h>

#include "Fallos.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {

const char* SinMontajes() {
  return nullptr;
}

Montaje::Montaje(fs::path punto) : punto_(std::move(punto)) {
  // Mounting needs root. Without it, montado_ stays false and the destructor does nothing.
  montado_ = ::mount("trasvelo-prueba", punto_.c_str(), "tmpfs", 0, "size=8m") == 0;
}

Montaje::~Montaje() {
  // MNT_DETACH unmounts even when files on it are still open.
  if (montado_) {
    ::umount2(punto_.c_str(), MNT_DETACH);
  }
}

bool Montaje::SoloLectura() {
  return montado_ &&
         ::mount("trasvelo-prueba", punto_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ArchivoSoloLectura::ArchivoSoloLectura(fs::path archivo) : archivo_(std::move(archivo)) {
  // Binds the file over itself. A bind mount cannot be made read-only in the same call, so a
  // remount follows.
  hecho_ = ::mount(archivo_.c_str(), archivo_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (hecho_ &&
      ::mount(nullptr, archivo_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    ::umount2(archivo_.c_str(), MNT_DETACH);
    // When the read-only remount fails, the plain bind is undone and the object reports failure.
    hecho_ = false;
  }
}

ArchivoSoloLectura::~ArchivoSoloLectura() {
  if (hecho_)
    ::umount2(archivo_.c_str(), MNT_DETACH);
}

}  // namespace trasvelo::test
