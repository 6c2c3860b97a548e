/*
 * Runs the window's start, show and close steps against the shared program state. FormCreate
 * resets the subject sets and decides from the arguments whether the run is hosted. FormShow
 * starts a run from the first argument, and FormClose reports the result to the host only in
 * hosted mode. EjecutarManejador turns any escaping std::exception into the error box.
 */
#include "core/MainForm.h"

#include <exception>

#include "core/exportacion/Exportacion.h"
#include "core/importacion/Importacion.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Text1252.h"

namespace trasvelo::core {

Arranque FormCreate(EstadoPrograma& estado, const std::vector<std::string>& argumentos) {
  // The sets and the result are reset before the argument check, so every start begins with them
  // empty, whatever its arguments.
  estado.ListaCod.clear();
  estado.ListaCodLargo.clear();
  estado.ListaNombre.clear();
  estado.ListaCodLargoNombre.clear();
  estado.resultado = 0;
  Arranque arranque;
  if (argumentos.size() != 2) {
    return arranque;
  }
  try {
    // E.g. "1A2B" gives window 6699; run mode 2 is set only after the conversion succeeds.
    arranque.ventanaAnfitriona = platform::HexToInt(argumentos[1]);
  } catch (const platform::ConversionError&) {
    // Not embedded, border kept, run mode stays 0; start-up goes on.
    arranque.error = "El identificador de ventana '" + argumentos[1] +
                     "' no es un número hexadecimal: la ventana se abre aparte, sin "
                     "integrarse en el programa de horarios, y al cerrarla no se le "
                     "comunica ningún resultado.";
    return arranque;
  }
  estado.modoEjecucion = kModoHospedado;
  return arranque;
}

void FormShow(EstadoPrograma& estado, InterfazUsuario& ui,
              const std::vector<std::string>& argumentos) {
  if (argumentos.size() != 2) {
    return;
  }
  // The direction word is lowered first, so "IMPORTAR" matches as well.
  const std::string direccion = platform::LowerAscii(argumentos[0]);
  if (direccion == "importar") {
    Exportar(estado, ui);
  } else if (direccion == "exportar") {
    Importar(estado, ui);
  }
}

void EjecutarManejador(InterfazUsuario& ui, const std::function<void()>& manejador) {
  try {
    manejador();
  } catch (const std::exception& error) {
    // The cursor goes back to normal before the box opens, so the error is not shown under an
    // hour-glass.
    ui.CursorEspera(false);
    ui.MostrarError(error.what());
  }
}

void FormClose(const EstadoPrograma& estado) {
  if (estado.modoEjecucion != kModoHospedado) {
    return;
  }
  const auto ini = platform::ResolveIgnoreCase(estado.directorios.programa, "Velmora.ini");
  try {
    platform::WriteIniInteger(ini, "Transformadores", "Transformado", estado.resultado);
  } catch (const platform::FileError& e) {
    // The result value is added to the message and the original error's place is kept.
    throw platform::FileError("No se pudo comunicar el resultado (" +
                                  std::to_string(estado.resultado) +
                                  ") al programa de horarios: " + e.what(),
                              e.place());
  }
}

}  // namespace trasvelo::core
