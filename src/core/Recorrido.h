#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"

// What both directions do around their work: choose the file, run under the
// hour-glass cursor, report the end.
namespace trasvelo::core {

// Shows OpenDialogXML; a confirmed file becomes ArchivoXML, a cancel keeps
// it. With no file at ArchivoXML: "No existe archivo", and hosted the run
// result -1 and the window closes. True when there is a file to work on.
// `etiqueta` says what the direction wants (mensajes::kEtiqueta...).
bool ElegirDocumento(EstadoPrograma& estado, InterfazUsuario& ui, const std::string& etiqueta);

// A file dropped on the window: an exchange document (a file whose name ends
// in .xml, any case) becomes ArchivoXML for the next run, which starts
// nothing by itself. False, and nothing changes, for anything else.
bool SoltarArchivo(EstadoPrograma& estado, const std::filesystem::path& archivo);

// Reserves the working directory (ReservarTrabajo) and runs `trabajo` under
// the hour-glass cursor; while another run holds the directory, its error is
// shown and false returned at once. Whatever ends it, the cursor is
// restored (the tables `trabajo` opens are its own objects, closed as it
// leaves); an error is shown in the error box and false returned (run
// result and buttons untouched).
// `explicar`, when given, turns the error's message into the one shown
// (what the run had done by then, what the user can do).
bool EjecutarPasos(EstadoPrograma& estado, InterfazUsuario& ui,
                   const std::function<void()>& trabajo,
                   const std::function<std::string(const std::string&)>& explicar = {});

// The window's "Restaurar copia…": puts back the working tables of the
// newest copy that an import made, once the user confirms. Refuses, and
// changes nothing, while another program holds one of those tables.
void RestaurarCopiaReciente(EstadoPrograma& estado, InterfazUsuario& ui);

// A completed run: run result 1, "Proceso finalizado" with the count of
// notices and, after an export, the `documento` written (with the run's
// report when it holds something), both direction buttons disabled, and
// hosted the window closes.
void Completar(EstadoPrograma& estado, InterfazUsuario& ui,
               const std::optional<std::filesystem::path>& documento = std::nullopt);

}  // namespace trasvelo::core
