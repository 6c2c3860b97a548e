#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/EstadoPrograma.h"
#include "platform/Table.h"

// The timetabler knows teachers, subjects, rooms and groups only by the short
// codes that the import numbers in document order, and its solved timetable
// refers to them. An import that renumbers them gives an old code to someone
// else. This compares the codes of the tables in place with those that an
// import of the loaded document would give, and keeps, beside the tables,
// the codes that the last import changed, for the export to check its
// timetable against.
//
// Codes, keys and names are program text (Windows-1252), as the tables hold
// them; the texts for the user are made by LineasCambios and ResumenCambios.
namespace trasvelo::core {

// What a code stands for: the key (or keys, for a subject code that stands
// for the same subject in several course offerings) and a name to show.
struct Significado {
  std::vector<std::string> claves;
  std::string nombre;

  bool operator==(const Significado&) const = default;
};

struct CodigoCambiado {
  std::string codigo;
  Significado antes;
  Significado despues;

  bool operator==(const CodigoCambiado&) const = default;
};

struct CodigoDesaparecido {
  std::string codigo;
  Significado antes;

  bool operator==(const CodigoDesaparecido&) const = default;
};

struct ClaveRecodificada {
  std::string clave;
  std::string nombre;
  std::string codigoAntes;
  std::string codigoDespues;

  bool operator==(const ClaveRecodificada&) const = default;
};

// The changes of one code table: PROFT (key X_EMPLEADO), ASIGNOMT (subjects by
// MATERIA and OFERTAMATRI of ASIGNOMT2, tasks by CODTAREA), AULAT (the room's
// key DEPCENTRO, or its name when it has none) or GRUPOST (CLAVE). Each list
// in the order of the table in place.
struct CambiosTabla {
  std::string tabla;
  // Codes that stay but stand for none of what they stood for.
  std::vector<CodigoCambiado> cambian;
  // Codes that the import no longer gives.
  std::vector<CodigoDesaparecido> desaparecen;
  // Keys that stay but under another code.
  std::vector<ClaveRecodificada> recodificadas;

  bool Vacia() const { return cambian.empty() && desaparecen.empty() && recodificadas.empty(); }
};

struct CambiosCodigos {
  // Only the tables with changes, in the order PROFT, ASIGNOMT, AULAT, GRUPOST.
  std::vector<CambiosTabla> tablas;
  // Tables in place that could not be read (damaged, of another layout),
  // with the engine's message (UTF-8): not compared, and no change.
  std::vector<std::pair<std::string, std::string>> sinComparar;

  bool Vacio() const { return tablas.empty(); }
  // The codes a timetable solved over the old tables should no longer use,
  // by table: those that change meaning or disappear, and the old code of
  // every key that changes code.
  std::map<std::string, std::set<std::string>> CodigosAfectados() const;
};

// Compares the code tables in `antes` with those in `despues`. A table that
// `antes` does not hold has nothing to compare; nor, then, has an empty
// result. Only reads.
CambiosCodigos CompararCodigos(const std::filesystem::path& antes,
                               const std::filesystem::path& despues);

// What the import of the document loaded in estado.DocumentoXML would change
// in the tables in place in estado.directorios.trabajo: the steps that make
// the code tables run in a temporary folder of their own, and their tables
// are compared with those in place. Nothing is written in the working
// directory, and estado keeps its document, report and sets. Nothing to
// compare when no code table is in place.
CambiosCodigos CambiosDeImportacion(EstadoPrograma& estado);

// Per table with changes, one line: "PROFT: 2 códigos cambian de
// significado, 1 desaparece, 2 claves cambian de código" (UTF-8).
std::vector<std::string> ResumenCambios(const CambiosCodigos& cambios);
// One line per change (UTF-8), table after table:
//   "PROFT, código 'GLA': era '1' (García López, Ana); pasa a ser '3' (Gil Lara, Andrés)"
//   "PROFT, código 'XYZ': era '9' (…); desaparece"
//   "PROFT, clave '1' (García López, Ana): su código pasa de 'GLA' a 'GLA1'"
// and one per table not compared.
std::vector<std::string> LineasCambios(const CambiosCodigos& cambios);

// The windows' question before such an import: the message, the summary per
// table and what each answer does, and the full list (LineasCambios) for the
// details; the answers are ventanas::kContinuarCambios and
// ventanas::kCancelarCambios.
struct PreguntaCambios {
  std::string texto;
  std::string detalle;
};
PreguntaCambios PreguntaCambiosCodigos(const CambiosCodigos& cambios);

// Notes in the report each table that could not be compared, with why, as a
// kind of its own: "1 tabla PROFT que no se ha podido comparar con el
// documento".
void AnotarSinComparar(Informe& informe, const CambiosCodigos& cambios);

// The file of the working directory that holds the codes the last import
// changed. It goes with the teachers' table, which every import writes:
// copied before an import and put back by a restore together with it.
inline constexpr const char* kArchivoCambios = "TRASVELO_CODIGOS.TXT";

// What the last import left in that file.
struct UltimaImportacion {
  std::chrono::system_clock::time_point hora;  // when it began to replace tables
  std::map<std::string, std::set<std::string>> codigos;
};

// Writes the file for an import that begins to replace the tables at `hora`
// (written whole or not at all; FileError when it cannot be).
void GuardarCambios(const std::filesystem::path& trabajo, const CambiosCodigos& cambios,
                    std::chrono::system_clock::time_point hora);
// The file's contents; nothing when there is none or it is not one of ours.
std::optional<UltimaImportacion> LeerCambios(const std::filesystem::path& trabajo);

// The export's warning, or nothing: when the solved timetable (the open
// table `soluc`, read from its first record; its filter must be off) was
// written before the last import of `trabajo` began, and uses codes that
// import changed (PROF, ASIG, CODGRUPO, AULA). The text (UTF-8) names them.
std::optional<std::string> AvisoHorarioAnterior(const std::filesystem::path& trabajo,
                                                platform::Table& soluc);

}  // namespace trasvelo::core
