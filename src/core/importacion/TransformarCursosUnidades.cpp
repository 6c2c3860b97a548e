#include <string>
#include <unordered_map>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/ListaCodigos.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

// The courses and groups step: CURSOST, each course with its level and study
// from the level table; GRUPOST, each teaching unit with a group code of at
// most ten characters and the level, course and study of its course.
namespace trasvelo::core {

namespace {

struct Curso {
  std::string nivel;
  std::string curso;
  std::string estudio;
};

// The blank-free characters of the name, at most ten; a full ten ends with
// the name's last character, the group letter.
std::string CodigoGrupo(const std::string& nombre) {
  std::string codigo;
  for (char c : nombre) {
    if (codigo.size() == 10) {
      break;
    }
    if (c != ' ') {
      codigo += c;
    }
  }
  if (codigo.size() == 10) {
    codigo.back() = nombre.back();
  }
  return codigo;
}

using catalogo::kCursost;
using catalogo::kGrupost;

// A course's level and study as the level table NIVELLARI gives them: "Niv"
// and no study when it has no row for the course, "Niv" when its row has no
// level; either is noted.
Curso NivelDelCurso(platform::Table& niveles, Informe& informe, int posicion,
                    const Registro& registro, const std::string& clave) {
  const int32_t numero = registro.Convertir(0, [&] { return platform::StrToInt(clave); });
  Curso curso{"Niv", Left(AllTrim(registro.Valor(1)), 1), ""};
  if (!niveles.Locate("X_OFERTAMATRIG", {std::to_string(numero)})) {
    informe.Anotar("CURSOS_DEL_CENTRO", posicion, pasos::Utf8(clave),
                   "el curso no está en la tabla de niveles NIVELLARI: NIVEL queda 'Niv' y "
                   "ESTUD en blanco",
                   {"curso de CURSOS_DEL_CENTRO que no está en NIVELLARI: NIVEL queda 'Niv'",
                    "cursos de CURSOS_DEL_CENTRO que no están en NIVELLARI: NIVEL queda 'Niv'"});
    return curso;
  }
  curso.nivel = niveles.AsString("NIVEL_ABREV");
  curso.estudio = niveles.AsString("ESTUDIO");
  if (curso.nivel.empty()) {
    curso.nivel = "Niv";
    informe.Anotar("CURSOS_DEL_CENTRO", posicion, pasos::Utf8(clave),
                   "la tabla de niveles NIVELLARI no da nivel para el curso: NIVEL queda 'Niv'",
                   {"curso de CURSOS_DEL_CENTRO sin nivel en NIVELLARI: NIVEL queda 'Niv'",
                    "cursos de CURSOS_DEL_CENTRO sin nivel en NIVELLARI: NIVEL queda 'Niv'"});
  }
  return curso;
}

// CURSOST, one row per course. Returns the first course of each key as the
// table reads it back: what a walk of CURSOST from its first record finds
// for a unit's course key.
std::unordered_map<std::string, Curso> EscribirCursos(EstadoPrograma& estado) {
  static constexpr auto kNivel = catalogo::Resolver(kCursost, "NIVEL");
  static constexpr auto kCurso = catalogo::Resolver(kCursost, "CURSO");
  static constexpr auto kClave = catalogo::Resolver(kCursost, "CLAVE");
  static constexpr auto kEstud = catalogo::Resolver(kCursost, "ESTUD");

  const auto cursos = pasos::Registros(estado, "CURSOS_DEL_CENTRO");
  Informe& informe = estado.informe;
  EscritorTabla cursost(kCursost, estado.directorios.trabajo, informe);
  platform::Table niveles(estado.directorios.programa, std::string(catalogo::kArchivoNiveles));
  niveles.Open(platform::OpenMode::Shared);
  std::unordered_map<std::string, Curso> cursoPorClave;
  int posicion = 0;
  for (const Registro& registro : cursos) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "CURSOS_DEL_CENTRO", posicion, registro);
      continue;
    }
    const std::string clave = AllTrim(registro.Valor(0));
    const Curso curso = NivelDelCurso(niveles, informe, posicion, registro, clave);
    cursost.Nueva({"CURSOS_DEL_CENTRO", posicion, clave});
    cursost.Texto(kClave, clave);
    cursost.Texto(kNivel, curso.nivel);
    cursost.Texto(kCurso, curso.curso);
    cursost.Texto(kEstud, curso.estudio);
    cursost.Guardar();
    cursoPorClave.try_emplace(
        cursost.Leido(kClave),
        Curso{cursost.Leido(kNivel), cursost.Leido(kCurso), cursost.Leido(kEstud)});
  }
  cursost.Cerrar();
  return cursoPorClave;
}

// GRUPOST, one row per unit, with the level, course and study of its course.
void EscribirUnidades(EstadoPrograma& estado,
                      const std::unordered_map<std::string, Curso>& cursoPorClave) {
  static constexpr auto kAbrev = catalogo::Resolver(kGrupost, "ABREV");
  static constexpr auto kTurno = catalogo::Resolver(kGrupost, "TURNO");
  static constexpr auto kNivel = catalogo::Resolver(kGrupost, "NIVEL");
  static constexpr auto kCurso = catalogo::Resolver(kGrupost, "CURSO");
  static constexpr auto kGrupo = catalogo::Resolver(kGrupost, "GRUPO");
  static constexpr auto kMarco = catalogo::Resolver(kGrupost, "MARCO");
  static constexpr auto kClave = catalogo::Resolver(kGrupost, "CLAVE");
  static constexpr auto kClaveCurso = catalogo::Resolver(kGrupost, "CLAVECURSO");
  static constexpr auto kDescrip = catalogo::Resolver(kGrupost, "DESCRIP");

  ListaCodigos listaGrupos(Comparacion::SinMayusculas, /*acortar=*/true);
  const auto unidades = pasos::Registros(estado, "UNIDADES");
  Informe& informe = estado.informe;
  EscritorTabla grupost(kGrupost, estado.directorios.trabajo, informe);
  int posicion = 0;
  for (const Registro& registro : unidades) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "UNIDADES", posicion, registro);
      continue;
    }
    const std::string claveUnidad = AllTrim(registro.Valor(0));
    const std::string nombre = AllTrim(registro.Valor(1));
    const std::string claveCurso = AllTrim(registro.Valor(2));
    Curso curso;
    if (auto it = cursoPorClave.find(claveCurso); it != cursoPorClave.end()) {
      curso = it->second;
    } else {
      informe.Anotar("UNIDADES", posicion, pasos::Utf8(claveUnidad),
                     "el curso " + pasos::Cita(claveCurso) +
                         " de la unidad no está en CURSOS_DEL_CENTRO: NIVEL, CURSO y estudio "
                         "quedan en blanco",
                     {"unidad de UNIDADES cuyo curso no está en CURSOS_DEL_CENTRO",
                      "unidades de UNIDADES cuyo curso no está en CURSOS_DEL_CENTRO"});
    }
    const std::string letra = Right(nombre, 1);
    const std::string base = CodigoGrupo(nombre);
    const std::string codigo = listaGrupos.Asignar(base);
    if (listaGrupos.Numerado()) {
      pasos::AnotarNumerado(informe, "UNIDADES", posicion, claveUnidad, "el código de grupo", base,
                            codigo);
    }
    grupost.Nueva({"UNIDADES", posicion, claveUnidad});
    grupost.Texto(kAbrev, codigo);
    grupost.Texto(kTurno, "");
    grupost.Texto(kNivel, curso.nivel);
    grupost.Texto(kCurso, curso.curso);
    grupost.Texto(kGrupo, letra);
    grupost.Texto(kMarco, "0");
    grupost.Texto(kClave, claveUnidad);
    grupost.Texto(kClaveCurso, claveCurso);
    grupost.Texto(kDescrip, curso.estudio.empty()
                                ? " " + curso.nivel + " " + curso.curso + " " + letra
                                : "(" + nombre + ") " + curso.estudio);
    grupost.Guardar();
  }
  grupost.Cerrar();
}

}  // namespace

void TransformarCursosUnidades(EstadoPrograma& estado) {
  const auto& dir = estado.directorios.trabajo;
  platform::DropTable(dir, kGrupost.nombre);
  platform::DropTable(dir, kCursost.nombre);
  platform::CreateTable(dir, kCursost.Archivo(), kCursost.Definicion());
  platform::CreateTable(dir, kGrupost.Archivo(), kGrupost.Definicion());
  EscribirUnidades(estado, EscribirCursos(estado));
}

}  // namespace trasvelo::core
