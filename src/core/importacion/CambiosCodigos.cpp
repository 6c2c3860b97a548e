/*
 * Finds which codes of the teacher, subject and task, room and group tables an import would
 * change. It runs the import's code steps into a scratch folder and compares the codes read there
 * with those of the working directory. Codigos holds one code table as read: each code with the
 * distinct keys it stands for, and each key with its first code. Comparar sets two of them side by
 * side, and the results are worded as a question, detail lines and report notes. GuardarCambios
 * writes the codes concerned to the list file with a time, and LeerCambios reads them back.
 * AvisoHorarioAnterior warns when SOLUC was written before that time and still uses such codes.
 */
#include "core/importacion/CambiosCodigos.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/Mensajes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

namespace fs = std::filesystem;
using platform::Table;

// One row of a code table: the code, the key it stands for, a name to show.
struct Entrada {
  std::string codigo;
  std::string clave;
  std::string nombre;
};

// A code table as its codes read: each code with what it stands for, and each
// key with its first code (what a lookup from the first record finds), both
// in table order.
class Codigos {
 public:
  // A blank code is dropped whole, its key included. A code's first row gives its name and its
  // place in OrdenCodigos, and a key already listed for the code is not listed again. A key keeps
  // the code of its first row only: with rows (A,k1) and (B,k1), CodigoDe(k1) gives A, while De(B)
  // still lists k1.
  void Anadir(Entrada e) {
    if (e.codigo.empty())
      return;  // a blank code names nothing
    auto [codigo, nuevo] = significados_.try_emplace(e.codigo);
    if (nuevo) {
      ordenCodigos_.push_back(e.codigo);
      codigo->second.nombre = e.nombre;
    }
    auto& claves = codigo->second.claves;
    if (std::find(claves.begin(), claves.end(), e.clave) == claves.end())
      claves.push_back(e.clave);
    if (codigoDe_.try_emplace(e.clave, std::move(e.codigo), std::move(e.nombre)).second)
      ordenClaves_.push_back(e.clave);
  }

  const std::vector<std::string>& OrdenCodigos() const { return ordenCodigos_; }
  const std::vector<std::string>& OrdenClaves() const { return ordenClaves_; }
  // Null when no row added this code.
  const Significado* De(const std::string& codigo) const {
    auto it = significados_.find(codigo);
    return it == significados_.end() ? nullptr : &it->second;
  }
  // The first code of a key and its name.
  const std::pair<std::string, std::string>* CodigoDe(const std::string& clave) const {
    auto it = codigoDe_.find(clave);
    return it == codigoDe_.end() ? nullptr : &it->second;
  }

 private:
  std::vector<std::string> ordenCodigos_;
  std::unordered_map<std::string, Significado> significados_;
  std::vector<std::string> ordenClaves_;
  std::unordered_map<std::string, std::pair<std::string, std::string>> codigoDe_;
};

bool Existe(const fs::path& dir, const catalogo::Tabla& tabla) {
  return platform::FindIgnoreCase(dir, tabla.Archivo()).has_value();
}

// Every record of a table in `dir`, read shared; nothing when it is absent.
void Recorrer(const fs::path& dir, const catalogo::Tabla& tabla,
              const std::function<void(const Table&)>& fila) {
  // An absent table is no error; the code table simply gets no rows from it.
  if (!Existe(dir, tabla))
    return;
  Table t(dir, std::string(tabla.nombre));
  t.Open(platform::OpenMode::Shared);
  for (t.First(); !t.Eof(); t.Next())
    fila(t);
  t.Close();
}

// The code tables, each read into its codes.
struct TablaCodigos {
  std::string nombre;
  std::vector<const catalogo::Tabla*> archivos;  // the tables it is read from
  std::function<void(const fs::path&, Codigos&)> leer;
};

const std::vector<TablaCodigos>& TablasCodigos() {
  // Built once on first use. The order of these entries is the order of the tables in
  // CambiosCodigos, and so of every summary and detail line.
  static const std::vector<TablaCodigos> tablas = {
      {std::string(catalogo::kProft.nombre),
       {&catalogo::kProft},
       [](const fs::path& dir, Codigos& c) {
         Recorrer(dir, catalogo::kProft, [&](const Table& t) {
           c.Anadir({t.AsString("ABREV"), t.AsString("X_EMPLEADO"), t.AsString("NOMBRE")});
         });
       }},
      // A subject code stands for the subject and course offering of every
      // row of ASIGNOMT2 that carries it; a task of ASIGNOMT for its own key.
      {std::string(catalogo::kAsignomt.nombre),
       {&catalogo::kAsignomt, &catalogo::kAsignomt2},
       [](const fs::path& dir, Codigos& c) {
         // ASIGNOMT2 is read before ASIGNOMT, so a code found in both takes its name from its
         // first ASIGNOMT2 row, and its task key is listed after its subject keys.
         Recorrer(dir, catalogo::kAsignomt2, [&](const Table& t) {
           c.Anadir({t.AsString("COD"), t.AsString("MATERIA") + "/" + t.AsString("OFERTAMATRI"),
                     t.AsString("NOMBRE")});
         });
         Recorrer(dir, catalogo::kAsignomt, [&](const Table& t) {
           // A row with a blank task adds nothing. A code found only in such rows, and not in
           // ASIGNOMT2, counts as absent from this table.
           std::string tarea = t.AsString("CODTAREA");
           if (!tarea.empty())
             c.Anadir({t.AsString("COD"), std::move(tarea), t.AsString("NOMBRE")});
         });
       }},
      // A room is its key; one without a key is known by its name.
      {std::string(catalogo::kAulat.nombre),
       {&catalogo::kAulat},
       [](const fs::path& dir, Codigos& c) {
         Recorrer(dir, catalogo::kAulat, [&](const Table& t) {
           // Example: ABREV 'A1' with a blank DEPCENTRO and NOMBRE 'Lab' gives the key 'Lab'.
           // Renaming such a room therefore changes what its code stands for.
           std::string nombre = t.AsString("NOMBRE");
           std::string clave = t.AsString("DEPCENTRO");
           c.Anadir({t.AsString("ABREV"), clave.empty() ? nombre : clave, nombre});
         });
       }},
      {std::string(catalogo::kGrupost.nombre),
       {&catalogo::kGrupost},
       [](const fs::path& dir, Codigos& c) {
         Recorrer(dir, catalogo::kGrupost, [&](const Table& t) {
           c.Anadir({t.AsString("ABREV"), t.AsString("CLAVE"), t.AsString("DESCRIP")});
         });
       }},
  };
  return tablas;
}

bool Disjuntas(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const std::string& x : a) {
    if (std::find(b.begin(), b.end(), x) != b.end())
      return false;
  }
  return true;
}

// Three kinds of change, each listed in the order of the old table. A code whose keys before and
// after share none changes meaning. A code missing from the new table disappears. A key whose
// first code differs is recoded. Codes found only in the new table, and keys missing from it, are
// not reported.
CambiosTabla Comparar(const std::string& tabla, const Codigos& antes, const Codigos& despues) {
  CambiosTabla cambios{tabla, {}, {}, {}};
  for (const std::string& codigo : antes.OrdenCodigos()) {
    const Significado& viejo = *antes.De(codigo);
    if (const Significado* nuevo = despues.De(codigo)) {
      // A code that keeps any one of its keys is no change. Old keys {k1,k2} against new {k2,k3}
      // give nothing; against new {k3} they give a change.
      if (Disjuntas(viejo.claves, nuevo->claves))
        cambios.cambian.push_back({codigo, viejo, *nuevo});
    } else {
      cambios.desaparecen.push_back({codigo, viejo});
    }
  }
  for (const std::string& clave : antes.OrdenClaves()) {
    // Dereferenced without a check, because every key in OrdenClaves has its entry in codigoDe_.
    const auto& [codigoAntes, nombre] = *antes.CodigoDe(clave);
    if (const auto* nuevo = despues.CodigoDe(clave); nuevo && nuevo->first != codigoAntes)
      cambios.recodificadas.push_back({clave, nombre, codigoAntes, nuevo->first});
  }
  return cambios;
}

std::string Utf8(std::string_view texto) {
  return platform::Cp1252ToUtf8(texto);
}

std::string Citado(std::string_view texto) {
  return "'" + Utf8(texto) + "'";
}

// The keys are quoted and separated by commas, then the name follows in brackets: keys a and b
// with name N give 'a', 'b' (N).
std::string TextoSignificado(const Significado& s) {
  std::string texto;
  for (const std::string& clave : s.claves)
    texto += (texto.empty() ? "" : ", ") + Citado(clave);
  if (!s.nombre.empty())
    texto += " (" + Utf8(s.nombre) + ")";
  return texto;
}

// Cuenta(1, ...) takes `uno`; 0, 2 and any other count take `varios`.
std::string Cuenta(size_t n, const char* uno, const char* varios) {
  return std::to_string(n) + " " + (n == 1 ? uno : varios);
}

// The list file: a first line that names it, one with the time the import
// began to replace tables (nanoseconds since 1970), then one line per code,
// "TABLA<tab>CODIGO", the code in program text with '\', CR and LF escaped.
constexpr std::string_view kCabecera = "Trasvelo: codigos que cambio la ultima importacion";
constexpr std::string_view kHora = "hora ";

// Reversed by Desescapar. A code holding a line break stays on one line of the list file, and a
// tab is written as it is.
std::string Escapar(std::string_view texto) {
  std::string s;
  for (char c : texto) {
    if (c == '\\')
      s += "\\\\";
    else if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else
      s += c;
  }
  return s;
}

std::string Desescapar(std::string_view texto) {
  std::string s;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\\' && i + 1 < texto.size()) {
      const char c = texto[++i];
      s += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      s += texto[i];
    }
  }
  return s;
}

// How many of the codes a warning names before it says how many more.
constexpr size_t kCodigosEnAviso = 20;

// The fields of SOLUC that hold codes, with the table that gives them.
constexpr std::pair<std::string_view, const catalogo::Tabla*> kCamposSoluc[] = {
    {"PROF", &catalogo::kProft},
    {"ASIG", &catalogo::kAsignomt},
    {"CODGRUPO", &catalogo::kGrupost},
    {"AULA", &catalogo::kAulat}};

}  // namespace

// Lists each table's codes by change kind: the code itself for a change of meaning or a
// disappearance, the old code for a recoding. Because the result is a map of sets, tables come out
// sorted by name and each code appears once.
std::map<std::string, std::set<std::string>> CambiosCodigos::CodigosAfectados() const {
  std::map<std::string, std::set<std::string>> codigos;
  for (const CambiosTabla& t : tablas) {
    auto& de = codigos[t.tabla];
    for (const auto& c : t.cambian)
      de.insert(c.codigo);
    for (const auto& c : t.desaparecen)
      de.insert(c.codigo);
    for (const auto& c : t.recodificadas)
      de.insert(c.codigoAntes);
  }
  return codigos;
}

CambiosCodigos CompararCodigos(const fs::path& antes, const fs::path& despues) {
  CambiosCodigos cambios;
  for (const TablaCodigos& tabla : TablasCodigos()) {
    // A code table none of whose files is in `antes` has nothing there that could change, so it is
    // skipped even when `despues` has it.
    if (std::none_of(tabla.archivos.begin(), tabla.archivos.end(),
                     [&](const catalogo::Tabla* archivo) { return Existe(antes, *archivo); })) {
      continue;
    }
    // A table in place that cannot be read has no codes to compare; the
    // import that follows replaces it, or stops on it with the engine's
    // message.
    Codigos viejos;
    try {
      tabla.leer(antes, viejos);
    } catch (const platform::Error& e) {
      cambios.sinComparar.emplace_back(tabla.nombre, e.what());
      continue;
    }
    Codigos nuevos;
    // Unlike the old tables, a failure here is not caught and goes to the caller.
    tabla.leer(despues, nuevos);
    CambiosTabla t = Comparar(tabla.nombre, viejos, nuevos);
    if (!t.Vacia())
      cambios.tablas.push_back(std::move(t));
  }
  return cambios;
}

CambiosCodigos CambiosDeImportacion(EstadoPrograma& estado) {
  const fs::path& trabajo = estado.directorios.trabajo;
  bool alguna = false;
  for (const TablaCodigos& tabla : TablasCodigos()) {
    for (const catalogo::Tabla* archivo : tabla.archivos)
      alguna = alguna || Existe(trabajo, *archivo);
  }
  // With none of the code tables' files in place, nothing is compared and the trial steps never
  // run.
  if (!alguna)
    return {};

  platform::TemporaryDirectory borrador("trasvelo-codigos");
  try {
    {
      // The same steps as the import, into a working directory of their own
      // and with the same document, lent for the while.
      EstadoPrograma prueba(Directorios{borrador.path(), estado.directorios.programa});
      prueba.ArchivoXML = estado.ArchivoXML;
      // The document leaves estado for the trial state until Devolver hands it back.
      prueba.DocumentoXML = std::move(estado.DocumentoXML);
      // Declared after prueba, so it is destroyed first and moves the document back while prueba
      // still holds it. This happens whether TransformarCodigos returns or throws.
      struct Devolver {
        EstadoPrograma& de;
        EstadoPrograma& a;
        ~Devolver() { a.DocumentoXML = std::move(de.DocumentoXML); }
      } devolver{prueba, estado};
      TransformarCodigos(prueba);
    }
    // Runs after the inner block has closed, so estado has its document back even if the
    // comparison throws.
    return CompararCodigos(trabajo, borrador.path());
  } catch (const platform::Error& e) {
    // What the document makes the steps fail on is said as the import says
    // it (now before any table is dropped); a failure of the scratch folder
    // itself says what it was for.
    if (e.place().file.rfind(borrador.path().string(), 0) != 0)
      throw;
    // Only errors whose file lies under the scratch folder reach this point, since that path is a
    // prefix of the file named. Every other error was rethrown unchanged above.
    throw platform::Error("No se pudo averiguar qué códigos de las tablas de trabajo de " +
                              trabajo.string() + " cambiarían con esta importación (" + e.what() +
                              "); no se ha cambiado nada.",
                          e.place());
  }
}

std::vector<std::string> ResumenCambios(const CambiosCodigos& cambios) {
  std::vector<std::string> lineas;
  for (const CambiosTabla& t : cambios.tablas) {
    std::vector<std::string> partes;
    if (!t.cambian.empty())
      partes.push_back(Cuenta(t.cambian.size(), "código cambia de significado",
                              "códigos cambian de significado"));
    if (!t.desaparecen.empty())
      partes.push_back(Cuenta(t.desaparecen.size(), "código desaparece", "códigos desaparecen"));
    if (!t.recodificadas.empty())
      partes.push_back(
          Cuenta(t.recodificadas.size(), "clave cambia de código", "claves cambian de código"));
    std::string linea = t.tabla + ": ";
    // Counts are joined with commas and " y " before the last, e.g. "PROFT: 2 códigos cambian de
    // significado y 1 código desaparece".
    for (size_t i = 0; i < partes.size(); ++i)
      linea += (i == 0 ? "" : i + 1 == partes.size() ? " y " : ", ") + partes[i];
    lineas.push_back(std::move(linea));
  }
  return lineas;
}

PreguntaCambios PreguntaCambiosCodigos(const CambiosCodigos& cambios) {
  PreguntaCambios pregunta;
  // The text is the warning, the summary lines after a blank line, and the prompt to continue
  // after another. The detail holds every line of LineasCambios, each ending in a line feed.
  pregunta.texto = std::string(mensajes::kCodigosCambian) + "\n";
  for (const std::string& linea : ResumenCambios(cambios))
    pregunta.texto += "\n" + linea;
  pregunta.texto += "\n\n";
  pregunta.texto += mensajes::kContinuarConCambios;
  for (const std::string& linea : LineasCambios(cambios))
    pregunta.detalle += linea + "\n";
  return pregunta;
}

void AnotarSinComparar(Informe& informe, const CambiosCodigos& cambios) {
  for (const auto& [tabla, motivo] : cambios.sinComparar) {
    // Record 0 and an empty code, because the note concerns the table as a whole.
    informe.Anotar(tabla, 0, "",
                   "no se han podido comparar sus códigos con los del documento: " + motivo,
                   {"tabla " + tabla + " que no se ha podido comparar con el documento",
                    "tablas " + tabla + " que no se han podido comparar con el documento"});
  }
}

std::vector<std::string> LineasCambios(const CambiosCodigos& cambios) {
  std::vector<std::string> lineas;
  for (const CambiosTabla& t : cambios.tablas) {
    for (const auto& c : t.cambian) {
      lineas.push_back(t.tabla + ", código " + Citado(c.codigo) + ": era " +
                       TextoSignificado(c.antes) + "; pasa a ser " + TextoSignificado(c.despues));
    }
    for (const auto& c : t.desaparecen) {
      lineas.push_back(t.tabla + ", código " + Citado(c.codigo) + ": era " +
                       TextoSignificado(c.antes) + "; desaparece");
    }
    for (const auto& c : t.recodificadas) {
      lineas.push_back(t.tabla + ", clave " + Citado(c.clave) +
                       (c.nombre.empty() ? "" : " (" + Utf8(c.nombre) + ")") +
                       ": su código pasa de " + Citado(c.codigoAntes) + " a " +
                       Citado(c.codigoDespues));
    }
  }
  // Tables that could not be compared come after every change line of every table.
  for (const auto& [tabla, motivo] : cambios.sinComparar)
    lineas.push_back(tabla + ": no se han podido comparar sus códigos (" + motivo + ")");
  return lineas;
}

void GuardarCambios(const fs::path& trabajo, const CambiosCodigos& cambios,
                    std::chrono::system_clock::time_point hora) {
  // Whole nanoseconds since the system clock's epoch, the unit LeerCambios reads back.
  const auto nanosegundos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(hora.time_since_epoch()).count();
  std::string texto = std::string(kCabecera) + "\r\n" + std::string(kHora) +
                      std::to_string(static_cast<int64_t>(nanosegundos)) + "\r\n";
  // CodigosAfectados is sorted, so the file lists tables by name and codes in order, and the same
  // changes always give the same lines.
  for (const auto& [tabla, codigos] : cambios.CodigosAfectados()) {
    for (const std::string& codigo : codigos)
      texto += tabla + "\t" + Escapar(codigo) + "\r\n";
  }
  platform::WriteFileAtomically(platform::ResolveIgnoreCase(trabajo, kArchivoCambios), texto);
}

// Gives nothing, rather than an error, when the list is absent, unreadable, not headed as
// GuardarCambios heads it, or holds a time that is no number.
std::optional<UltimaImportacion> LeerCambios(const fs::path& trabajo) {
  const auto archivo = platform::FindIgnoreCase(trabajo, kArchivoCambios);
  if (!archivo)
    return std::nullopt;
  std::string texto;
  try {
    texto = platform::ReadWholeFile(*archivo);
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
  std::vector<std::string_view> lineas;
  // Splits on line feeds and drops one carriage return at a line's end, so CRLF and bare LF files
  // both read. A final line ending adds no empty line.
  for (size_t inicio = 0; inicio < texto.size();) {
    size_t fin = texto.find('\n', inicio);
    if (fin == std::string::npos)
      fin = texto.size();
    std::string_view linea(texto.data() + inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r')
      linea.remove_suffix(1);
    lineas.push_back(linea);
    inicio = fin + 1;
  }
  // A file with both header lines but no code lines gives no codes, and AvisoHorarioAnterior then
  // has nothing to warn of.
  if (lineas.size() < 2 || lineas[0] != kCabecera || !lineas[1].starts_with(kHora))
    return std::nullopt;
  UltimaImportacion ultima;
  try {
    // std::stoll skips leading blanks and stops at the first non-digit, so "hora 123x" reads 123.
    // No digits at all, or a value beyond int64, throws and gives nothing.
    const int64_t ns = std::stoll(std::string(lineas[1].substr(kHora.size())));
    ultima.hora = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(ns)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (size_t i = 2; i < lineas.size(); ++i) {
    const size_t tab = lineas[i].find('\t');
    // A line without a tab is skipped. The code is everything after the first tab, unescaped.
    if (tab == std::string_view::npos)
      continue;
    ultima.codigos[std::string(lineas[i].substr(0, tab))].insert(
        Desescapar(lineas[i].substr(tab + 1)));
  }
  return ultima;
}

std::optional<std::string> AvisoHorarioAnterior(const fs::path& trabajo, Table& soluc) {
  const auto ultima = LeerCambios(trabajo);
  if (!ultima || ultima->codigos.empty())
    return std::nullopt;
  const auto escrito = platform::LastWriteTime(soluc.FilePath());
  // Only a SOLUC last written before the time in the list is checked. One whose write time cannot
  // be read gives no warning.
  if (!escrito || *escrito >= ultima->hora)
    return std::nullopt;

  // The fields of this SOLUC that hold codes the import changed.
  struct Campo {
    size_t posicion;
    std::string tabla;
    const std::set<std::string>* afectados;
  };
  // A code field that SOLUC lacks, or whose table changed no codes, is left out. Each field's
  // position is found once, its name compared ignoring case.
  std::vector<Campo> campos;
  for (const auto& [campo, tabla] : kCamposSoluc) {
    auto afectados = ultima->codigos.find(std::string(tabla->nombre));
    if (afectados == ultima->codigos.end())
      continue;
    const auto& infos = soluc.Fields();
    for (size_t i = 0; i < infos.size(); ++i) {
      if (platform::EqualsIgnoreCase1252(infos[i].name, campo)) {
        campos.push_back({i, std::string(tabla->nombre), &afectados->second});
        break;
      }
    }
  }
  std::map<std::string, std::set<std::string>> usados;  // table -> codes
  // Walks SOLUC from its first record to its end, which moves the table's current record.
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    for (const Campo& c : campos) {
      std::string codigo = soluc.AsStringAt(c.posicion);
      if (c.afectados->contains(codigo))
        usados[c.tabla].insert(std::move(codigo));
    }
  }
  if (usados.empty())
    return std::nullopt;

  std::string lista;
  size_t nombrados = 0, total = 0;
  // Codes are named table by table in kCamposSoluc order, each table's codes sorted, with at most
  // 20 named in all. With 25 codes used, 20 are named and the list ends " y 5 más". A table
  // reached after the 20th name only adds to the count, and its name is not written.
  for (const auto& [campo, tabla] : kCamposSoluc) {
    auto u = usados.find(std::string(tabla->nombre));
    if (u == usados.end())
      continue;
    total += u->second.size();
    std::string deTabla;
    for (const std::string& codigo : u->second) {
      if (nombrados == kCodigosEnAviso)
        break;
      deTabla += (deTabla.empty() ? "" : ", ") + Citado(codigo);
      ++nombrados;
    }
    if (!deTabla.empty())
      lista += (lista.empty() ? "" : "; ") + std::string(tabla->nombre) + " " + deTabla;
  }
  if (total > nombrados)
    lista += " y " + std::to_string(total - nombrados) + " más";
  return "El horario resuelto es anterior a la última importación y usa códigos que cambiaron "
         "de significado: " +
         lista +
         ". El documento da esas clases a quienes tienen ahora esos códigos: no lo cargue en "
         "Racima; resuelva de nuevo el horario y repita, o vuelva a las tablas anteriores con "
         "«Restaurar copia…» en el menú de la ventana (botón derecho del ratón) o con "
         "«trasvelo-lote restaurar».";
}

}  // namespace trasvelo::core
