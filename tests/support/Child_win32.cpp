#include <cstdlib>

#include "support/Child.h"

namespace trasvelo::test {

int RunInChild(const std::function<int()>&) {
  std::abort();  // the tests ask SinProcesosHijos() first
}

int RunWithFileSizeLimit(long, const std::function<int()>&) {
  std::abort();
}

const char* SinProcesosHijos() {
  return "Windows no puede bifurcar un proceso (fork) ni limitar el tamaño de los archivos de "
         "un proceso (RLIMIT_FSIZE), que aquí hace las veces de un disco lleno";
}

}  // namespace trasvelo::test
