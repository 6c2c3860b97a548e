/*
 * Windows versions of the per-system helpers: no FIFOs, CON as the endless device, no open
 * notifications, and the real working folder, which the tests take turns on.
 */
#include <cstdlib>

#include "platform/Paths.h"
#include "support/Sistema.h"

namespace trasvelo::test {

const char* SinArchivosEspeciales() {
  return "Windows no tiene tuberías (FIFO) ni dispositivos con nombre como /dev/zero";
}

bool CrearFifo(const fs::path&) {
  return false;
}

fs::path Dispositivo(const fs::path& carpeta) {
  // Nothing is created: CON names the console in any folder.
  return carpeta / "CON";
}

const char* SinAvisosDeApertura() {
  return "Windows no avisa de cada apertura de un archivo (como inotify en Linux): "
         "ReadDirectoryChangesW sólo informa de cambios";
}

int Aperturas(const fs::path&, const std::function<void()>&) {
  std::abort();  // the tests ask SinAvisosDeApertura() first
}

Lugares LugaresPropios(const fs::path&, const fs::path& datos) {
  Lugares lugares;
  lugares.trabajo = platform::WorkingDirectory();
  lugares.copias = datos / "Trasvelo" / "copias";
  lugares.entorno = {{"LOCALAPPDATA", platform::PathText(datos)}};
  // Emptied each time, so a test does not start with what an earlier test left in the shared
  // folder.
  fs::remove_all(lugares.trabajo);
  fs::create_directories(lugares.trabajo);
  return lugares;
}

}  // namespace trasvelo::test
