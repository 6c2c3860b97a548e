/*
 * Wraps each run direction in the steps around its work: choosing a document (or taking a dropped
 * one) into estado.ArchivoXML, running the work with the working directory reserved and the wait
 * cursor shown, and reporting the end through the run result, a message or report, and the
 * buttons. A std::exception thrown by the work is caught and shown here, so callers learn of a
 * failure only from a false return. The mensajes functions build the texts for the end of a run,
 * the restore question and an interrupted import. RestaurarCopiaReciente puts back the working
 * tables of the last listed backup once the user confirms.
 */
#include "core/Recorrido.h"

#include <exception>
#include <filesystem>

#include "core/Mensajes.h"
#include "core/copias/CopiasSeguridad.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"
#include "platform/Text1252.h"

namespace trasvelo::core {

bool ElegirDocumento(EstadoPrograma& estado, InterfazUsuario& ui, const std::string& etiqueta) {
  DialogoArchivo dialogo;
  dialogo.etiqueta = etiqueta;
  dialogo.inicial = estado.ArchivoXML;
  if (auto elegido = ui.ElegirArchivo(dialogo)) {
    // A cancelled dialog returns nothing, so the previous ArchivoXML is kept and is still checked
    // below; a chosen path is stored in absolute form.
    estado.ArchivoXML = std::filesystem::absolute(*elegido);
  }
  // Only a regular file is read: a FIFO would keep the run waiting for a
  // writer, a device such as /dev/zero never ends.
  if (estado.ArchivoXML.empty() || platform::NotARegularFile(estado.ArchivoXML)) {
    ui.MostrarAdvertencia(mensajes::kNoExisteArchivo);
    // Only a hosted run records -1 and closes the window; in other modes the result is left as it
    // was and the window stays open.
    if (estado.modoEjecucion == kModoHospedado) {
      estado.resultado = -1;
      ui.CerrarVentana();
    }
    return false;
  }
  return true;
}

bool SoltarArchivo(EstadoPrograma& estado, const std::filesystem::path& archivo) {
  // The extension is lowercased, so "Datos.XML" is accepted too; extension() includes the dot,
  // which is why the comparison is with ".xml".
  const std::string extension = platform::LowerAscii(archivo.extension().string());
  if (extension != ".xml" || platform::NotARegularFile(archivo)) {
    return false;
  }
  std::error_code ec;
  // The non-throwing overload reports a failed absolute() through ec, and that failure becomes the
  // false return.
  estado.ArchivoXML = std::filesystem::absolute(archivo, ec);
  return !ec;
}

bool EjecutarPasos(EstadoPrograma& estado, InterfazUsuario& ui,
                   const std::function<void()>& trabajo,
                   const std::function<std::string(const std::string&)>& explicar) {
  // The working directory is this run's alone until it ends, before the
  // first table is read.
  platform::FolderLock reserva;
  // The lock is declared before the try so that the reservation taken inside it lasts until this
  // function returns, covering all of trabajo.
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
    ui.CursorEspera(false);
    // An empty std::function tests false, so with no explicar the raw message is shown.
    ui.MostrarError(explicar ? explicar(e.what()) : std::string(e.what()));
    return false;
  }
  ui.CursorEspera(false);
  return true;
}

namespace mensajes {

std::string ProcesoFinalizado(size_t avisos,
                              const std::optional<std::filesystem::path>& documento) {
  std::string texto = kProcesoFinalizado;
  // With avisos 1 the text gains " — 1 aviso", with 3 it gains " — 3 avisos"; zero adds nothing.
  if (avisos > 0) {
    texto += " — " + std::to_string(avisos) + (avisos == 1 ? " aviso" : " avisos");
  }
  if (documento) {
    texto += "\r\nDocumento escrito: " + documento->string();
  }
  return texto;
}

std::string PreguntaRestaurar(const std::filesystem::path& copia,
                              const std::filesystem::path& trabajo) {
  return "¿Devolver a " + trabajo.string() + " las tablas de trabajo de la copia " +
         copia.filename().string() +
         " (la más reciente, hecha antes de una importación)?\r\nLas tablas que hay ahora se "
         "sustituyen por las de la copia.";
}

namespace {

// Joins names with ", ": {"PROFT", "AULAT"} gives "PROFT, AULAT", and an empty list gives "".
std::string Lista(const std::vector<std::string>& nombres) {
  std::string texto;
  for (const std::string& nombre : nombres) {
    texto += (texto.empty() ? "" : ", ") + nombre;
  }
  return texto;
}

}  // namespace

std::string ImportacionInterrumpida(const std::string& error,
                                    const std::vector<std::string>& reconstruidas,
                                    const std::vector<std::string>& aMedias,
                                    const std::optional<std::filesystem::path>& copia) {
  std::string texto = error + "\r\n\r\nLa importación se ha detenido a medias.";
  // Separates the tables already rebuilt from those the failing step may have left partial, then
  // points to the backup copy when one exists.
  texto += reconstruidas.empty() ? " Ninguna tabla de trabajo se había reconstruido todavía."
                                 : " Ya se habían reconstruido: " + Lista(reconstruidas) + ".";
  if (!aMedias.empty()) {
    texto += " El paso que falló puede haber dejado vacías o incompletas: " + Lista(aMedias) + ".";
  }
  if (copia) {
    texto += "\r\nLas tablas de antes están en la copia " + copia->string() +
             ". Para volver a ellas elija «Restaurar copia…» en el menú de la ventana (botón "
             "derecho del ratón) o ejecute: trasvelo-lote restaurar";
  } else {
    texto += "\r\nVuelva a importar cuando se haya corregido la causa.";
  }
  return texto;
}

}  // namespace mensajes

void Completar(EstadoPrograma& estado, InterfazUsuario& ui,
               const std::optional<std::filesystem::path>& documento) {
  // Result 1 marks a completed run and is set before any window call.
  estado.resultado = 1;
  const std::string texto = mensajes::ProcesoFinalizado(estado.informe.Avisos().size(), documento);
  // An empty report gets only the plain message; otherwise the report is shown along with the
  // text.
  if (estado.informe.Vacio()) {
    ui.MostrarMensaje(texto);
  } else {
    ui.MostrarInforme(texto, estado.informe);
  }
  ui.DesactivarBotones();
  if (estado.modoEjecucion == kModoHospedado) {
    ui.CerrarVentana();
  }
}

void RestaurarCopiaReciente(EstadoPrograma& estado, InterfazUsuario& ui) {
  const auto& raiz = estado.directorios.copias;
  // A missing or empty copies root leaves nothing to list, so the user is warned and nothing is
  // touched.
  if (!raiz || raiz->empty()) {
    ui.MostrarAdvertencia(
        "No se conoce la carpeta de copias de este usuario: no hay ninguna copia que restaurar.");
    return;
  }
  const auto copias = ListarCopias(*raiz);
  if (copias.empty()) {
    ui.MostrarAdvertencia("No hay ninguna copia de las tablas de trabajo en " + raiz->string() +
                          ": no se ha hecho todavía ninguna importación que las sustituyera.");
    return;
  }
  // The last entry that ListarCopias returns is the copy offered for restoring.
  const std::filesystem::path& carpeta = copias.back();
  if (!ui.Confirmar(mensajes::PreguntaRestaurar(carpeta, estado.directorios.trabajo))) {
    return;
  }
  std::vector<std::string> restaurados;
  try {
    restaurados = RestaurarCopia(carpeta, estado.directorios.trabajo);
  } catch (const platform::TableError& e) {
    ui.MostrarError(std::string(e.what()) +
                    "\r\nNo se ha restaurado nada. Cierre Velmora (o el programa que use la "
                    "tabla) y vuelva a elegir Restaurar copia.");
    return;
  } catch (const std::exception& e) {
    ui.MostrarError(std::string(e.what()) + "\r\nNo se ha restaurado nada.");
    return;
  }
  // The count of restored files picks singular or plural: 1 gives "1 archivo.", 4 gives "4
  // archivos.".
  ui.MostrarMensaje("Restaurada la copia " + carpeta.filename().string() + " en " +
                    estado.directorios.trabajo.string() + ": " +
                    std::to_string(restaurados.size()) +
                    (restaurados.size() == 1 ? " archivo." : " archivos."));
}

}  // namespace trasvelo::core
