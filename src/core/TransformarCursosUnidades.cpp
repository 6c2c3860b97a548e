/*
 * Rebuilds CURSOST and GRUPOST in the working directory from the document's CURSOS_DEL_CENTRO and
 * UNIDADES records. The course pass looks up each course number in the program's level table for
 * its level and study, writes a CURSOST row, and stores what that row reads back under its key.
 * The unit pass then takes each unit's course data from that map, so the courses must be written
 * first. Group codes come from the unit name and are made unique, ignoring case, by a
 * ListaCodigos. Skipped records, missing levels or courses, renumbered codes and cut values are
 * noted in the run's report.
 */
#include <string>
#include <unordered_map>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/ListaCodigos.h"
#include "core/PasosComunes.h"
#include "core/PasosImportacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

// The courses and groups step: CURSOST, each course with its level and study
// from the level table; GRUPOST, each teaching unit with a group code of at
// most ten characters and the level, course and study of its course.
namespace trasvelo::core {

namespace {

// What a unit copies from its course; it stays default-constructed, all blank, when the unit's
// course key is unknown.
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
  // Example: "1 BACH CIENC A" collects ten non-blank characters, "1BACHCIENC", before reaching the
  // final 'A'. The last one is then replaced, giving "1BACHCIENA". An empty name yields an empty
  // code, and back() is never reached for it.
  if (codigo.size() == 10) {
    codigo.back() = nombre.back();
  }
  return codigo;
}

}  // namespace

void TransformarCursosUnidades(EstadoPrograma& estado) {
  const auto& dir = estado.directorios.trabajo;
  // Both tables are dropped and recreated so a rerun starts from empty tables; the group code list
  // is new for each run.
  platform::DropTable(dir, catalogo::kGrupost.nombre);
  platform::DropTable(dir, catalogo::kCursost.nombre);
  ListaCodigos listaGrupos(Comparacion::SinMayusculas, /*acortar=*/true);
  platform::CreateTable(dir, catalogo::kCursost.Archivo(), catalogo::kCursost.Definicion());
  platform::CreateTable(dir, catalogo::kGrupost.Archivo(), catalogo::kGrupost.Definicion());

  const auto cursos = pasos::Registros(estado, "CURSOS_DEL_CENTRO");
  platform::Table cursost(dir, catalogo::kCursost.Archivo());
  cursost.Open(platform::OpenMode::Shared);
  platform::Table& niveles = estado.tablas.wwTableNIVELEX;
  Informe& informe = estado.informe;

  // The first course of each key as CURSOST reads it back: what a walk of
  // CURSOST from its first record finds for a unit's course key.
  std::unordered_map<std::string, Curso> cursoPorClave;
  {
    // niveles is the shared window table, and CerrarAlSalir closes it when this block ends,
    // including when a step throws.
    pasos::CerrarAlSalir cerrarNiveles(niveles);
    niveles.Open(platform::OpenMode::Shared);
    int posicion = 0;
    for (const Registro& registro : cursos) {
      ++posicion;
      if (!pasos::SeLee(registro)) {
        pasos::AnotarOmitido(informe, "CURSOS_DEL_CENTRO", posicion, registro);
        continue;
      }
      const std::string clave = AllTrim(registro.Valor(0));
      // The lookup below uses the converted number's decimal text, so a key such as "0042" is
      // searched as "42".
      const int32_t numero = registro.Convertir(0, [&] { return platform::StrToInt(clave); });
      std::string nivel = "Niv";
      std::string estudio;
      // When the course is not found, nivel stays "Niv" and estudio stays empty. A found course
      // with an empty level is noted here and set to "Niv" just after.
      if (niveles.Locate("X_OFERTAMATRIG", {std::to_string(numero)})) {
        nivel = niveles.AsString("NIVEL_ABREV");
        estudio = niveles.AsString("ESTUDIO");
        if (nivel.empty()) {
          informe.Anotar("CURSOS_DEL_CENTRO", posicion, pasos::Utf8(clave),
                         "la tabla de niveles NIVELLARI no da nivel para el curso: NIVEL queda "
                         "'Niv'",
                         {"curso de CURSOS_DEL_CENTRO sin nivel en NIVELLARI: NIVEL queda 'Niv'",
                          "cursos de CURSOS_DEL_CENTRO sin nivel en NIVELLARI: NIVEL queda 'Niv'"});
        }
      } else {
        informe.Anotar(
            "CURSOS_DEL_CENTRO", posicion, pasos::Utf8(clave),
            "el curso no está en la tabla de niveles NIVELLARI: NIVEL queda 'Niv' y "
            "ESTUD en blanco",
            {"curso de CURSOS_DEL_CENTRO que no está en NIVELLARI: NIVEL queda 'Niv'",
             "cursos de CURSOS_DEL_CENTRO que no están en NIVELLARI: NIVEL queda 'Niv'"});
      }
      // Only the first character of field 1 is stored as CURSO.
      const std::string curso = Left(AllTrim(registro.Valor(1)), 1);
      if (nivel.empty()) {
        nivel = "Niv";
      }
      pasos::AnotarSiSeCorta(informe, cursost, "CURSOS_DEL_CENTRO", posicion, clave, "CLAVE",
                             clave);
      pasos::AnotarSiSeCorta(informe, cursost, "CURSOS_DEL_CENTRO", posicion, clave, "NIVEL",
                             nivel);
      pasos::AnotarSiSeCorta(informe, cursost, "CURSOS_DEL_CENTRO", posicion, clave, "ESTUD",
                             estudio);
      cursost.Append();
      cursost.SetString("CLAVE", clave);
      cursost.SetString("NIVEL", nivel);
      cursost.SetString("CURSO", curso);
      cursost.SetString("ESTUD", estudio);
      cursost.Post();
      // The key and values are read back from the posted row, so anything cut to the field width
      // matches what CURSOST holds; try_emplace keeps the first course of a repeated key.
      cursoPorClave.try_emplace(
          cursost.AsString("CLAVE"),
          Curso{cursost.AsString("NIVEL"), cursost.AsString("CURSO"), cursost.AsString("ESTUD")});
    }
  }

  const auto unidades = pasos::Registros(estado, "UNIDADES");
  platform::Table grupost(dir, catalogo::kGrupost.Archivo());
  grupost.Open(platform::OpenMode::Shared);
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
    // A unit whose course is unknown is still written, with level, course and study left blank.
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
    // When the base is already taken, Asignar numbers it, and the report records both the base and
    // the code given.
    const std::string codigo = listaGrupos.Asignar(base);
    if (listaGrupos.Numerado()) {
      pasos::AnotarNumerado(informe, "UNIDADES", posicion, claveUnidad, "el código de grupo", base,
                            codigo);
    }
    // With no study, level "ESO", course "1" and letter "A" give " ESO 1 A". With a study, "1 ESO
    // A" and "Secundaria" give "(1 ESO A) Secundaria".
    const std::string descripcion = curso.estudio.empty()
                                        ? " " + curso.nivel + " " + curso.curso + " " + letra
                                        : "(" + nombre + ") " + curso.estudio;
    pasos::AnotarSiSeCorta(informe, grupost, "UNIDADES", posicion, claveUnidad, "CLAVE",
                           claveUnidad);
    pasos::AnotarSiSeCorta(informe, grupost, "UNIDADES", posicion, claveUnidad, "CLAVECURSO",
                           claveCurso);
    pasos::AnotarSiSeCorta(informe, grupost, "UNIDADES", posicion, claveUnidad, "DESCRIP",
                           descripcion);

    grupost.Append();
    grupost.SetString("ABREV", codigo);
    grupost.SetString("TURNO", "");
    grupost.SetString("NIVEL", curso.nivel);
    grupost.SetString("CURSO", curso.curso);
    grupost.SetString("GRUPO", letra);
    grupost.SetString("MARCO", "0");
    grupost.SetString("CLAVE", claveUnidad);
    grupost.SetString("CLAVECURSO", claveCurso);
    grupost.SetString("DESCRIP", descripcion);
    grupost.Post();
  }
  grupost.Close();
  cursost.Close();
}

}  // namespace trasvelo::core
