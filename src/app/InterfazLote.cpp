/*
 * Answers the import and export's questions from the command line: the file given at construction,
 * the time frames picked by code from the chooser's own model, and code changes accepted unless
 * told to stop. Messages go to standard error, except the one that starts with the "process
 * finished" text, which goes to standard output. Every text passes through ParaTerminal first, so
 * control characters from document or table data reach the terminal escaped. Where a window would
 * ask again, this class throws platform::Error instead.
 */
#include "app/InterfazLote.h"

#include "core/Clipper.h"
#include "core/Mensajes.h"
#include "core/ModeloPlantillas.h"
#include "core/importacion/CambiosCodigos.h"
#include "platform/Console.h"
#include "platform/Error.h"
#include "platform/Text1252.h"

namespace trasvelo::app {

namespace {

constexpr const char* kParadoPorCambios =
    "La importación cambiaría el significado de códigos en uso y se ha pedido parar en ese caso "
    "(--parar-si-cambian): no se ha cambiado nada.";

}  // namespace

InterfazLote::InterfazLote(std::filesystem::path archivo,
                           std::optional<std::vector<std::string>> marcos, bool detalle,
                           bool pararSiCambian)
    : archivo_(std::move(archivo)),
      marcos_(std::move(marcos)),
      detalle_(detalle),
      pararSiCambian_(pararSiCambian) {}

std::optional<std::filesystem::path> InterfazLote::ElegirArchivo(const core::DialogoArchivo&) {
  return archivo_;
}

std::string ParaTerminal(const std::string& texto) {
  std::string salida;
  size_t inicio = 0;
  // Splits on each CR LF, escapes each piece with LF allowed, and joins them back with CR LF; a
  // lone CR inside a piece is escaped, a CR LF pair survives.
  for (size_t fin; (fin = texto.find("\r\n", inicio)) != std::string::npos; inicio = fin + 2) {
    salida += platform::EscapeControls(std::string_view(texto).substr(inicio, fin - inicio), "\n");
    salida += "\r\n";
  }
  return salida + platform::EscapeControls(std::string_view(texto).substr(inicio), "\n");
}

void InterfazLote::MostrarMensaje(const std::string& texto) {
  // rfind from position 0 only tests whether the text starts with the final message.
  const bool final = texto.rfind(core::mensajes::kProcesoFinalizado, 0) == 0;
  std::string salida = ParaTerminal(texto);
  if (final) {
    // Its lines (the count, the document written) as lines of the terminal.
    std::erase(salida, '\r');
    platform::WriteOutput(salida + "\n");
  } else {
    // Every other message goes to standard error, leaving standard output for the final result.
    platform::WriteError(salida + "\n");
  }
}

void InterfazLote::MostrarInforme(const std::string& texto, const core::Informe& informe) {
  MostrarMensaje(texto);
  MostrarAvisos(informe);
}

void InterfazLote::MostrarAvisos(const core::Informe& informe) {
  std::string avisos;
  for (const core::GrupoAvisos& grupo : informe.Grupos()) {
    avisos += "Resumen: " + ParaTerminal(grupo.Resumen()) + "\n";
    // Without detalle only the summary line of each group is written.
    if (!detalle_)
      continue;
    // The group holds indexes into informe.Avisos(), not the notices themselves.
    for (size_t i : grupo.avisos)
      avisos += "Aviso: " + ParaTerminal(core::Informe::Linea(informe.Avisos()[i])) + "\n";
  }
  // An empty report writes nothing at all.
  if (!avisos.empty())
    platform::WriteError(avisos);
}

bool InterfazLote::ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) {
  std::string texto = std::string(core::mensajes::kCodigosCambian) + "\n";
  for (const std::string& linea : core::ResumenCambios(cambios))
    texto += "  " + ParaTerminal(linea) + "\n";
  for (const std::string& linea : core::LineasCambios(cambios))
    texto += "Código: " + ParaTerminal(linea) + "\n";
  platform::WriteError(texto);
  // The changes are printed first in either case; with pararSiCambian the error follows and false
  // stops the import before it changes anything.
  if (pararSiCambian_) {
    MostrarError(kParadoPorCambios);
    return false;
  }
  return true;
}

void InterfazLote::MostrarError(const std::string& texto) {
  platform::WriteError("Error: " + ParaTerminal(texto) + "\n");
}

core::EleccionMarcos InterfazLote::ElegirMarcos(const platform::XmlDocument& documento,
                                                const std::filesystem::path& archivoXML,
                                                size_t marcosDelRecorrido) {
  core::ModeloPlantillas modelo;
  // Cargar may throw when the document offers no choice; that error propagates to the caller.
  modelo.Cargar(documento, archivoXML, marcosDelRecorrido);
  std::string lista;
  for (const std::string& linea : modelo.Lineas()) {
    // Each frame line is trimmed and converted to UTF-8 for the lists shown in the errors below.
    lista += "\n  " + platform::Cp1252ToUtf8(core::AllTrim(linea));
  }
  // Without --marcos nothing can pick, so the error lists the document's frames for the user to
  // choose from.
  if (!marcos_) {
    throw platform::Error(
        "El documento tiene varios marcos horarios: elija uno o dos con "
        "--marcos CODIGO[,CODIGO]. Marcos del documento:" +
        lista);
  }
  std::vector<size_t> seleccion;
  for (const std::string& pedido : *marcos_) {
    // The code is converted to Windows-1252 to compare with the model's lines, which are trimmed
    // but not converted.
    const std::string codigo = platform::Utf8To1252(pedido);
    bool encontrado = false;
    for (size_t i = 0; i < modelo.Lineas().size(); ++i) {
      // Every line with that code adds its index, so one requested code may select more than one
      // line; Validar judges the result.
      if (core::AllTrim(modelo.Lineas()[i]) == codigo) {
        seleccion.push_back(i);
        encontrado = true;
      }
    }
    if (!encontrado) {
      throw platform::Error("El marco horario '" + pedido +
                            "' no está en el documento. Marcos del documento:" + lista);
    }
  }
  // The selection is judged by the same rules the window's chooser uses.
  core::Validacion v = modelo.Validar(seleccion);
  if (!v.eleccion.SeleccionValida) {
    // The chooser would open again; here nobody could answer it.
    throw platform::Error(v.mensaje);
  }
  return v.eleccion;
}

}  // namespace trasvelo::app
