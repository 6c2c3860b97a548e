/*
 * Turns the constant catalogue entries into the field and index lists that create a table, and
 * finds a catalogue table by name, ignoring case under the 1252 text rules.
 */
#include "core/Catalogo.h"

#include "platform/Text1252.h"

namespace trasvelo::core::catalogo {

std::vector<platform::FieldDef> Tabla::Definicion() const {
  std::vector<platform::FieldDef> campos;
  campos.reserve(this->campos.size());
  for (const Campo& campo : this->campos) {
    // Only text fields pass their width; every other type gets 0, so the catalogue's integer,
    // logical and number widths never reach the definition.
    campos.push_back(platform::FieldDef{std::string(campo.nombre), campo.tipo,
                                        campo.tipo == platform::FieldType::Text ? campo.ancho : 0});
  }
  return campos;
}

std::vector<platform::IndexDef> Tabla::Indices() const {
  std::vector<platform::IndexDef> indices;
  for (const Indice& indice : this->indices)
    indices.push_back(platform::IndexDef{std::string(indice.etiqueta), std::string(indice.campo)});
  return indices;
}

const Tabla* Buscar(std::string_view nombre) {
  for (const Tabla* tabla : kTablas) {
    if (platform::EqualsIgnoreCase1252(tabla->nombre, nombre))
      return tabla;
  }
  return nullptr;
}

}  // namespace trasvelo::core::catalogo
