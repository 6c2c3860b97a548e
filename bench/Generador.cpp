/*
 * Generates the benchmarks' big school in two parts: a school-system XML document scaled by a
 * factor, and a SOLUC timetable built from the tables an import of that document leaves behind.
 * `DocumentoGrande` writes each data group through `Grupo`, which calls a per-copy callback with
 * its own fixed-seed generator, so the same factor always yields the same bytes. Copies differ
 * only in key offsets and name suffixes. `EscribirSolucGrande` reads the imported slot, teacher,
 * room, task and subject tables and writes a fixed number of entries per teacher with a fixed-seed
 * generator. `DirectorioTemporal` makes uniquely named temporary folders and removes them all when
 * the program exits.
 */
#include "bench/Generador.h"

#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/Catalogo.h"
#include "platform/Table.h"
#include "tools/CamposSoluc.h"

namespace trasvelo::bench {

namespace {

namespace catalogo = core::catalogo;
using platform::FieldType;
using platform::OpenMode;
using platform::Table;

struct Curso {
  int clave;
  const char* nombre;
  const char* corto;  // unit names start with it
};

// Course keys that the level table knows.
const Curso kCursos[] = {
    {30101, "1º Educación Secundaria Obligatoria", "1º ESO"},
    {30102, "2º Educación Secundaria Obligatoria", "2º ESO"},
    {30103, "3º Educación Secundaria Obligatoria", "3º ESO"},
    {30104, "4º Educación Secundaria Obligatoria", "4º ESO"},
    {40101, "1º Bachillerato (Ciencias y Tecnología)", "1º BACH CT"},
    {40102, "2º Bachillerato (Ciencias y Tecnología)", "2º BACH CT"},
    {40201, "1º Bachillerato (Humanidades y Ciencias Sociales)", "1º BACH HCS"},
    {40202, "2º Bachillerato (Humanidades y Ciencias Sociales)", "2º BACH HCS"},
    {60101, "1º C.F.G.M. Gestión Administrativa", "1º CFGM GA"},
    {60102, "2º C.F.G.M. Gestión Administrativa", "2º CFGM GA"},
    {50101, "1º F.P. Básica Informática y Comunicaciones", "1º FPB IC"},
    {50102, "2º F.P. Básica Informática y Comunicaciones", "2º FPB IC"},
};
// Must match the number of `kCursos` entries, because `ClaveCurso` and the course loops index
// `kCursos` with values below it.
constexpr int kCursosPorCopia = 12;
constexpr int kUnidadesPorCurso = 5;
constexpr int kMaterias = 220;
constexpr int kActividades = 20;
constexpr int kProfesores = 150;
constexpr int kDependencias = 60;
constexpr int kTramosPorMarco = 12;

// Subject names; a course draws its subjects from this list, so the same
// name appears in several courses, as in real exports.
const char* const kNombresMaterias[] = {
    "Matemáticas",
    "Lengua Castellana y Literatura",
    "Primera Lengua Extranjera: Inglés",
    "Segunda Lengua Extranjera: Francés",
    "Geografía e Historia",
    "Biología y Geología",
    "Física y Química",
    "Educación Física",
    "Música",
    "Educación Plástica, Visual y Audiovisual",
    "Tecnología y Digitalización",
    "Religión Católica",
    "Atención Educativa",
    "Filosofía",
    "Historia de España",
    "Latín",
    "Griego",
    "Economía",
    "Dibujo Técnico",
    "Química",
    "Física",
    "Biología",
    "Psicología",
    "Cultura Clásica",
    "Oratoria y Debate",
    "Computación y Robótica",
    "Refuerzo de Matemáticas",
    "Refuerzo de Lengua",
    "Técnica contable",
    "Empresa y administración",
    "Tratamiento informático de la información",
    "Comunicación y sociedad",
    "Ciencias aplicadas",
    "Tutoría",
    "Proyecto interdisciplinar de investigación sobre sostenibilidad, medio ambiente y "
    "desarrollo del entorno rural",
};

const char* const kNombresActividades[] = {
    "Guardia",
    "Guardia de recreo",
    "Tutoría lectiva",
    "Atención a familias",
    "Reunión de departamento",
    "Reunión de equipo educativo",
    "Jefatura de departamento",
    "Coordinación TIC",
    "Coordinación de la biblioteca escolar",
    "Atención al alumnado con materias pendientes de cursos anteriores",
};

const char* const kApellidos[] = {
    "García",    "López",     "Martínez", "Sánchez",   "Pérez",   "Gómez",    "Martín",  "Jiménez",
    "Ruiz",      "Hernández", "Díaz",     "Moreno",    "Muñoz",   "Álvarez",  "Romero",  "Alonso",
    "Gutiérrez", "Navarro",   "Torres",   "Domínguez", "Vázquez", "Ramos",    "Gil",     "Ramírez",
    "Serrano",   "Blanco",    "Molina",   "Morales",   "Suárez",  "Ortega",   "Delgado", "Castro",
    "Ortiz",     "Rubio",     "Marín",    "Sanz",      "Núñez",   "Iglesias", "Medina",  "Garrido",
};

const char* const kNombres[] = {
    "Ana",     "Antonio",   "María José", "Juan",    "Lucía",    "Pedro",  "Pilar",  "Carmen",
    "Javier",  "Isabel",    "Francisco",  "Elena",   "Raquel",   "Sergio", "Rosa",   "David",
    "Beatriz", "Alberto",   "Nuria",      "Manuel",  "Cristina", "Óscar",  "Silvia", "Jorge",
    "Marta",   "Alejandro", "Patricia",   "Ignacio", "Laura",    "Rubén",  "Sonia",  "Álvaro",
    "Eva",     "Daniel",    "Teresa",     "Luis",    "Mercedes", "Pablo",  "Irene",  "Miguel Ángel",
};

// Wraps any draw into the list. On the 40 surnames, n = 45 picks index 5.
template <typename T, size_t N>
const T& De(const T (&lista)[N], uint32_t n) {
  return lista[n % N];
}

// Only '<' and '&' are replaced, which is what element text needs. Values are only ever written as
// element content.
void Escapar(std::string& xml, const std::string& texto) {
  for (char c : texto) {
    if (c == '<') {
      xml += "&lt;";
    } else if (c == '&') {
      xml += "&amp;";
    } else {
      xml += c;
    }
  }
}

// Writes groups and records the way the school system does: one record per
// line, its values indented beneath it.
class Escritor {
 public:
  // Keeps a reference to the caller's string, so it must not outlive the document being built.
  explicit Escritor(std::string& xml) : xml_(xml) {}
  // Each pair becomes one `dato` element, in the order given.
  void Registro(std::initializer_list<std::pair<const char*, std::string>> valores) {
    xml_ += "      <grupo_datos>\n";
    for (const auto& [nombre, valor] : valores) {
      xml_ += "        <dato nombre_dato=\"";
      xml_ += nombre;
      xml_ += "\">";
      Escapar(xml_, valor);
      xml_ += "</dato>\n";
    }
    xml_ += "      </grupo_datos>\n";
  }

 private:
  std::string& xml_;
};

// What differs per copy: a suffix for names (none in copy 0).
std::string Sufijo(int copia) {
  // Copy 3 gives " 3", which makes names from different copies distinct.
  std::string sufijo;
  if (copia != 0) {
    sufijo = ' ';
    sufijo += std::to_string(copia);
  }
  return sufijo;
}

// The outer group tag is written once. Each copy then appends its records inside it, so a factor
// of 100 gives one group holding 100 copies' records.
void Grupo(std::string& xml, const char* seq, int factor,
           const std::function<void(Escritor&, int, std::mt19937&)>& copia) {
  xml += "    <grupo_datos seq=\"";
  xml += seq;
  xml += "\">\n";
  Escritor escritor(xml);
  // The seed depends on the copy and on the first two characters of `seq`, and every group here
  // starts with a different pair. Reordering the draws inside a callback changes the document.
  for (int c = 0; c < factor; ++c) {
    // Each group of each copy draws from its own fixed seed.
    std::mt19937 azar(static_cast<uint32_t>(20260702u + 7919u * static_cast<uint32_t>(c) +
                                            static_cast<uint32_t>(seq[0]) * 131u +
                                            static_cast<uint32_t>(seq[1])));
    copia(escritor, c, azar);
  }
  xml += "    </grupo_datos>\n";
}

// Copy 2 of the first course gives 30101 + 200000 = 230101.
int ClaveCurso(int curso, int copia) {
  return kCursos[curso].clave + copia * 100000;
}

}  // namespace

std::string DocumentoGrande(int factor) {
  // The upper bound keeps every key at a fixed width. At copy 999, employee 149 is 1000000 +
  // 999000 + 149 = 1999149, still seven digits.
  if (factor < 1 || factor > 999) {
    throw std::invalid_argument(
        "factor out of range 1..999 (the keys must stay within their fields)");
  }
  std::string xml;
  // Reserves roughly 200 kB for each copy, so the string seldom grows while being built.
  xml.reserve(static_cast<size_t>(factor) * 200000);
  xml +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SERVICIO modulo=\"HORARIOS\" tipo=\"O\" autor=\"Secretaría del centro\" "
      "fecha=\"02/07/2026\">\n"
      "  <BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\">"
      "<dato nombre_dato=\"C_ANNO\">2026</dato></grupo_datos>\n";

  Grupo(xml, "CURSOS_DEL_CENTRO", factor, [](Escritor& e, int c, std::mt19937&) {
    for (int i = 0; i < kCursosPorCopia; ++i) {
      e.Registro({{"X_OFERTAMATRIG", std::to_string(ClaveCurso(i, c))},
                  {"D_OFERTAMATRIG", kCursos[i].nombre + Sufijo(c)}});
    }
  });
  Grupo(xml, "UNIDADES", factor, [](Escritor& e, int c, std::mt19937&) {
    for (int i = 0; i < kCursosPorCopia; ++i) {
      for (int u = 0; u < kUnidadesPorCurso; ++u) {
        const std::string letra(1, static_cast<char>('A' + u));
        const std::string marca = c == 0 ? std::string() : " c" + std::to_string(c);
        // For course 1, copy 2, unit C the key is 7000000 + 2000 + 5 + 2 = 7002007 and the name is
        // "2º ESO c2 C".
        e.Registro({{"X_UNIDAD", std::to_string(7000000 + c * 1000 + i * kUnidadesPorCurso + u)},
                    {"T_NOMBRE", std::string(kCursos[i].corto) + marca + " " + letra},
                    {"X_OFERTAMATRIG", std::to_string(ClaveCurso(i, c))}});
      }
    }
  });
  Grupo(xml, "MATERIAS", factor, [](Escritor& e, int c, std::mt19937& azar) {
    int clave = 0;
    for (int i = 0; i < kCursosPorCopia; ++i) {
      // 220 subjects: 19 in each of the first four courses, 18 in the rest.
      const int cuantas = kMaterias / kCursosPorCopia + (i < kMaterias % kCursosPorCopia ? 1 : 0);
      // Each course starts at a random point in the name list and takes consecutive names,
      // wrapping at the end. Courses therefore share names.
      const uint32_t desde = azar();
      for (int j = 0; j < cuantas; ++j) {
        // `clave` runs across all courses of one copy, giving keys 100000 + c·1000 + 0 to 219.
        e.Registro(
            {{"X_OFERTAMATRIG", std::to_string(ClaveCurso(i, c))},
             {"X_MATERIAOMG", std::to_string(100000 + c * 1000 + clave++)},
             {"D_MATERIAC", De(kNombresMaterias, desde + static_cast<uint32_t>(j)) + Sufijo(c)},
             {"L_OPTATIVA", azar() % 4 == 0 ? "S" : "N"}});
      }
    }
  });
  Grupo(xml, "ACTIVIDADES", factor, [](Escritor& e, int c, std::mt19937& azar) {
    for (int k = 0; k < kActividades; ++k) {
      // Within a braced list the draws are made left to right, so the order of fields fixes the
      // output. About one activity in three is marked as a teaching one.
      e.Registro({{"L_LECTIVA", azar() % 3 == 0 ? "S" : "N"},
                  {"X_ACTIVIDAD", std::to_string(c * 100 + k + 1)},
                  {"D_ACTIVIDAD", std::string(De(kNombresActividades, static_cast<uint32_t>(k))) +
                                      (k >= 10 ? " (2)" : "") + Sufijo(c)}});
    }
  });
  Grupo(xml, "EMPLEADOS", factor, [](Escritor& e, int c, std::mt19937& azar) {
    for (int p = 0; p < kProfesores; ++p) {
      // Five draws per teacher, made in field order. Keys run from 1000000 + c·1000, so copy 1
      // starts at 1001000.
      e.Registro({{"X_EMPLEADO", std::to_string(1000000 + c * 1000 + p)},
                  {"F_TOMAPOS", "01/09/" + std::to_string(2005 + azar() % 20)},
                  {"X_PUESTO", std::to_string(590001 + azar() % 20)},
                  {"APELLIDO1", De(kApellidos, azar())},
                  {"APELLIDO2", De(kApellidos, azar())},
                  {"NOMBRE", De(kNombres, azar())}});
    }
  });
  Grupo(xml, "DEPENDENCIAS", factor, [](Escritor& e, int c, std::mt19937&) {
    for (int d = 0; d < kDependencias; ++d) {
      // Copy 0 gets rooms 101 to 160 and copy 1 gets 1101 to 1160.
      const std::string clave = std::to_string(c * 1000 + 101 + d);
      e.Registro({{"X_DEPENDENCIA", clave}, {"D_DEPENDENCIA", "Aula " + clave}});
    }
  });
  Grupo(xml, "JORNADAS_ESCOLARES", factor, [](Escritor& e, int c, std::mt19937&) {
    // Copy 0's shifts are JM and JT, copy 1's are JM1 and JT1. Slots refer to them by the same
    // suffix.
    const std::string n = c == 0 ? std::string() : std::to_string(c);
    e.Registro({{"X_JORNADA", "JM" + n},
                {"D_JORNADA", "Jornada de mañana" + Sufijo(c)},
                {"F_INICIO", "15/09/2026"},
                {"F_FIN", "23/06/2027"}});
    e.Registro({{"X_JORNADA", "JT" + n},
                {"D_JORNADA", "Jornada de tarde" + Sufijo(c)},
                {"F_INICIO", "15/09/2026"},
                {"F_FIN", "23/06/2027"}});
  });
  Grupo(xml, "TRAMOS_HORARIOS", factor, [](Escritor& e, int c, std::mt19937&) {
    const std::string n = c == 0 ? std::string() : std::to_string(c);
    // Morning slots of 45 minutes from 8:00, afternoon ones of 40 from 15:00.
    for (int marco = 0; marco < 2; ++marco) {
      const int inicio = marco == 0 ? 480 : 900;
      const int duracion = marco == 0 ? 45 : 40;
      for (int s = 0; s < kTramosPorMarco; ++s) {
        const int desde = inicio + s * duracion;
        // Copy 0's slots are 1001 to 1012 (morning) and 2001 to 2012 (afternoon), and copy 1's are
        // 3001 onwards. Morning slot 3 runs from minute 570 to 615.
        e.Registro({{"X_TRAMO", std::to_string((2 * c + marco + 1) * 1000 + s + 1)},
                    {"T_HORCEN", std::to_string(s + 1) + "ª hora"},
                    {"N_INICIO", std::to_string(desde)},
                    {"N_FIN", std::to_string(desde + duracion)},
                    {"X_JORNADA", (marco == 0 ? "JM" : "JT") + n}});
      }
    }
  });
  xml += "  </BLOQUE_DATOS>\n</SERVICIO>\n";
  return xml;
}

// Returns the number of rows written. Each teacher gets 26 or 28 rows, so 150 teachers give 4000.
long EscribirSolucGrande(const fs::path& trabajo) {
  struct Hueco {
    int dia, hora;
    std::string marco;
  };
  // Only weekdays 1 to 5 are kept. Entries pick among the first 120 of these.
  std::vector<Hueco> huecos;  // both frames, days 1 to 5
  {
    Table t(trabajo, std::string(catalogo::kDiasHoras.nombre));
    t.Open(OpenMode::Shared);
    for (t.First(); !t.Eof(); t.Next()) {
      const int dia = std::stoi(t.AsString("DIA"));
      if (dia <= 5) {
        huecos.push_back({dia, std::stoi(t.AsString("HORA")), t.AsString("MARCO")});
      }
    }
  }
  // With `soluc` set, a row counts only when that field reads "T".
  auto leer = [&](const catalogo::Tabla& tabla, const char* campo, const char* soloSi = nullptr) {
    std::vector<std::string> valores;
    Table t(trabajo, tabla.Archivo());
    t.Open(OpenMode::Shared);
    for (t.First(); !t.Eof(); t.Next()) {
      if (soloSi == nullptr || t.AsString(soloSi) == "T") {
        valores.push_back(t.AsString(campo));
      }
    }
    return valores;
  };
  const std::vector<std::string> profesores = leer(catalogo::kProft, "ABREV");
  const std::vector<std::string> aulas = leer(catalogo::kAulat, "ABREV");
  const std::vector<std::string> tareas = leer(catalogo::kAsignomt, "COD", "ESTAREA");
  const std::vector<std::string> materias = leer(catalogo::kAsigt, "CASIG");
  // Read from the same table in the same order as `materias`, so `grupos[a]` is the group of
  // `materias[a]`.
  const std::vector<std::string> grupos = leer(catalogo::kAsigt, "CGRUP");
  // At least 120 slots are needed because entries index `huecos` modulo 120.
  if (huecos.size() < 120 || profesores.empty() || aulas.empty() || tareas.empty() ||
      materias.empty()) {
    throw std::runtime_error("the working tables of " + trabajo.string() +
                             " do not hold a big school's import");
  }

  const std::string archivoSoluc = std::string(catalogo::kSoluc) + ".DBF";
  platform::CreateTable(trabajo, archivoSoluc, trasvelo::tools::CamposSoluc());
  Table soluc(trabajo, archivoSoluc);
  soluc.Open(OpenMode::Shared);
  // A fixed seed makes SOLUC the same on every run over the same tables.
  std::mt19937 azar(4000u);
  long escritas = 0;
  const size_t n = profesores.size();
  for (size_t t = 0; t < n; ++t) {
    // 26 entries each, 28 for every third teacher: 4 000 for 150.
    const int entradas = 26 + (t % 3 == 0 ? 2 : 0);
    // Each teacher teaches near the assignments and rooms of the own copy.
    const size_t baseAsig = t * materias.size() / n;
    const size_t baseAula = t * aulas.size() / n;
    for (int k = 0; k < entradas; ++k) {
      // 7 and 120 are coprime: k * 7 mod 120 gives distinct slots.
      const Hueco& h = huecos[(static_cast<size_t>(k) * 7 + t) % 120];
      // The first entry of teachers 0, 10, 20 and so on goes in with day and hour 0.
      const bool diaCero = k == 0 && t % 10 == 0;
      soluc.Append();
      soluc.SetString("PROF", profesores[t]);
      soluc.SetInteger("DIA", diaCero ? 0 : h.dia);
      soluc.SetInteger("HORA", diaCero ? 0 : h.hora);
      soluc.SetString("MARCO", h.marco);
      // Entries k = 8, 17 and 26 are tasks, which gives three per teacher whether it has 26 or 28
      // entries.
      if (k % 9 == 8) {
        const std::string& tarea = tareas[(t + static_cast<size_t>(k)) % tareas.size()];
        soluc.SetString("ASIG", tarea);
        // Every third teacher's task rows leave TAREA empty, and the rest repeat the code.
        soluc.SetString("TAREA", t % 3 == 0 ? std::string() : tarea);
      } else {
        // The subject is drawn from the 64 rows starting at the teacher's base, wrapping at the
        // end of the list.
        const size_t a = (baseAsig + azar() % 64) % materias.size();
        soluc.SetString("ASIG", materias[a]);
        soluc.SetString("CODGRUPO", grupos[a]);
        // About one taught entry in seven is given no room.
        if (azar() % 7 != 0) {
          soluc.SetString("AULA", aulas[(baseAula + azar() % 8) % aulas.size()]);
        }
      }
      soluc.Post();
      ++escritas;
    }
  }
  // The table is closed before returning, so callers read a finished SOLUC.
  soluc.Close();
  return escritas;
}

fs::path DirectorioTemporal(const std::string& prefijo) {
  // The folders of a run go when the benchmark ends: at 100 times a big
  // school they hold gigabytes.
  struct Limpieza {
    std::vector<fs::path> carpetas;
    ~Limpieza() {
      for (const fs::path& carpeta : carpetas) {
        std::error_code ec;
        // Uses the `error_code` form, so a folder that cannot be removed does not throw from a
        // destructor at exit.
        fs::remove_all(carpeta, ec);
      }
    }
  };
  // A static built on the first call, whose destructor removes every folder made during the run.
  static Limpieza limpieza;
  std::string patron = (fs::temp_directory_path() / prefijo).string() + "-XXXXXX";
  // `mkdtemp` replaces the trailing XXXXXX in place, giving each call its own new directory.
  if (mkdtemp(patron.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed under " + fs::temp_directory_path().string());
  }
  limpieza.carpetas.emplace_back(patron);
  return patron;
}

}  // namespace trasvelo::bench
