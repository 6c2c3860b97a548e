// The export: the timetable that the host program solved (SOLUC), with the
// working tables of the import, back into an exchange document.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/Mensajes.h"
#include "core/Recorrido.h"
#include "core/exportacion/Exportacion.h"
#include "core/exportacion/TablasExportacion.h"
#include "core/importacion/CambiosCodigos.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

using platform::Table;
using platform::XmlDocument;
using platform::XmlNode;
using platform::XmlStreamWriter;

bool EnBlanco(const std::string& texto) {
  return AllTrim(texto).empty();
}

// The system's short date and long time.
std::string FechaServicio() {
  return platform::Utf8To1252(platform::UserDateTimeNow());
}

// Opens a group; its records and values follow, then EndElement.
void AbrirGrupo(XmlStreamWriter& xml, const std::string& seq) {
  xml.StartElement("grupo_datos");
  xml.Attribute("seq", seq);
}

void Dato(XmlStreamWriter& xml, const char* nombre, const std::string& valor) {
  xml.StartElement("dato");
  xml.Attribute("nombre_dato", nombre);
  xml.Text(valor);
  xml.EndElement();
}

// Minutes of a time text: one "0" in front of a text shorter than five
// characters, then hours from the first two characters and minutes from the
// last two. "08:30" and "8:30" give 510, an empty text 0.
int MinutosDeTexto(std::string texto) {
  if (texto.size() < 5)
    texto = "0" + texto;
  return platform::StrToInt(Left(texto, 2)) * 60 + platform::StrToInt(Right(texto, 2));
}

using Par = std::pair<std::string, std::string>;

// A field that the export reads in every record of one table: found by its
// name at the first read, by its position from then on. As with a read by
// name, a field the table lacks is an error only once a record needs it.
class Campo {
 public:
  explicit Campo(std::string_view nombre) : nombre_(nombre) {}

  std::string_view nombre() const { return nombre_; }
  std::string Texto(const Table& tabla) { return tabla.AsStringAt(Posicion(tabla)); }
  int32_t Entero(const Table& tabla) { return tabla.AsIntegerAt(Posicion(tabla)); }

 private:
  size_t Posicion(const Table& tabla) {
    if (posicion_ == kSinBuscar)
      posicion_ = tabla.FieldIndex(nombre_);
    return posicion_;
  }

  static constexpr size_t kSinBuscar = SIZE_MAX;
  std::string_view nombre_;
  size_t posicion_ = kSinBuscar;
};

// A text field of the current record as the document can hold it. XML 1.0
// holds no control character but tab, line feed and carriage return, and a
// NUL would end the text where it stands: those are left out of the value
// written, and the report says which record and field lost them.
std::string TextoParaXml(const Table& tabla, Campo& campo, Informe& informe) {
  std::string valor = campo.Texto(tabla);
  const auto noCabe = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
  };
  if (std::none_of(valor.begin(), valor.end(), noCabe))
    return valor;
  std::string escrito = valor;
  std::erase_if(escrito, noCabe);
  std::string nombre = tabla.Name();
  if (nombre.size() > 4 && platform::EqualsIgnoreCase1252(nombre.substr(nombre.size() - 4), ".DBF"))
    nombre.resize(nombre.size() - 4);
  informe.Anotar(nombre, static_cast<int>(tabla.RecordNumber()), std::string(),
                 std::string(campo.nombre()) + " " + Citar(platform::Cp1252ToUtf8(valor)) +
                     " lleva caracteres de control, que un documento XML no admite: se escribe " +
                     Citar(platform::Cp1252ToUtf8(escrito)),
                 {"valor de " + nombre + " con caracteres de control: se escribe sin ellos",
                  "valores de " + nombre + " con caracteres de control: se escriben sin ellos"});
  return escrito;
}

struct Tramo {
  std::string dia, codigo, desde, hasta;
  long registro = 0;  // in DIASHORAST
};

struct HashPar {
  size_t operator()(const Par& p) const {
    const size_t a = std::hash<std::string>()(p.first);
    return a ^ (std::hash<std::string>()(p.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};
template <typename Valor>
using PorPar = std::unordered_map<Par, Valor, HashPar>;

// The lookups of one export. Each walks its table once and keeps the first
// record of every key, so a lookup gives the record that a scan from the
// first record would find.
struct Busquedas {
  PorPar<Par> asignacion;                                // (CASIG, CGRUP) -> (CLAVE, CLAVECURSO)
  std::unordered_map<std::string, std::string> tareaDe;  // COD -> CODTAREA
  PorPar<Tramo> tramo;                                   // (DIHO, MARCO) -> slot
  std::unordered_map<std::string, Par> unidad;           // ABREV -> (CLAVE, CLAVECURSO)
  PorPar<std::string> materia;                           // (COD, OFERTAMATRI) -> MATERIA

  // The values that the document takes are read as it can hold them; a
  // record that another record's key hides is not read at all.
  Busquedas(TablasExportacion& t, Informe& informe) {
    Table& asig = t.De(catalogo::kAsigt);
    Campo casig("CASIG"), cgrup("CGRUP"), clave("CLAVE"), claveCurso("CLAVECURSO");
    for (asig.First(); !asig.Eof(); asig.Next()) {
      if (auto [a, nueva] = asignacion.try_emplace(Par{casig.Texto(asig), cgrup.Texto(asig)});
          nueva) {
        a->second =
            Par{TextoParaXml(asig, clave, informe), TextoParaXml(asig, claveCurso, informe)};
      }
    }
    Table& nom = t.De(catalogo::kAsignomt);
    Campo cod("COD"), codTarea("CODTAREA");
    for (nom.First(); !nom.Eof(); nom.Next()) {
      if (auto [a, nueva] = tareaDe.try_emplace(cod.Texto(nom)); nueva)
        a->second = TextoParaXml(nom, codTarea, informe);
    }
    Table& dh = t.De(catalogo::kDiasHoras);
    Campo diho("DIHO"), marco("MARCO"), dia("DIA"), codDiho("CODDIHO"), desde("HORADESDE"),
        hasta("HORAHASTA");
    for (dh.First(); !dh.Eof(); dh.Next()) {
      if (auto [a, nueva] = tramo.try_emplace(Par{diho.Texto(dh), marco.Texto(dh)}); nueva) {
        a->second = Tramo{TextoParaXml(dh, dia, informe), TextoParaXml(dh, codDiho, informe),
                          desde.Texto(dh), hasta.Texto(dh), dh.RecordNumber()};
      }
    }
    Table& gr = t.De(catalogo::kGrupost);
    Campo abrev("ABREV"), claveUnidad("CLAVE"), claveCursoUnidad("CLAVECURSO");
    for (gr.First(); !gr.Eof(); gr.Next()) {
      if (auto [a, nueva] = unidad.try_emplace(abrev.Texto(gr)); nueva) {
        a->second = Par{TextoParaXml(gr, claveUnidad, informe),
                        TextoParaXml(gr, claveCursoUnidad, informe)};
      }
    }
    Table& n2 = t.De(catalogo::kAsignomt2);
    Campo codMateria("COD"), oferta("OFERTAMATRI"), materiaDe("MATERIA");
    for (n2.First(); !n2.Eof(); n2.Next()) {
      if (auto [a, nueva] = materia.try_emplace(Par{codMateria.Texto(n2), oferta.Texto(n2)});
          nueva) {
        a->second = TextoParaXml(n2, materiaDe, informe);
      }
    }
  }
};

// SOLUC, the solved timetable, and the fields the export reads in each of
// its entries.
struct Soluc {
  Table& tabla;
  Campo prof{"PROF"}, dia{"DIA"}, hora{"HORA"}, marco{"MARCO"}, asig{"ASIG"}, codGrupo{"CODGRUPO"},
      tarea{"TAREA"}, aula{"AULA"};

  // The slot key of the current entry: its day's number and its slot's
  // number, each in plain decimal, as DIASHORAST's DIHO holds them. A day
  // stored as text reads as its number, so ' 3' and '03' find the slot of
  // day 3 as 3 does.
  std::string ClaveTramo() {
    return std::to_string(dia.Entero(tabla)) + std::to_string(hora.Entero(tabla));
  }
};

std::string Utf8(std::string_view texto) {
  return platform::Cp1252ToUtf8(texto);
}

// Notes one entry of SOLUC in the run report.
// `singular` and `plural` say of what kind: "con DIA 0: no se exporta".
void AnotarEntrada(Informe& informe, Soluc& soluc, const std::string& motivo,
                   const std::string& singular, const std::string& plural) {
  const Table& t = soluc.tabla;
  informe.Anotar(std::string(catalogo::kSoluc), static_cast<int>(t.RecordNumber()),
                 Utf8(soluc.prof.Texto(t)),
                 "DIA " + Utf8(AllTrim(soluc.dia.Texto(t))) + ", HORA " +
                     Utf8(AllTrim(soluc.hora.Texto(t))) + ": " + motivo,
                 {"entrada de SOLUC " + singular, "entradas de SOLUC " + plural});
}

// The eleven values of one activity.
void EscribirActividad(XmlStreamWriter& xml, Soluc& soluc, const Busquedas& b, const Par& periodo,
                       Informe& informe) {
  const Table& t = soluc.tabla;
  const std::string asig = soluc.asig.Texto(t);
  const std::string grupo = soluc.codGrupo.Texto(t);
  const std::string tarea = TextoParaXml(t, soluc.tarea, informe);
  const std::string aula = TextoParaXml(t, soluc.aula, informe);

  std::string materia, curso;
  if (auto a = b.asignacion.find({asig, grupo}); a != b.asignacion.end()) {
    materia = a->second.first;
    curso = a->second.second;
  }
  std::string claveActividad = tarea;
  if (EnBlanco(tarea)) {
    if (auto t = b.tareaDe.find(asig); t != b.tareaDe.end())
      claveActividad = t->second;
  }
  Tramo tramo;
  const std::string clave = soluc.ClaveTramo();
  const std::string marco = Left(soluc.marco.Texto(t), 1);
  if (auto t = b.tramo.find({clave, marco}); t != b.tramo.end()) {
    tramo = t->second;
  } else {
    AnotarEntrada(informe, soluc,
                  "ningún tramo de DIASHORAST tiene DIHO '" + Utf8(clave) + "' y MARCO '" +
                      Utf8(marco) + "': N_DIASEMANA y X_TRAMO quedan vacíos, N_HORINI y N_HORFIN 0",
                  "sin tramo en DIASHORAST: N_DIASEMANA y X_TRAMO quedan vacíos",
                  "sin tramo en DIASHORAST: N_DIASEMANA y X_TRAMO quedan vacíos");
  }
  const std::string sala = EnBlanco(aula) ? std::string() : aula;
  std::string unidad;
  if (auto u = b.unidad.find(grupo); u != b.unidad.end()) {
    unidad = u->second.first;
    if (EnBlanco(curso))
      curso = u->second.second;
  }
  if (EnBlanco(materia)) {
    if (auto m = b.materia.find({asig, curso}); m != b.materia.end())
      materia = m->second;
  }
  // An activity (a task) has no subject nor, often, a group; a lesson
  // without them reaches the other side incomplete.
  const bool esActividad = !EnBlanco(claveActividad);
  if (EnBlanco(materia) && !esActividad) {
    AnotarEntrada(informe, soluc,
                  "sin asignación de materia: ni ASIGT (ASIG '" + Utf8(asig) + "', CODGRUPO '" +
                      Utf8(grupo) + "') ni ASIGNOMT2 dan su materia; X_MATERIAOMG queda vacío",
                  "sin materia en ASIGT ni ASIGNOMT2: X_MATERIAOMG queda vacío",
                  "sin materia en ASIGT ni ASIGNOMT2: X_MATERIAOMG queda vacío");
  }
  if (unidad.empty() && (!EnBlanco(grupo) || !esActividad)) {
    AnotarEntrada(informe, soluc,
                  EnBlanco(grupo) ? std::string("sin unidad: la entrada no tiene CODGRUPO; "
                                                "X_UNIDAD queda vacío")
                                  : "sin unidad: el grupo '" + Utf8(grupo) +
                                        "' no está en GRUPOST; X_UNIDAD queda vacío",
                  "sin unidad en GRUPOST: X_UNIDAD queda vacío",
                  "sin unidad en GRUPOST: X_UNIDAD queda vacío");
  }
  // A time that is no number stops the export, saying where it was found.
  const auto minutos = [&](const std::string& texto, const char* campo) {
    try {
      return MinutosDeTexto(texto);
    } catch (const platform::ConversionError& e) {
      throw platform::ConversionError(
          std::string(e.what()) + ", en la tabla DIASHORAST, registro " +
              std::to_string(tramo.registro) + ", campo " + campo +
              " (el tramo de la entrada del registro " + std::to_string(t.RecordNumber()) +
              " de SOLUC)",
          platform::ErrorPlace{
              {}, std::string(catalogo::kDiasHoras.nombre), tramo.registro, campo});
    }
  };
  const int inicio = minutos(tramo.desde, "HORADESDE");
  const int fin = minutos(tramo.hasta, "HORAHASTA");
  if (EnBlanco(claveActividad))
    claveActividad = "1";

  Dato(xml, "N_DIASEMANA", tramo.dia);
  Dato(xml, "X_TRAMO", tramo.codigo);
  Dato(xml, "X_DEPENDENCIA", sala);
  Dato(xml, "X_UNIDAD", unidad);
  Dato(xml, "X_OFERTAMATRIG", curso);
  Dato(xml, "X_MATERIAOMG", materia);
  Dato(xml, "F_INICIO", periodo.first);
  Dato(xml, "F_FIN", periodo.second);
  Dato(xml, "N_HORINI", std::to_string(inicio));
  Dato(xml, "N_HORFIN", std::to_string(fin));
  Dato(xml, "X_ACTIVIDAD", claveActividad);
}

std::string FiltroProfesor(const std::string& abrev) {
  std::string texto = "PROF= '";
  for (char c : abrev) {
    texto += c;
    if (c == '\'')
      texto += '\'';
  }
  return texto + "'";
}

// SOLUC's entries of each teacher, as record numbers in record order: the
// records that the filter PROF= 'abbreviation' passes. The filter compares
// a character field as its text without trailing blanks, which is what the
// texts read back hold, so one walk of SOLUC groups them all and the export
// stays linear in its entries. A PROF field of another kind (or none) goes
// through the filter itself, teacher by teacher.
class EntradasPorProfesor {
 public:
  explicit EntradasPorProfesor(Soluc& soluc) : soluc_(soluc.tabla) {
    for (const auto& campo : soluc_.Fields()) {
      if (platform::EqualsIgnoreCase1252(campo.name, "PROF"))
        agrupadas_ = campo.type == 'C';
    }
    if (!agrupadas_)
      return;
    soluc_.SetFiltered(false);
    for (soluc_.First(); !soluc_.Eof(); soluc_.Next())
      grupos_[soluc.prof.Texto(soluc_)].push_back(soluc_.RecordNumber());
  }

  std::vector<long> De(const std::string& abrev) {
    std::vector<long> registros;
    if (agrupadas_) {
      if (auto g = grupos_.find(abrev); g != grupos_.end())
        registros = g->second;
      return registros;
    }
    soluc_.SetFiltered(false);
    soluc_.SetFilter(FiltroProfesor(abrev));
    soluc_.SetFiltered(true);
    for (soluc_.First(); !soluc_.Eof(); soluc_.Next())
      registros.push_back(soluc_.RecordNumber());
    soluc_.SetFiltered(false);
    return registros;
  }

 private:
  Table& soluc_;
  bool agrupadas_ = false;
  std::unordered_map<std::string, std::vector<long>> grupos_;
};

// Entries of an abbreviation that PROFT does not hold are no teacher's: the
// filter of every teacher passes them over. The filter compares as Locate
// does, which the texts read back (without trailing blanks) match exactly.
void AnotarEntradasSinProfesor(TablasExportacion& t, Soluc& soluc, Informe& informe) {
  std::unordered_set<std::string> abreviaturas;
  Table& proft = t.De(catalogo::kProft);
  Campo abrev("ABREV");
  for (proft.First(); !proft.Eof(); proft.Next())
    abreviaturas.insert(abrev.Texto(proft));
  Table& s = soluc.tabla;
  s.SetFiltered(false);
  for (s.First(); !s.Eof(); s.Next()) {
    if (!abreviaturas.contains(soluc.prof.Texto(s)))
      AnotarEntrada(informe, soluc, "el profesor no está en PROFT: la entrada no se exporta",
                    "de un profesor que no está en PROFT: no se exporta",
                    "de profesores que no están en PROFT: no se exportan");
  }
}

ResumenExportacion EscribirHorarios(TablasExportacion& t, Informe& informe, XmlStreamWriter& xml,
                                    const Par& periodo) {
  const Busquedas busquedas(t, informe);
  ResumenExportacion resumen;
  Soluc soluc{t.Soluc()};
  AnotarEntradasSinProfesor(t, soluc, informe);

  AbrirGrupo(xml, "HORARIOS_REGULARES");
  Table& proft = t.De(catalogo::kProft);
  xml.Attribute("registros", static_cast<int64_t>(proft.RecordCount()));

  EntradasPorProfesor entradasDe(soluc);
  Campo empleadoDe("X_EMPLEADO"), tomaPosesionDe("F_TOMAPOS"), abrevDe("ABREV");
  int n = 1;
  for (proft.First(); !proft.Eof(); proft.Next()) {
    const std::string empleado = TextoParaXml(proft, empleadoDe, informe);
    const std::string tomaPosesion = TextoParaXml(proft, tomaPosesionDe, informe);
    const std::string abrev = abrevDe.Texto(proft);
    AbrirGrupo(xml, "HORARIO_REGULAR_PROFESOR_" + std::to_string(n++));

    const std::vector<long> registros = entradasDe.De(abrev);
    int64_t entradas = 0;
    for (long r : registros) {
      soluc.tabla.Go(r);
      if (soluc.dia.Entero(soluc.tabla) != 0)
        ++entradas;
    }
    xml.Attribute("registros", entradas);
    if (entradas == 0) {
      informe.Anotar(std::string(catalogo::kProft.nombre), n - 1, Utf8(abrev),
                     "el profesor no tiene entradas en SOLUC (con DIA distinto de 0): se exporta "
                     "sin actividades",
                     {"profesor de PROFT sin entradas en SOLUC: se exporta sin actividades",
                      "profesores de PROFT sin entradas en SOLUC: se exportan sin actividades"});
    }
    Dato(xml, "X_EMPLEADO", empleado);
    Dato(xml, "F_TOMAPOS", tomaPosesion);

    int m = 1;
    for (long r : registros) {
      soluc.tabla.Go(r);
      if (soluc.dia.Entero(soluc.tabla) == 0) {
        AnotarEntrada(informe, soluc, "DIA 0: la entrada no se exporta", "con DIA 0: no se exporta",
                      "con DIA 0: no se exportan");
        continue;  // neither counted nor written
      }
      AbrirGrupo(xml, "ACTIVIDAD_" + std::to_string(m++));
      EscribirActividad(xml, soluc, busquedas, periodo, informe);
      xml.EndElement();
      ++resumen.actividades;
    }
    xml.EndElement();
    ++resumen.profesores;
  }
  xml.EndElement();
  soluc.tabla.SetFiltered(false);
  return resumen;
}

// The export; its document is saved when `guardar`.
std::optional<ResumenExportacion> ExportarDocumento(EstadoPrograma& estado, InterfazUsuario& ui,
                                                    bool guardar) {
  estado.informe.Vaciar();
  if (!ElegirDocumento(estado, ui, mensajes::kEtiquetaExportacion)) {
    return std::nullopt;
  }
  bool faltaPeriodos = false;
  ResumenExportacion resumen;
  std::optional<std::string> horarioAnterior;
  const bool completado = EjecutarPasos(estado, ui, [&] {
    TablasExportacion t(estado.directorios.trabajo);

    estado.DocumentoXML = std::make_unique<XmlDocument>();
    XmlDocument& doc = *estado.DocumentoXML;
    doc.Load(estado.ArchivoXML);
    // Without an academic year the document is refused before anything is
    // written.
    XmlNode bloqueViejo = doc.SelectSingleNode("/SERVICIO/BLOQUE_DATOS");
    XmlNode primero = bloqueViejo ? bloqueViejo.FirstChild() : XmlNode();
    if (!primero) {
      throw platform::Error("El archivo " + estado.ArchivoXML.string() +
                                " no indica el año académico (falta /SERVICIO/BLOQUE_DATOS o su "
                                "primer dato) y no se ha escrito nada." +
                                (doc.DocumentElement() ? "" : " Causa: " + doc.LoadReason() + "."),
                            platform::ErrorPlace{estado.ArchivoXML.string(), {}, -1, {}});
    }
    const std::string anno = Left(primero.Text(), 4);

    const auto& dir = estado.directorios.trabajo;
    if (!platform::FindIgnoreCase(dir, catalogo::kPeriodos.Archivo())) {
      faltaPeriodos = true;
      return;
    }
    Par periodo;
    {
      Table periodos(dir, catalogo::kPeriodos.Archivo());
      periodos.Open(platform::OpenMode::Shared);
      periodos.First();
      if (!periodos.Eof()) {
        Campo inicio("FECINI"), fin("FECFIN");
        periodo = {TextoParaXml(periodos, inicio, estado.informe),
                   TextoParaXml(periodos, fin, estado.informe)};
      }
      periodos.Close();
    }

    // The new document goes out as it is made, after the declaration and
    // the top-level nodes of the loaded one, which stays as it was loaded.
    // The file replaces an older output only once it is whole.
    std::optional<XmlStreamWriter> escritor;
    if (guardar) {
      escritor.emplace(doc, DocumentoDeSalida(estado));
    } else {
      escritor.emplace(doc);
    }
    XmlStreamWriter& xml = *escritor;
    xml.StartElement("SERVICIO");
    xml.Attribute("modulo", "HORARIOS");
    xml.Attribute("tipo", "I");
    xml.Attribute("autor", "HORARIOS");
    xml.Attribute("fecha", FechaServicio());
    xml.StartElement("BLOQUE_DATOS");

    AbrirGrupo(xml, "ANNO_ACADEMICO");
    Dato(xml, "C_ANNO", anno);
    xml.EndElement();

    resumen = EscribirHorarios(t, estado.informe, xml, periodo);
    horarioAnterior = AvisoHorarioAnterior(dir, t.Soluc());
    xml.EndElement();  // BLOQUE_DATOS
    xml.EndElement();  // SERVICIO

    t.Cerrar();
    xml.Commit();
  });
  if (faltaPeriodos) {
    ui.MostrarAdvertencia(mensajes::kFaltaPeriodos);
    return std::nullopt;
  }
  if (!completado) {
    return std::nullopt;
  }
  if (horarioAnterior) {
    ui.MostrarAdvertencia(*horarioAnterior);
  }
  return resumen;
}

}  // namespace

// Where the export writes its document: beside the chosen one.
std::filesystem::path DocumentoDeSalida(const EstadoPrograma& estado) {
  return estado.ArchivoXML.parent_path() /
         ("ResultadoVelmos" + estado.ArchivoXML.filename().string());
}

void Exportar(EstadoPrograma& estado, InterfazUsuario& ui) {
  if (ExportarDocumento(estado, ui, /*guardar=*/true)) {
    Completar(estado, ui, DocumentoDeSalida(estado));
  }
}

std::optional<ResumenExportacion> ProbarExportacion(EstadoPrograma& estado, InterfazUsuario& ui) {
  return ExportarDocumento(estado, ui, /*guardar=*/false);
}

}  // namespace trasvelo::core
