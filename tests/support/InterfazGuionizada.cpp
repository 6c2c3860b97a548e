/*
 * Implements the scripted interface. Every override appends one tagged line to `llamadas`, and
 * those that must answer pop the front of their own queue, so answers are used in the order the
 * run asks for them. Mensajes() and Errores() read back from that single log by tag, which keeps
 * messages, reports and warnings in their relative order. An empty file-dialog or chooser queue
 * fails the test, while empty question queues fall back to a fixed answer. The two free helpers
 * build entries for the `marcos` queue.
 */
#include "support/InterfazGuionizada.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace trasvelo::test {
namespace {

// Keeps only the lines that start with `prefijo` and strips it. For example, "Mensaje: Hecho" with
// "Mensaje: " yields "Hecho", while "Error: x" is skipped.
std::vector<std::string> ConPrefijo(const std::vector<std::string>& llamadas,
                                    const std::string& prefijo) {
  std::vector<std::string> textos;
  for (const auto& llamada : llamadas) {
    // rfind from position 0 only matches at the start, so a prefix that appears later in the line
    // does not count.
    if (llamada.rfind(prefijo, 0) == 0)
      textos.push_back(llamada.substr(prefijo.size()));
  }
  return textos;
}

}  // namespace

std::vector<std::string> InterfazGuionizada::Mensajes() const {
  return ConPrefijo(llamadas, "Mensaje: ");
}

std::vector<std::string> InterfazGuionizada::Errores() const {
  return ConPrefijo(llamadas, "Error: ");
}

// Compares whole lines: Veces("Cursor: 1") counts only switches to the wait cursor, and a message
// must be given with its full text.
int InterfazGuionizada::Veces(const std::string& llamada) const {
  return static_cast<int>(std::count(llamadas.begin(), llamadas.end(), llamada));
}

std::optional<std::filesystem::path> InterfazGuionizada::ElegirArchivo(
    const core::DialogoArchivo& dialogo) {
  llamadas.push_back("ElegirArchivo");
  dialogos.push_back(dialogo);
  // An extra dialog fails the test but answers as a cancel, so the run goes on and the log still
  // shows the call.
  if (archivos.empty()) {
    ADD_FAILURE() << "file dialog shown more often than scripted";
    return std::nullopt;
  }
  auto respuesta = archivos.front();
  archivos.pop_front();
  return respuesta;
}

void InterfazGuionizada::MostrarMensaje(const std::string& texto) {
  llamadas.push_back("Mensaje: " + texto);
}

void InterfazGuionizada::MostrarInforme(const std::string& texto, const core::Informe& informe) {
  llamadas.push_back("Mensaje: " + texto);
  informes.push_back(informe);
}

void InterfazGuionizada::MostrarError(const std::string& texto) {
  llamadas.push_back("Error: " + texto);
}

void InterfazGuionizada::MostrarAdvertencia(const std::string& texto) {
  // A message with another icon: recorded as a message, so that what the
  // user reads keeps its place among the others.
  llamadas.push_back("Mensaje: " + texto);
  advertencias.push_back(texto);
}

bool InterfazGuionizada::Confirmar(const std::string& texto) {
  // Has its own tag, so a question appears in neither Mensajes() nor Errores().
  llamadas.push_back("Pregunta: " + texto);
  if (respuestas.empty())
    return false;
  const bool si = respuestas.front();
  respuestas.pop_front();
  return si;
}

void InterfazGuionizada::CursorEspera(bool activo) {
  llamadas.push_back(activo ? "Cursor: 1" : "Cursor: 0");
}

core::EleccionMarcos InterfazGuionizada::ElegirMarcos(const platform::XmlDocument& /*documento*/,
                                                      const std::filesystem::path& archivoXML,
                                                      size_t /*marcosDelRecorrido*/) {
  llamadas.push_back("ElegirMarcos: " + archivoXML.string());
  // Checked before the queue, so a set `falloMarcos` throws on every call and leaves `marcos`
  // untouched.
  if (!falloMarcos.empty())
    throw platform::Error(falloMarcos);
  if (marcos.empty()) {
    // An unscripted chooser would be shown again without end.
    ADD_FAILURE() << "time-frame chooser shown more often than scripted";
    throw std::runtime_error("chooser not scripted");
  }
  auto respuesta = marcos.front();
  marcos.pop_front();
  return respuesta;
}

bool InterfazGuionizada::ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) {
  llamadas.push_back("ConfirmarCambiosCodigos");
  cambiosMostrados.push_back(cambios);
  // Unlike Confirmar, an empty queue means yes: the run goes on with the changed codes.
  if (confirmaciones.empty())
    return true;
  const bool respuesta = confirmaciones.front();
  confirmaciones.pop_front();
  return respuesta;
}

void InterfazGuionizada::DesactivarBotones() {
  llamadas.push_back("DesactivarBotones");
}

void InterfazGuionizada::CerrarVentana() {
  llamadas.push_back("CerrarVentana");
}

core::EleccionMarcos Eleccion(const std::string& marcosSeleccionados, bool valida) {
  // Follows the aggregate order of EleccionMarcos: the validity flag, then the text of the
  // selected frames.
  return core::EleccionMarcos{valida, marcosSeleccionados};
}

core::EleccionMarcos Abandono() {
  core::EleccionMarcos eleccion;
  // Only this field is set; the rest keep the defaults of EleccionMarcos.
  eleccion.Abandonada = true;
  return eleccion;
}

}  // namespace trasvelo::test
