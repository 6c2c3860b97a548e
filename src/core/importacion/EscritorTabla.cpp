/*
 * Writes rows into one working table through the positions of the catalogue's fields. The
 * constructor opens the table and compares its fields with the catalogue's, by position. Nueva or
 * Editar then picks the row, the setters store values, and Guardar posts it. Texto notes a cut
 * value in the report once per field and document position, using the keys kept in anotados_.
 */
#include "core/importacion/EscritorTabla.h"

#include <stdexcept>
#include <utility>

#include "core/importacion/PasosComunes.h"
#include "platform/Error.h"
#include "platform/Text1252.h"

namespace trasvelo::core {

EscritorTabla::EscritorTabla(const catalogo::Tabla& tabla, const std::filesystem::path& dir,
                             Informe& informe)
    : catalogo_(tabla), tabla_(dir, tabla.Archivo()), informe_(informe) {
  tabla_.Open(platform::OpenMode::Shared);
  const std::vector<platform::FieldInfo>& campos = tabla_.Fields();
  // Only the catalogue's fields are checked, so extra trailing fields in the table pass. With
  // three catalogue fields and a two-field table, i = 2 fails with "y no tiene más".
  for (size_t i = 0; i < tabla.campos.size(); ++i) {
    if (i < campos.size() && campos[i].name == tabla.campos[i].nombre)
      continue;
    const std::string archivo = tabla_.FilePath().string();
    // The table is closed before the throw.
    tabla_.Close();
    throw platform::TableError(
        "La tabla " + std::string(tabla.nombre) + " (" + archivo +
            ") no tiene los campos que el programa escribe: en la posición " +
            std::to_string(i + 1) + " espera " + std::string(tabla.campos[i].nombre) +
            (i < campos.size() ? " y tiene " + pasos::Utf8(campos[i].name) : " y no tiene más") +
            ". Importe de nuevo para crearla otra vez.",
        platform::ErrorPlace{archivo, std::string(tabla.nombre), -1,
                             std::string(tabla.campos[i].nombre)});
  }
}

size_t EscritorTabla::Posicion(catalogo::CampoDe campo) const {
  // A field of another catalogue table is refused, because its position would point at a different
  // field here.
  if (campo.tabla != &catalogo_) {
    throw std::logic_error("el campo " + std::string(campo.campo().nombre) + " de " +
                           std::string(campo.tabla->nombre) + " no es de " +
                           std::string(catalogo_.nombre));
  }
  return campo.posicion;
}

void EscritorTabla::Nueva(Origen origen) {
  // Texto notes cuts against this origin. Editar resets it, so cuts in an edited row are noted
  // against an empty group at position 0.
  origen_ = std::move(origen);
  tabla_.Append();
}

void EscritorTabla::Editar() {
  origen_ = Origen{};
  tabla_.Edit();
}

void EscritorTabla::Texto(catalogo::CampoDe campo, std::string_view valor) {
  const size_t i = Posicion(campo);
  // A false result from SetStringAt ends here without a note; a true result is taken as a cut.
  if (!tabla_.SetStringAt(i, valor))
    return;
  // The field position goes in the high 32 bits and the document position in the low 32, so field
  // 2 at position 7 gives 0x0000000200000007.
  const uint64_t anotado =
      (static_cast<uint64_t>(i) << 32) | static_cast<uint32_t>(origen_.posicion);
  if (!anotados_.insert(anotado).second)
    return;
  const std::string grupo(origen_.grupo);
  const std::string nombre(campo.campo().nombre);
  const std::string tabla(catalogo_.nombre);
  // The note quotes the field's declared width. For a width of 10 and a 14-character value, it
  // reads "guarda 10 de los 14" and quotes the first 10 characters.
  const size_t ancho = static_cast<size_t>(tabla_.Fields()[i].width);
  informe_.Anotar(
      grupo, origen_.posicion, pasos::Utf8(origen_.clave),
      nombre + " de " + tabla + " guarda " + std::to_string(ancho) + " de los " +
          std::to_string(valor.size()) + " caracteres de " + pasos::Cita(valor) + ": queda " +
          pasos::Cita(valor.substr(0, ancho)),
      {"valor de " + grupo + " que no cabe en " + nombre + " de " + tabla + ": se corta",
       "valores de " + grupo + " que no caben en " + nombre + " de " + tabla + ": se cortan"});
}

void EscritorTabla::TextoSinAviso(catalogo::CampoDe campo, std::string_view valor) {
  tabla_.SetStringAt(Posicion(campo), valor);
}

void EscritorTabla::Logico(catalogo::CampoDe campo, bool valor) {
  tabla_.SetBooleanAt(Posicion(campo), valor);
}

void EscritorTabla::Numero(catalogo::CampoDe campo, double valor) {
  tabla_.SetFloatAt(Posicion(campo), valor);
}

void EscritorTabla::Guardar() {
  tabla_.Post();
}

std::string EscritorTabla::Leido(catalogo::CampoDe campo) const {
  return tabla_.AsStringAt(Posicion(campo));
}

}  // namespace trasvelo::core
