#pragma once

#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"

// The import run: one exchange document into the working tables.
namespace trasvelo::core {

// The import, as the window's button for it runs it: the file dialog, the
// checks that refuse a document or a working directory before anything
// changes, the time frames, the codes that would change meaning, the copy
// of the tables it replaces, the seven steps, the messages and the run
// report.
void Importar(EstadoPrograma& estado, InterfazUsuario& ui);

}  // namespace trasvelo::core
