/*
 * Linux versions of the per-system test helpers. Here FIFOs and links to /dev/zero exist and
 * inotify reports each open, so both "why not" functions return null. A program's C:\VTEMP lives
 * inside a Wine prefix that the test owns.
 */
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/Sistema.h"

namespace trasvelo::test {

const char* SinArchivosEspeciales() {
  return nullptr;
}

bool CrearFifo(const fs::path& archivo) {
  return ::mkfifo(archivo.c_str(), 0644) == 0;
}

fs::path Dispositivo(const fs::path& carpeta) {
  const fs::path cero = carpeta / "cero.xml";
  // Throws if `cero` already exists.
  fs::create_symlink("/dev/zero", cero);
  return cero;
}

const char* SinAvisosDeApertura() {
  return nullptr;
}

int Aperturas(const fs::path& archivo, const std::function<void()>& accion) {
  // Non-blocking, so the read loop below stops at an empty queue instead of waiting.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Each open is followed by its close: the queue never holds two equal
  // events in a row, which it would merge into one.
  if (fd < 0 || inotify_add_watch(fd, archivo.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0)
    std::abort();
  accion();
  int veces = 0;
  alignas(inotify_event) char eventos[4096];
  // Events are read only after `accion` ends. Each read may hold several events, and each takes
  // its header plus `len` name bytes.
  for (ssize_t n; (n = read(fd, eventos, sizeof eventos)) > 0;) {
    for (char* p = eventos; p < eventos + n;) {
      const auto* evento = reinterpret_cast<const inotify_event*>(p);
      veces += (evento->mask & IN_OPEN) != 0;
      p += sizeof(inotify_event) + evento->len;
    }
  }
  close(fd);
  return veces;
}

Lugares LugaresPropios(const fs::path& prefijo, const fs::path& datos) {
  Lugares lugares;
  // Sits in the prefix's drive_c, which the program under Wine sees as C:\VTEMP.
  lugares.trabajo = prefijo / "drive_c/VTEMP";
  lugares.copias = datos / "trasvelo/copias";
  lugares.entorno = {{"WINEPREFIX", prefijo.string()}, {"XDG_DATA_HOME", datos.string()}};
  fs::create_directories(lugares.trabajo);
  return lugares;
}

}  // namespace trasvelo::test
