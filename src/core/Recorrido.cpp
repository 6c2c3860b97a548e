#include "core/Recorrido.h"

#include <exception>
#include <filesystem>

#include "core/CopiasSeguridad.h"
#include "core/Mensajes.h"
#include "platform/RegularFile.h"

namespace trasvelo::core {

bool ElegirDocumento(EstadoPrograma& estado, InterfazUsuario& ui) {
  if (auto elegido = ui.ElegirArchivo(DialogoArchivo{})) {
    estado.ArchivoXML = std::filesystem::absolute(*elegido);
  }
  // Only a regular file is read: a FIFO would keep the run waiting for a
  // writer, a device such as /dev/zero never ends.
  if (estado.ArchivoXML.empty() || platform::NotARegularFile(estado.ArchivoXML)) {
    ui.MostrarMensaje(mensajes::kNoExisteArchivo);
    if (estado.modoEjecucion == kModoHospedado) {
      estado.resultado = -1;
      ui.CerrarVentana();
    }
    return false;
  }
  return true;
}

bool EjecutarPasos(EstadoPrograma& estado, InterfazUsuario& ui,
                   const std::function<void()>& trabajo) {
  // The working directory is this run's alone until it ends, before the
  // first table is read.
  platform::FolderLock reserva;
  try {
    reserva = ReservarTrabajo(estado.directorios.trabajo);
  } catch (const std::exception& e) {
    ui.MostrarError(e.what());
    return false;
  }
  ui.CursorEspera(true);
  try {
    trabajo();
  } catch (const std::exception& e) {
    estado.tablas.CerrarTodas();
    ui.CursorEspera(false);
    ui.MostrarError(e.what());
    return false;
  }
  estado.tablas.CerrarTodas();
  ui.CursorEspera(false);
  return true;
}

void Completar(EstadoPrograma& estado, InterfazUsuario& ui) {
  estado.resultado = 1;
  if (estado.informe.Vacio()) {
    ui.MostrarMensaje(mensajes::kProcesoFinalizado);
  } else {
    ui.MostrarInforme(mensajes::kProcesoFinalizado, estado.informe);
  }
  ui.DesactivarBotones();
  if (estado.modoEjecucion == kModoHospedado) {
    ui.CerrarVentana();
  }
}

}  // namespace trasvelo::core
