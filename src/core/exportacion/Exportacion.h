#pragma once

#include <filesystem>
#include <optional>

#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"

// The export: the solved timetable (SOLUC) and the working tables back into
// an exchange document. It writes its document as it makes it, into a file
// that replaces the older output once it is whole. DocumentoXML holds the
// loaded document, as it was loaded. A trial makes the same document and
// keeps none of it.
namespace trasvelo::core {

// The export, as the window's button for it runs it: the file dialog, the
// tables, the document written beside the chosen one, the messages and the
// run report.
void Exportar(EstadoPrograma& estado, InterfazUsuario& ui);

// What an export document holds.
struct ResumenExportacion {
  long profesores = 0;   // teacher groups
  long actividades = 0;  // activity groups, over all teachers
};

// The export up to its document, exactly as Exportar runs it (the file
// dialog, the tables, the messages, the run report, the checks of what is
// written), but nothing is saved: no file is written, the run result and
// the buttons stay as they are. Nothing when the export ended before its
// document was made (a message or an error has been shown).
std::optional<ResumenExportacion> ProbarExportacion(EstadoPrograma& estado, InterfazUsuario& ui);

// The file the export writes: "ResultadoVelmos" and the chosen document's
// name, beside it.
std::filesystem::path DocumentoDeSalida(const EstadoPrograma& estado);

}  // namespace trasvelo::core
