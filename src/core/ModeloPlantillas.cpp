/*
 * Backs the time-frame chooser with the loaded document. Cargar checks the frames and keeps each
 * frame's code by position. Mostrar reads a frame's details and slots from the document again on
 * every call. Validar turns chosen positions into the string of codes. Cargar must run first, and
 * the document must outlive the model, since only a pointer to it is kept.
 */
#include "core/ModeloPlantillas.h"

#include <algorithm>

#include "core/Clipper.h"
#include "core/DocumentoIntercambio.h"
#include "core/Mensajes.h"
#include "platform/Error.h"

namespace trasvelo::core {

std::string CodigoDiez(const std::string& codigo) {
  // Pads to 10 characters, then keeps the first 10: "M1" becomes "M1" followed by eight blanks.
  return Left(codigo + std::string(10, ' '), 10);
}

void ModeloPlantillas::Cargar(const platform::XmlDocument& documento,
                              const std::filesystem::path& archivo, size_t marcosDelRecorrido) {
  documento_ = &documento;
  const auto marcos = RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES");
  // A run that found 3 frames needs 3 in the document; fewer than 2 frames is always refused.
  if (marcos.size() < std::max<size_t>(2, marcosDelRecorrido)) {
    // The chooser opens only over a document with two or more frames: a
    // choice here could name frames that the run does not hold.
    throw platform::Error(
        "El selector de marcos horarios no encuentra marcos que elegir en " + archivo.string() +
            (documento.DocumentElement() ? std::string(".") : " (" + documento.LoadReason() + ")."),
        platform::ErrorPlace{archivo.string(), {}, -1, {}});
  }
  lineas_.clear();
  for (const Registro& r : marcos) {
    lineas_.push_back(r.Valor(0));
  }
}

VistaMarco ModeloPlantillas::Mostrar(const std::string& actual) const {
  VistaMarco vista;
  if (!documento_)
    return vista;
  const auto marcos = RegistrosDeGrupo(*documento_, "JORNADAS_ESCOLARES");
  if (marcos.size() >= 2) {
    for (const Registro& r : marcos) {
      if (r.Valor(0) == actual) {  // the last matching record wins
        vista.nombre = r.Valor(1);
        vista.fecha1 = r.Valor(2);
        vista.fecha2 = r.Valor(3);
      }
    }
  }
  const auto tramos = RegistrosDeGrupo(*documento_, "TRAMOS_HORARIOS");
  // With fewer than two slots, tramos stays without a value rather than holding an empty list.
  if (tramos.size() >= 2) {
    vista.tramos.emplace();
    for (const Registro& r : tramos) {
      if (r.Valor(4) == actual)
        vista.tramos->push_back(r.Valor(1));
    }
  }
  return vista;
}

Validacion ModeloPlantillas::Validar(std::vector<size_t> seleccionadas) const {
  std::sort(seleccionadas.begin(), seleccionadas.end());
  // Duplicates count once: {3, 1, 3} becomes {1, 3}, which is valid and gives two 10-character
  // codes, 20 in all.
  seleccionadas.erase(std::unique(seleccionadas.begin(), seleccionadas.end()), seleccionadas.end());
  Validacion v;
  v.eleccion.SeleccionValida = true;
  if (seleccionadas.size() > 2) {
    v.mensaje = mensajes::kDemasiadosMarcos;
    v.eleccion.SeleccionValida = false;
  } else if (seleccionadas.empty()) {
    v.mensaje = mensajes::kNingunMarco;
    v.eleccion.SeleccionValida = false;
  }
  // Codes are appended even when the choice is invalid, and positions past the loaded frames are
  // skipped.
  for (size_t i : seleccionadas) {
    if (i < lineas_.size())
      v.eleccion.MarcosSeleccionados += CodigoDiez(lineas_[i]);
  }
  return v;
}

}  // namespace trasvelo::core
