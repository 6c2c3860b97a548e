#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Table.h"

// The working tables: for each, its file, its fields in order, its index and
// the import step that writes it. The steps create their tables from here,
// and whatever lists the tables (the copies, the batch command, the export,
// the tests) takes the list from here.
namespace trasvelo::core::catalogo {

struct Campo {
  std::string_view nombre;
  platform::FieldType tipo;
  // As the engine stores the field: text the width given here; an integer
  // N(11,0) (the native I of 4 bytes at level 7), a logical L(1), a number
  // N(20,4).
  int ancho;
  int decimales = 0;
};

struct Indice {
  std::string_view etiqueta;
  std::string_view campo;
};

// How the export reads a table.
enum class UsoExportacion {
  Ninguno,    // not at all
  Exclusivo,  // kept from every other program while the export runs
  AParte,     // on its own, shared; without it the export stops with a warning
};

struct Tabla {
  std::string_view nombre;  // as the user knows it; the file is <nombre>.DBF
  std::span<const Campo> campos;
  std::span<const Indice> indices;
  std::string_view paso;  // the import step that writes it
  UsoExportacion exportacion = UsoExportacion::Exclusivo;

  std::string Archivo() const { return std::string(nombre) + ".DBF"; }
  bool Exportada() const { return exportacion != UsoExportacion::Ninguno; }
  // The definition that creates the table.
  std::vector<platform::FieldDef> Definicion() const;
  std::vector<platform::IndexDef> Indices() const;
};

// A field of a catalogue table, resolved once: its position in the table.
struct CampoDe {
  const Tabla* tabla;
  size_t posicion;

  const Campo& campo() const { return tabla->campos[posicion]; }
};

// The field of that name (exact spelling). A name the table does not have is
// an error: in a constant, the build fails.
constexpr CampoDe Resolver(const Tabla& tabla, std::string_view nombre) {
  for (size_t i = 0; i < tabla.campos.size(); ++i) {
    if (tabla.campos[i].nombre == nombre)
      return CampoDe{&tabla, i};
  }
  throw std::invalid_argument("la tabla " + std::string(tabla.nombre) +
                              " del catálogo no tiene el campo " + std::string(nombre));
}

namespace detalle {
using platform::FieldType;
// Text of that width.
constexpr Campo C(std::string_view nombre, int ancho) {
  return {nombre, FieldType::Text, ancho, 0};
}
constexpr Campo Entero(std::string_view nombre) {
  return {nombre, FieldType::Integer, 11, 0};
}
constexpr Campo Logico(std::string_view nombre) {
  return {nombre, FieldType::Logical, 1, 0};
}
constexpr Campo Numero(std::string_view nombre) {
  return {nombre, FieldType::Float, 20, 4};
}

inline constexpr Campo kAsignomt[] = {C("COD", 10), C("CODLARGO", 10), C("NOMBRE", 80),
                                      C("CODTAREA", 10), Logico("ESTAREA")};
inline constexpr Campo kAsignomt2[] = {C("COD", 10),     C("CODLARGO", 10),    C("NOMBRE", 80),
                                       C("MATERIA", 20), C("OFERTAMATRI", 20), C("CODTAREA", 12),
                                       Logico("ESTAREA")};
inline constexpr Campo kProft[] = {C("ABREV", 10),    C("NOMBRE", 80), C("DEPART", 40),
                                   C("EMAIL", 100),   Entero("DNI"),   C("X_EMPLEADO", 10),
                                   C("F_TOMAPOS", 10)};
inline constexpr Campo kAulat[] = {C("ABREV", 10), C("NOMBRE", 80), C("EDIFICIO", 1),
                                   Entero("MAXALUM"), C("DEPCENTRO", 10)};
inline constexpr Campo kCursost[] = {C("ABREV", 3), C("TURNO", 1),  C("NIVEL", 5),
                                     C("CURSO", 3), C("CLAVE", 10), C("ESTUD", 80)};
inline constexpr Campo kGrupost[] = {C("ABREV", 10), C("TURNO", 1),       C("NIVEL", 5),
                                     C("CURSO", 3),  C("GRUPO", 2),       C("MARCO", 1),
                                     C("CLAVE", 10), C("CLAVECURSO", 10), C("DESCRIP", 80)};
inline constexpr Campo kAsigt[] = {
    C("CASIG", 10), C("CPROF", 10), C("CGRUP", 10),      C("CAULA", 10),  C("TURNO", 1),
    C("NIVEL", 5),  C("CURSO", 3),  C("GRUPO", 2),       Numero("HORAS"), C("SESIONES", 20),
    C("NCONEX", 4), C("CLAVE", 10), C("CLAVECURSO", 10), C("CTAREA", 10)};
inline constexpr Campo kDiasHoras[] = {C("DIHO", 10),     C("CODDIHO", 10),  C("DIA", 20),
                                       C("TEXTODIA", 20), C("HORA", 8),      C("TEXTOHOR", 15),
                                       C("HORADESDE", 8), C("HORAHASTA", 8), C("MINUTOS", 8),
                                       C("MARCO", 1),     C("MARCOXML", 10)};
// The same fields and the order of each slot in its frame.
constexpr std::array<Campo, std::size(kDiasHoras) + 1> DiasHorasConOrden() {
  std::array<Campo, std::size(kDiasHoras) + 1> campos{};
  for (size_t i = 0; i < std::size(kDiasHoras); ++i)
    campos[i] = kDiasHoras[i];
  campos.back() = Entero("ORDEN");
  return campos;
}
inline constexpr auto kDiasHoras2 = DiasHorasConOrden();
inline constexpr Indice kIndiceOrden[] = {{"ORDEN", "ORDEN"}};
inline constexpr Campo kPeriodos[] = {C("CJORNADA", 10), C("JORNADA", 40), C("FECINI", 10),
                                      C("FECFIN", 10)};
}  // namespace detalle

inline constexpr Tabla kAsignomt{
    "ASIGNOMT", detalle::kAsignomt, {}, "TransformarMaterias, TransformarActividades"};
inline constexpr Tabla kAsignomt2{"ASIGNOMT2", detalle::kAsignomt2, {}, "TransformarMaterias"};
inline constexpr Tabla kProft{"PROFT", detalle::kProft, {}, "TransformarEmpleados"};
inline constexpr Tabla kAulat{"AULAT", detalle::kAulat, {}, "TransformarDependencias"};
inline constexpr Tabla kCursost{"CURSOST", detalle::kCursost, {}, "TransformarCursosUnidades"};
inline constexpr Tabla kGrupost{"GRUPOST", detalle::kGrupost, {}, "TransformarCursosUnidades"};
inline constexpr Tabla kAsigt{"ASIGT", detalle::kAsigt, {}, "TransformarAsignaciones"};
inline constexpr Tabla kDiasHoras{"DIASHORAST", detalle::kDiasHoras, {}, "TransformarTramos"};
inline constexpr Tabla kDiasHoras2{"DIASHORAST2", detalle::kDiasHoras2, detalle::kIndiceOrden,
                                   "TransformarTramos", UsoExportacion::Ninguno};
inline constexpr Tabla kPeriodos{
    "PERIODOS", detalle::kPeriodos, {}, "TransformarTramos", UsoExportacion::AParte};

// Every working table, in the order the import's steps write them.
inline constexpr const Tabla* kTablas[] = {&kAsignomt,   &kAsignomt2, &kProft, &kAulat,
                                           &kCursost,    &kGrupost,   &kAsigt, &kDiasHoras,
                                           &kDiasHoras2, &kPeriodos};

// A table of an older version that the time-slot step removes and no step
// creates; the copies keep it like the others.
inline constexpr std::string_view kJornadas = "JORNADAS";

// The solved timetable that the host program writes into the working
// directory and the export reads.
inline constexpr std::string_view kSoluc = "SOLUC";

// The level table, read from the program directory, spelt as it is shipped.
inline constexpr std::string_view kArchivoNiveles = "NIVELLARI.dbf";

// The catalogue table of that name (any case), or none.
const Tabla* Buscar(std::string_view nombre);

}  // namespace trasvelo::core::catalogo
