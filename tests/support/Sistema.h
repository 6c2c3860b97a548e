#pragma once

#include <filesystem>
#include <functional>

#include "support/Child.h"

// What the tests do on each system in its own way, and why a system cannot
// do it at all.
namespace trasvelo::test {

namespace fs = std::filesystem;

// Why this system has no FIFOs nor named devices such as /dev/zero, or null
// where it has them. CrearFifo() makes one at `archivo`.
const char* SinArchivosEspeciales();
bool CrearFifo(const fs::path& archivo);

// A name in `carpeta` for a device whose reading never ends: a link to
// /dev/zero on Linux; on Windows CON, the console, which the system finds
// under that name in every folder and whose reading waits for the keyboard.
fs::path Dispositivo(const fs::path& carpeta);

// Why this system cannot tell each open of a file, or null where it can.
// Aperturas() counts how many times `archivo` is opened while `accion` runs.
const char* SinAvisosDeApertura();
int Aperturas(const fs::path& archivo, const std::function<void()>& accion);

// Where a program of ours started by a test works, where its imports keep
// their copies, and the environment that sends it there, with `datos` as
// its user data folder. On Linux its C:\VTEMP is that of a Wine prefix of
// the test's own under `prefijo`. On Windows a program cannot be given
// another C:\VTEMP: it is the real one, emptied here, which the tests that
// use it take turns on (ctest's RESOURCE_LOCK trasvelo_vtemp).
struct Lugares {
  fs::path trabajo;
  fs::path copias;
  Entorno entorno;
};
Lugares LugaresPropios(const fs::path& prefijo, const fs::path& datos);

}  // namespace trasvelo::test
