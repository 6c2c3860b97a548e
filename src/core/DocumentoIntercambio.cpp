/*
 * Reads the records of one group of the exchange document through a path built from its seq name,
 * and gives each record's values by position. All records from one RegistrosDeGrupo call share one
 * Lectura that holds the group name and the optional report, and each record knows its 1-based
 * position. Valor notes text that loses characters in that report, once per value. Convertir adds
 * the value's place to a conversion error through ErrorEnValor.
 */
#include "core/DocumentoIntercambio.h"

#include "core/Clipper.h"
#include "core/Informe.h"
#include "platform/Text1252.h"

namespace trasvelo::core {

// datos_ is built from nodo_, so nodo_ must stay declared before datos_ in the class.
Registro::Registro(platform::XmlNode nodo) : nodo_(nodo), datos_(nodo_.SelectNodes("dato")) {}

std::string Registro::Valor(size_t k) const {
  platform::XmlNode dato = datos_.Item(k);
  if (!dato) {
    return {};
  }
  // Text counts the characters it could not keep; a notice is written only when that count is
  // nonzero and a report is attached.
  size_t perdidos = 0;
  std::string texto = dato.Text(perdidos);
  if (perdidos > 0 && lectura_ && lectura_->informe) {
    AnotarPerdida(k, dato, texto);
  }
  return texto;
}

namespace {

// Value k of a record as the report names it: "valor 3 (DES_MATERIA)".
std::string NombreValor(size_t k, const platform::XmlNode& dato) {
  std::string nombre = "valor " + std::to_string(k);
  const std::string nombreDato = dato ? dato.Attribute("nombre_dato") : std::string();
  if (!nombreDato.empty()) {
    nombre += " (" + platform::Cp1252ToUtf8(nombreDato) + ")";
  }
  return nombre;
}

}  // namespace

void Registro::AnotarPerdida(size_t k, const platform::XmlNode& dato,
                             const std::string& leido) const {
  Informe& informe = *lectura_->informe;
  // The mark joins group, position and value index, e.g. "MATERIAS\n3\n2", so reading the same
  // value again never notes it twice.
  if (!informe.PrimeraVez(lectura_->grupo + '\n' + std::to_string(posicion_) + '\n' +
                          std::to_string(k))) {
    return;
  }
  // The record's key is its value 0, trimmed.
  const std::string clave = AllTrim(datos_.Item(0).Text());
  informe.Anotar(lectura_->grupo, posicion_, platform::Cp1252ToUtf8(clave),
                 NombreValor(k, dato) + " " + Citar(dato.TextUtf8()) +
                     " tiene caracteres que las tablas no pueden guardar: se lee " +
                     Citar(platform::Cp1252ToUtf8(leido)));
}

platform::ConversionError Registro::ErrorEnValor(const platform::ConversionError& e,
                                                 size_t k) const {
  std::string mensaje = e.what();
  platform::ErrorPlace lugar = e.place();
  // The place always names the record and the value; the group is added only when the record has a
  // Lectura.
  lugar.record = posicion_;
  lugar.field = NombreValor(k, datos_.Item(k));
  if (lectura_) {
    mensaje += ", en el grupo " + lectura_->grupo + " del documento";
    lugar.table = lectura_->grupo;
  }
  mensaje += ", registro " + std::to_string(posicion_) + ", " + lugar.field;
  return platform::ConversionError(mensaje, lugar);
}

std::string RutaGrupo(std::string_view seq) {
  // An XPath literal cannot escape its quote: take the quote the name lacks.
  const char comilla = seq.find('"') == std::string_view::npos ? '"' : '\'';
  if (seq.find(comilla) != std::string_view::npos) {
    throw platform::XmlError("El nombre de grupo " + std::string(seq) +
                             " no puede usarse en una ruta XML");
  }
  std::string ruta = "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=";
  ruta += comilla;
  ruta += seq;
  ruta += comilla;
  ruta += "]/grupo_datos";
  return ruta;
}

std::vector<Registro> RegistrosDeGrupo(const platform::XmlDocument& documento, std::string_view seq,
                                       Informe* informe) {
  const platform::XmlNodeList nodos = documento.SelectNodes(RutaGrupo(seq));
  auto lectura = std::make_shared<const Registro::Lectura>(
      Registro::Lectura{platform::Cp1252ToUtf8(seq), informe});
  std::vector<Registro> registros;
  registros.reserve(nodos.Length());
  for (size_t i = 0; i < nodos.Length(); ++i) {
    Registro& registro = registros.emplace_back(nodos.Item(i));
    // Every record points to the same Lectura, so the group name is converted once.
    registro.lectura_ = lectura;
    registro.posicion_ = static_cast<int>(i) + 1;
  }
  return registros;
}

}  // namespace trasvelo::core
