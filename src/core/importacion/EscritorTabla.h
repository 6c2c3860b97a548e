#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Catalogo.h"
#include "core/Informe.h"
#include "platform/Table.h"

// How an import step writes a working table: row by row, each field through
// its catalogue entry (a position, not a name looked up per value), each
// text whose end the table cannot hold noted in the run's report against
// the document record it came from.
namespace trasvelo::core {

// The document record a row comes from: its group, its position there and
// its key.
struct Origen {
  std::string_view grupo;
  int posicion = 0;
  std::string clave;
};

class EscritorTabla {
 public:
  // Opens the table in `dir` for shared use. Its fields must be those of the
  // catalogue, in its order: otherwise TableError names the table and the
  // first field that differs, before anything is written.
  EscritorTabla(const catalogo::Tabla& tabla, const std::filesystem::path& dir, Informe& informe);

  // A new row, whose values come from `origen`.
  void Nueva(Origen origen);
  // The current row, to change some of its fields; they come from no
  // record of the document.
  void Editar();
  // Stores a text. One that does not fit is cut to the field's width and
  // noted, once for each record of the document and field.
  void Texto(catalogo::CampoDe campo, std::string_view valor);
  // Stores a text whose cut is not noted: the same value was noted in
  // another field, or the cut is the one the tables have always had.
  void TextoSinAviso(catalogo::CampoDe campo, std::string_view valor);
  void Logico(catalogo::CampoDe campo, bool valor);
  void Numero(catalogo::CampoDe campo, double valor);
  // Writes the row; it stays the current one.
  void Guardar();
  // A field of the current row as stored, without trailing blanks.
  std::string Leido(catalogo::CampoDe campo) const;

  platform::Table& tabla() { return tabla_; }
  void Cerrar() { tabla_.Close(); }

 private:
  size_t Posicion(catalogo::CampoDe campo) const;

  const catalogo::Tabla& catalogo_;
  platform::Table tabla_;
  Informe& informe_;
  Origen origen_;
  std::unordered_set<uint64_t> anotados_;  // field and document position of each cut noted
};

}  // namespace trasvelo::core
