#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Clipper.h"
#include "core/DocumentoIntercambio.h"
#include "core/EstadoPrograma.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

// Small pieces that the import steps share.
namespace trasvelo::core::pasos {

// The records of every group named `seq` in the loaded document; none when
// no document is loaded. What their values lose on reading goes into the
// run's report.
inline std::vector<Registro> Registros(EstadoPrograma& estado, std::string_view seq) {
  if (!estado.DocumentoXML) {
    return {};
  }
  return RegistrosDeGrupo(*estado.DocumentoXML, seq, &estado.informe);
}

// Every import step reads a record only when it has at least two values.
inline bool SeLee(const Registro& registro) {
  return registro.NumeroValores() >= 2;
}

// Program text (Windows-1252) as a notice of the run report wants it.
inline std::string Utf8(std::string_view texto) {
  return platform::Cp1252ToUtf8(texto);
}

// Program text quoted for a notice (Citar): at most kCitaMaxima characters,
// and the length of a longer text.
inline std::string Cita(std::string_view texto) {
  if (texto.size() <= kCitaMaxima)
    return Citar(Utf8(texto));
  std::string cita = Citar(Utf8(texto.substr(0, kCitaMaxima)));
  cita.pop_back();  // its closing quote
  return cita + "…' (" + std::to_string(texto.size()) + " caracteres)";
}

// Notes a record that is skipped for having fewer than two values; its key
// is its first value, when it has one.
inline void AnotarOmitido(Informe& informe, std::string_view grupo, int posicion,
                          const Registro& registro) {
  informe.Anotar(std::string(grupo), posicion, Utf8(AllTrim(registro.Valor(0))),
                 "se omite: el registro tiene " + std::to_string(registro.NumeroValores()) +
                     " valor(es), y hacen falta al menos dos",
                 {"registro de " + std::string(grupo) + " con menos de dos valores: se omite",
                  "registros de " + std::string(grupo) + " con menos de dos valores: se omiten"});
}

// Notes a code that had to be numbered to stay unique.
inline void AnotarNumerado(Informe& informe, std::string_view grupo, int posicion,
                           const std::string& clave, std::string_view que, const std::string& base,
                           const std::string& codigo) {
  informe.Anotar(
      std::string(grupo), posicion, Utf8(clave),
      std::string(que) + " " + Cita(base) + " ya estaba en uso: se numera como " + Cita(codigo),
      {"registro de " + std::string(grupo) + ": " + std::string(que) +
           " ya estaba en uso y se numera",
       "registros de " + std::string(grupo) + ": " + std::string(que) +
           " ya estaba en uso y se numera"});
}

}  // namespace trasvelo::core::pasos
