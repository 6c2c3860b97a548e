#include <string>
#include <unordered_map>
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

}  // namespace

void TransformarAsignaciones(EstadoPrograma& estado) {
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

  const auto& dir = estado.directorios.trabajo;
  platform::DropTable(dir, catalogo::kAsigt.nombre);
  platform::CreateTable(dir, catalogo::kAsigt.Archivo(), catalogo::kAsigt.Definicion());
  Informe& informe = estado.informe;
  EscritorTabla asigt(catalogo::kAsigt, dir, informe);

  platform::Table asignomt(dir, std::string(catalogo::kAsignomt.nombre));  // closed last
  platform::Table grupost(dir, std::string(catalogo::kGrupost.nombre));
  grupost.Open(platform::OpenMode::Exclusive);
  asignomt.Open(platform::OpenMode::Exclusive);

  // Both tables are read once, in table order: the first subject of each
  // name, and the groups of each course key, as walks from the first record
  // would find them.
  std::unordered_map<std::string, std::string> codPorNombre;
  for (asignomt.First(); !asignomt.Eof(); asignomt.Next()) {
    codPorNombre.try_emplace(ClaveNombre(asignomt.AsString("NOMBRE")), asignomt.AsString("COD"));
  }
  std::unordered_map<std::string, std::vector<Grupo>> gruposPorCurso;
  for (grupost.First(); !grupost.Eof(); grupost.Next()) {
    gruposPorCurso[grupost.AsString("CLAVECURSO")].push_back(
        Grupo{grupost.AsString("ABREV"), grupost.AsString("NIVEL"), grupost.AsString("CURSO"),
              grupost.AsString("GRUPO")});
  }

  const std::string sesiones(kHorasSemanales, '1');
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
    const auto materia = codPorNombre.find(ClaveNombre(nombre));
    if (materia == codPorNombre.end() || materia->second.empty()) {
      informe.Anotar("MATERIAS", posicion, pasos::Utf8(claveMateria),
                     "no se asigna a ningún grupo: el nombre '" + pasos::Utf8(nombre) +
                         "' no da ninguna materia con código en ASIGNOMT",
                     {"materia de MATERIAS sin código en ASIGNOMT: no se asigna a ningún grupo",
                      "materias de MATERIAS sin código en ASIGNOMT: no se asignan a ningún "
                      "grupo"});
      continue;
    }
    const auto grupos = gruposPorCurso.find(claveCurso);
    if (grupos == gruposPorCurso.end()) {
      informe.Anotar("MATERIAS", posicion, pasos::Utf8(claveMateria),
                     "no se asigna a ningún grupo: ningún grupo de GRUPOST es del curso '" +
                         pasos::Utf8(claveCurso) + "'",
                     {"materia de MATERIAS de un curso sin grupos en GRUPOST: no se asigna",
                      "materias de MATERIAS de cursos sin grupos en GRUPOST: no se asignan"});
      continue;
    }
    for (const Grupo& grupo : grupos->second) {
      // A cut key is noted once, for the subject's first group.
      asigt.Nueva({"MATERIAS", posicion, claveMateria});
      asigt.Texto(kCasig, materia->second);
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
  }

  asigt.Cerrar();
  grupost.Close();
  asignomt.Close();
}

}  // namespace trasvelo::core
