/*
 * Constructs the shared run state from its directories; the other fields keep their defaults.
 */
#include "core/EstadoPrograma.h"

namespace trasvelo::core {

EstadoPrograma::EstadoPrograma(Directorios dirs) : directorios(std::move(dirs)) {}

}  // namespace trasvelo::core
