#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

// The assignments step: ASIGT, one row for every subject of the document and
// every group of the subject's course, each with the same weekly load.
namespace trasvelo::core {

namespace {

// Every assignment gets the same weekly load, in minutes; the hours are the
// load rounded up to whole hours, one "1" in SESIONES per hour.
constexpr int kCargaSemanalMinutos = 240;
constexpr int kHorasSemanales = (kCargaSemanalMinutos + 59) / 60;

struct Grupo {
  std::string abrev;
  std::string nivel;
  std::string curso;
  std::string grupo;
};

// Names match with the letters a to z raised and blanks trimmed; the
// document's name is first cut to the width of ASIGNOMT.NOMBRE.
std::string ClaveNombre(const std::string& nombre) {
  return AllTrim(platform::UpperAscii(Left(nombre, 80)));
}

// What the step looks up, each table read once in table order: the code of
// the first subject of each name, and the groups of each course key, as
// walks from the first record would find them.
struct Busquedas {
  std::unordered_map<std::string, std::string> codPorNombre;
  std::unordered_map<std::string, std::vector<Grupo>> gruposPorCurso;
};

Busquedas Leer(platform::Table& asignomt, platform::Table& grupost) {
  Busquedas b;
  const size_t nombre = asignomt.FieldIndex("NOMBRE"), cod = asignomt.FieldIndex("COD");
  for (asignomt.First(); !asignomt.Eof(); asignomt.Next())
    b.codPorNombre.try_emplace(ClaveNombre(asignomt.AsStringAt(nombre)), asignomt.AsStringAt(cod));
  const size_t claveCurso = grupost.FieldIndex("CLAVECURSO"), abrev = grupost.FieldIndex("ABREV"),
               nivel = grupost.FieldIndex("NIVEL"), curso = grupost.FieldIndex("CURSO"),
               grupo = grupost.FieldIndex("GRUPO");
  for (grupost.First(); !grupost.Eof(); grupost.Next()) {
    b.gruposPorCurso[grupost.AsStringAt(claveCurso)].push_back(
        Grupo{grupost.AsStringAt(abrev), grupost.AsStringAt(nivel), grupost.AsStringAt(curso),
              grupost.AsStringAt(grupo)});
  }
  return b;
}

// The subject of code `codigo` (document key `claveMateria`, course
// `claveCurso`) assigned to one group of its course.
void EscribirAsignacion(EscritorTabla& asigt, Origen origen, const std::string& codigo,
                        const Grupo& grupo, const std::string& claveCurso) {
  using catalogo::kAsigt;
  static constexpr auto kCasig = catalogo::Resolver(kAsigt, "CASIG");
  static constexpr auto kCgrup = catalogo::Resolver(kAsigt, "CGRUP");
  static constexpr auto kCaula = catalogo::Resolver(kAsigt, "CAULA");
  static constexpr auto kTurno = catalogo::Resolver(kAsigt, "TURNO");
  static constexpr auto kNivel = catalogo::Resolver(kAsigt, "NIVEL");
  static constexpr auto kCurso = catalogo::Resolver(kAsigt, "CURSO");
  static constexpr auto kGrupo = catalogo::Resolver(kAsigt, "GRUPO");
  static constexpr auto kHoras = catalogo::Resolver(kAsigt, "HORAS");
  static constexpr auto kSesiones = catalogo::Resolver(kAsigt, "SESIONES");
  static constexpr auto kClave = catalogo::Resolver(kAsigt, "CLAVE");
  static constexpr auto kClaveCurso = catalogo::Resolver(kAsigt, "CLAVECURSO");
  static constexpr auto kCtarea = catalogo::Resolver(kAsigt, "CTAREA");
  static const std::string sesiones(kHorasSemanales, '1');

  const std::string claveMateria = origen.clave;
  asigt.Nueva(std::move(origen));
  asigt.Texto(kCasig, codigo);
  asigt.Texto(kCgrup, grupo.abrev);
  asigt.Texto(kCaula, "");
  asigt.Texto(kTurno, "");
  asigt.Texto(kNivel, grupo.nivel);
  asigt.Texto(kCurso, grupo.curso);
  asigt.Texto(kGrupo, grupo.grupo);
  asigt.Numero(kHoras, kHorasSemanales);
  asigt.Texto(kSesiones, sesiones);
  asigt.Texto(kClave, claveMateria);
  asigt.Texto(kClaveCurso, claveCurso);
  asigt.Texto(kCtarea, "1");
  asigt.Guardar();
}

}  // namespace

void TransformarAsignaciones(EstadoPrograma& estado) {
  const auto& dir = estado.directorios.trabajo;
  platform::DropTable(dir, catalogo::kAsigt.nombre);
  platform::CreateTable(dir, catalogo::kAsigt.Archivo(), catalogo::kAsigt.Definicion());
  Informe& informe = estado.informe;
  EscritorTabla asigt(catalogo::kAsigt, dir, informe);

  platform::Table asignomt(dir, std::string(catalogo::kAsignomt.nombre));  // closed last
  platform::Table grupost(dir, std::string(catalogo::kGrupost.nombre));
  grupost.Open(platform::OpenMode::Exclusive);
  asignomt.Open(platform::OpenMode::Exclusive);
  const Busquedas b = Leer(asignomt, grupost);

  int posicion = 0;
  // Records skipped here were skipped, and noted, by the subjects step.
  for (const Registro& registro : pasos::Registros(estado, "MATERIAS")) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      continue;
    }
    const std::string claveCurso = AllTrim(registro.Valor(0));
    const std::string claveMateria = AllTrim(registro.Valor(1));
    const std::string nombre = AllTrim(registro.Valor(2));
    if (nombre.empty()) {
      continue;  // the subjects step gave it no code
    }
    const auto materia = b.codPorNombre.find(ClaveNombre(nombre));
    if (materia == b.codPorNombre.end() || materia->second.empty()) {
      informe.Anotar("MATERIAS", posicion, pasos::Utf8(claveMateria),
                     "no se asigna a ningún grupo: el nombre '" + pasos::Utf8(nombre) +
                         "' no da ninguna materia con código en ASIGNOMT",
                     {"materia de MATERIAS sin código en ASIGNOMT: no se asigna a ningún grupo",
                      "materias de MATERIAS sin código en ASIGNOMT: no se asignan a ningún "
                      "grupo"});
      continue;
    }
    const auto grupos = b.gruposPorCurso.find(claveCurso);
    if (grupos == b.gruposPorCurso.end()) {
      informe.Anotar("MATERIAS", posicion, pasos::Utf8(claveMateria),
                     "no se asigna a ningún grupo: ningún grupo de GRUPOST es del curso '" +
                         pasos::Utf8(claveCurso) + "'",
                     {"materia de MATERIAS de un curso sin grupos en GRUPOST: no se asigna",
                      "materias de MATERIAS de cursos sin grupos en GRUPOST: no se asignan"});
      continue;
    }
    // A cut key is noted once, for the subject's first group.
    for (const Grupo& grupo : grupos->second)
      EscribirAsignacion(asigt, {"MATERIAS", posicion, claveMateria}, materia->second, grupo,
                         claveCurso);
  }

  asigt.Cerrar();
  grupost.Close();
  asignomt.Close();
}

}  // namespace trasvelo::core
