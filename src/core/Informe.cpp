/*
 * Builds the run report. Notices are kept in the order they arrive, and quoted values and keys are
 * cut by character count, not by bytes. The same notices are written out as plain lines, as
 * grouped summaries or as CSV. Grupos does the grouping when asked, and both Resumen and
 * TextoAgrupado call it. PrimeraVez keeps a set of marks beside the notices, and Vaciar empties
 * both together.
 */
#include "core/Informe.h"

#include <map>
#include <string_view>
#include <utility>

#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

std::string EnUnaLinea(const std::string& texto) {
  std::string linea = texto;
  for (char& c : linea) {
    // Line breaks and tabs become blanks before escaping, so they read as spaces rather than as
    // escapes.
    if (c == '\n' || c == '\r' || c == '\t')
      c = ' ';
  }
  return platform::EscapeControls(linea);
}

std::string CampoCsv(const std::string& texto) {
  // Control characters shown escaped, as in the text; line breaks and tabs
  // are the cell's own.
  const std::string valor = platform::EscapeControls(texto, "\t\r\n");
  // A spreadsheet takes a cell that begins so for a formula.
  const bool formula =
      !valor.empty() && std::string_view("=+-@\t\r").find(valor[0]) != std::string_view::npos;
  if (!formula && valor.find_first_of(",\"\r\n") == std::string::npos)
    return valor;
  // E.g. =SUM(A1) becomes "'=SUM(A1)" and a"b becomes "a""b".
  std::string campo = formula ? "\"'" : "\"";
  for (char c : valor) {
    if (c == '"')
      campo += '"';
    campo += c;
  }
  return campo + "\"";
}

bool Continuacion(char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx; counting only the other bytes counts
  // characters.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The characters (not bytes) of UTF-8 text.
size_t Caracteres(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    n += Continuacion(c) ? 0 : 1;
  return n;
}

// The first `maximo` characters of the text and whether it had more.
std::pair<std::string_view, bool> Principio(std::string_view utf8, size_t maximo) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // n reaches maximo at the first byte of character maximo+1, so the cut falls just before it:
    // with maximo 2, "añb" gives "añ" and true.
    if (!Continuacion(utf8[i]) && n++ == maximo)
      return {utf8.substr(0, i), true};
  }
  return {utf8, false};
}

}  // namespace

std::string Citar(std::string_view valor) {
  const auto [principio, cortado] = Principio(valor, kCitaMaxima);
  std::string cita = "'" + platform::EscapeControls(principio);
  if (!cortado)
    return cita + "'";
  return cita + "…' (" + std::to_string(Caracteres(valor)) + " caracteres)";
}

void Informe::Anotar(std::string origen, int registro, std::string clave, std::string motivo,
                     TipoAviso tipo) {
  // A 250-character key is kept as its first 200 characters followed by "… (250 caracteres)".
  if (const auto [principio, cortada] = Principio(clave, kCitaMaxima); cortada) {
    clave = std::string(principio) + "… (" + std::to_string(Caracteres(clave)) + " caracteres)";
  }
  // Only an empty plural counts as no kind; origin MATERIAS then gives "aviso de MATERIAS" and
  // "avisos de MATERIAS".
  if (tipo.plural.empty()) {
    tipo = {"aviso de " + origen, "avisos de " + origen};
  }
  avisos_.push_back(
      Aviso{std::move(origen), registro, std::move(clave), std::move(motivo), std::move(tipo)});
}

std::string GrupoAvisos::Resumen() const {
  return std::to_string(avisos.size()) + " " +
         EnUnaLinea(avisos.size() == 1 ? tipo.singular : tipo.plural);
}

std::vector<GrupoAvisos> Informe::Grupos() const {
  std::vector<GrupoAvisos> grupos;
  std::map<std::pair<std::string, std::string>, size_t> indice;
  for (size_t i = 0; i < avisos_.size(); ++i) {
    const Aviso& aviso = avisos_[i];
    // Groups are keyed by origin and plural only, so kinds that differ only in the singular share
    // one group, which keeps the first notice's tipo.
    auto [it, nuevo] = indice.try_emplace({aviso.origen, aviso.tipo.plural}, grupos.size());
    if (nuevo) {
      grupos.push_back(GrupoAvisos{aviso.origen, aviso.tipo, {}});
    }
    grupos[it->second].avisos.push_back(i);
  }
  return grupos;
}

std::string Informe::Resumen() const {
  std::string texto;
  for (const GrupoAvisos& grupo : Grupos())
    texto += grupo.Resumen() + "\n";
  return texto;
}

std::string Informe::TextoAgrupado() const {
  std::string texto;
  for (const GrupoAvisos& grupo : Grupos()) {
    texto += grupo.Resumen() + "\n";
    for (size_t i : grupo.avisos)
      texto += "    " + Linea(avisos_[i]) + "\n";
  }
  return texto;
}

bool Informe::PrimeraVez(const std::string& marca) {
  // insert reports whether the mark was new.
  return marcas_.insert(marca).second;
}

std::string Informe::Linea(const Aviso& aviso) {
  std::string linea = EnUnaLinea(aviso.origen);
  // A registro of 0 and an empty key are left out of the line.
  if (aviso.registro > 0)
    linea += ", registro " + std::to_string(aviso.registro);
  if (!aviso.clave.empty())
    linea += ", clave '" + EnUnaLinea(aviso.clave) + "'";
  return linea + ": " + EnUnaLinea(aviso.motivo);
}

std::string Informe::Texto() const {
  std::string texto;
  for (const Aviso& aviso : avisos_)
    texto += Linea(aviso) + "\n";
  return texto;
}

std::string Informe::Csv() const {
  std::string csv = "origen,registro,clave,motivo\r\n";
  for (const Aviso& aviso : avisos_) {
    csv += CampoCsv(aviso.origen) + "," +
           (aviso.registro > 0 ? std::to_string(aviso.registro) : std::string()) + "," +
           CampoCsv(aviso.clave) + "," + CampoCsv(aviso.motivo) + "\r\n";
  }
  return csv;
}

}  // namespace trasvelo::core
