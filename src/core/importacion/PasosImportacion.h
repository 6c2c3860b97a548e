#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Catalogo.h"
#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"

// The seven import steps, called in this order by the import run. Each reads
// the loaded document in estado.DocumentoXML and drops, recreates and fills
// its working tables in estado.directorios.trabajo.
namespace trasvelo::core {

void TransformarMaterias(EstadoPrograma& estado);        // ASIGNOMT, ASIGNOMT2
void TransformarActividades(EstadoPrograma& estado);     // appends to ASIGNOMT
void TransformarEmpleados(EstadoPrograma& estado);       // PROFT
void TransformarDependencias(EstadoPrograma& estado);    // AULAT
void TransformarCursosUnidades(EstadoPrograma& estado);  // CURSOST, GRUPOST
void TransformarAsignaciones(EstadoPrograma& estado);    // ASIGT
// DIASHORAST, DIASHORAST2, PERIODOS from the frames in `eleccion`, as
// ElegirMarcosDelRecorrido gave them.
void TransformarTramos(EstadoPrograma& estado, const std::string& eleccion);

// The time frames the time-slot step will carry over, asked before the run
// copies or drops anything: the only frame of the document without asking,
// or the chooser's valid choice, a new chooser after every invalid one.
// Nothing when the chooser was abandoned (the window or the application is
// closing).
std::optional<std::string> ElegirMarcosDelRecorrido(EstadoPrograma& estado, InterfazUsuario& ui);

// How a run takes a step: `paso` rebuilds `tablas`.
using TomarPaso = std::function<void(std::vector<const catalogo::Tabla*> tablas,
                                     const std::function<void()>& paso)>;

// Steps 1 to 5 in their order: every table that holds the timetabler's codes
// (ASIGNOMT, ASIGNOMT2, PROFT, AULAT, GRUPOST) and CURSOST. Each step is
// taken through `tomar` when given.
void TransformarCodigos(EstadoPrograma& estado, const TomarPaso& tomar = {});

}  // namespace trasvelo::core
