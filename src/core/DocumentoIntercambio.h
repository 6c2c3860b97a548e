#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/XmlDom.h"

// Reading the exchange document: groups of records by their `seq`, values by
// position. SERVICIO / BLOQUE_DATOS / grupo_datos[@seq=NAME] / grupo_datos /
// dato.
namespace trasvelo::core {

class Informe;

// One record of a group: its direct `dato` children, by position.
class Registro {
 public:
  explicit Registro(platform::XmlNode nodo);
  size_t NumeroValores() const { return datos_.Length(); }
  // The text of value k (from 0) in program text; a position the record
  // lacks reads as empty text. When the record was read with a report, a
  // value whose text loses characters that program text cannot hold is
  // noted there, once however often it is read.
  std::string Valor(size_t k) const;
  const platform::XmlNode& Nodo() const { return nodo_; }

  // Runs `convertir`, a conversion of value k's text; a conversion error
  // gets in its message the place of the value: ", en el grupo MATERIAS del
  // documento, registro 3, valor 0 (X_MATERIAOMG)".
  template <typename Conversion>
  auto Convertir(size_t k, Conversion&& convertir) const {
    try {
      return convertir();
    } catch (const platform::ConversionError& e) {
      throw ErrorEnValor(e, k);
    }
  }

 private:
  friend std::vector<Registro> RegistrosDeGrupo(const platform::XmlDocument&, std::string_view,
                                                Informe*);
  struct Lectura {
    std::string grupo;
    Informe* informe = nullptr;
  };
  platform::ConversionError ErrorEnValor(const platform::ConversionError& e, size_t k) const;
  void AnotarPerdida(size_t k, const platform::XmlNode& dato, const std::string& leido) const;

  platform::XmlNode nodo_;
  platform::XmlNodeList datos_;
  std::shared_ptr<const Lectura> lectura_;
  int posicion_ = 0;  // in its group, from 1
};

// The path that selects the records of a group.
std::string RutaGrupo(std::string_view seq);

// The records of every group of that name, in document order. With a
// report, the values read from them note there what they lose (Valor).
std::vector<Registro> RegistrosDeGrupo(const platform::XmlDocument& documento, std::string_view seq,
                                       Informe* informe = nullptr);

}  // namespace trasvelo::core
