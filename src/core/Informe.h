#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The run report: what a run did not carry over, or changed on the way.
// Each notice names where it arose (a group of the exchange document or a
// table), the record (its position and key) and the reason. Texts are UTF-8;
// data of documents and tables is converted before it enters a notice.
namespace trasvelo::core {

// The most characters of one value that a notice quotes.
inline constexpr size_t kCitaMaxima = 200;

// A value (UTF-8) as a notice quotes it: between single quotes, control
// characters shown escaped (\x00), and at most kCitaMaxima characters; a
// longer value is cut, ends in "…" and is followed by its length:
// 'AAAA…' (104857600 caracteres).
std::string Citar(std::string_view valor);

// The kind of a notice, said of one record and of several: the notices of
// one origin and one kind make one group of the report, summed up as
// "146 entradas de SOLUC con DIA 0: no se exportan".
struct TipoAviso {
  std::string singular;  // "entrada de SOLUC con DIA 0: no se exporta"
  std::string plural;    // "entradas de SOLUC con DIA 0: no se exportan"

  bool operator==(const TipoAviso&) const = default;
};

struct Aviso {
  std::string origen;  // group or table, e.g. "MATERIAS" or "SOLUC"
  int registro = 0;    // 1-based position in the group or table; 0 when none
  std::string clave;   // the record's key, when it has one
  std::string motivo;  // what happened to it
  TipoAviso tipo;      // its kind; empty: a notice of its origin

  bool operator==(const Aviso&) const = default;
};

// The notices of one origin and one kind, in the order they arose.
struct GrupoAvisos {
  std::string origen;
  TipoAviso tipo;
  std::vector<size_t> avisos;  // positions in Informe::Avisos()

  // The count and the kind: "146 entradas de SOLUC con DIA 0: no se exportan".
  std::string Resumen() const;
};

class Informe {
 public:
  // A key longer than kCitaMaxima characters is kept cut, with its length.
  // `tipo` says of what kind; without it, a notice of its origin.
  void Anotar(std::string origen, int registro, std::string clave, std::string motivo,
              TipoAviso tipo = {});
  // True the first time `marca` is given since the report was last emptied:
  // for what is noted once though met several times.
  bool PrimeraVez(const std::string& marca);

  const std::vector<Aviso>& Avisos() const { return avisos_; }
  bool Vacio() const { return avisos_.empty(); }
  void Vaciar() {
    avisos_.clear();
    marcas_.clear();
  }

  // One notice per line, each line ended by a line feed: "MATERIAS,
  // registro 3, clave 'M1': reason". Line breaks and tabs inside a value are
  // written as blanks, so a notice never spans two lines, and the other
  // control characters are shown escaped (\x1B), so a notice printed on a
  // terminal cannot drive it.
  std::string Texto() const;
  // The notices as CSV (RFC 4180): a header row "origen,registro,clave,motivo",
  // then one row per notice; lines end in CR LF, and a value holding a comma,
  // a quote or a line break is quoted, its quotes doubled. A registro of 0 is
  // left empty. Control characters other than line breaks and tabs are
  // shown escaped, as in the text. A value that a spreadsheet would run as a
  // formula (one that begins with =, +, -, @, a tab or a carriage return) is
  // quoted with an apostrophe in front, so that it is shown as text.
  std::string Csv() const;

  // One notice as a line of Texto(), without the line feed.
  static std::string Linea(const Aviso& aviso);

  // The groups, in the order of their first notice.
  std::vector<GrupoAvisos> Grupos() const;
  // One summary line per group, each ended by a line feed.
  std::string Resumen() const;
  // Each group's summary followed by its notices, indented: the report as
  // the user reads or copies it.
  std::string TextoAgrupado() const;

 private:
  std::vector<Aviso> avisos_;
  std::unordered_set<std::string> marcas_;
};

}  // namespace trasvelo::core
