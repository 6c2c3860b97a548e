#include <string>
#include <unordered_map>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/ListaCodigos.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"

// The rooms step: AULAT, one room per record. The room code is the key, or
// the start of the name when the key is blank, made unique as a whole; the
// table keeps its last four characters.
namespace trasvelo::core {

void TransformarDependencias(EstadoPrograma& estado) {
  using catalogo::kAulat;
  static constexpr auto kAbrev = catalogo::Resolver(kAulat, "ABREV");
  static constexpr auto kNombre = catalogo::Resolver(kAulat, "NOMBRE");
  static constexpr auto kDepCentro = catalogo::Resolver(kAulat, "DEPCENTRO");

  const auto& dir = estado.directorios.trabajo;
  platform::DropTable(dir, kAulat.nombre);
  // Room codes are not shortened: only their last four characters are kept,
  // and those may repeat (the host's tables rely on that form).
  ListaCodigos listaAulas(Comparacion::SinMayusculas, /*acortar=*/false);
  platform::CreateTable(dir, kAulat.Archivo(), kAulat.Definicion());

  const auto registros = pasos::Registros(estado, "DEPENDENCIAS");
  Informe& informe = estado.informe;
  EscritorTabla aulat(kAulat, dir, informe);
  int posicion = 0;
  // The record that first gave each ABREV (only the last four characters of
  // a room code are kept, so distinct codes can meet there).
  std::unordered_map<std::string, int> abrevDada;
  for (const Registro& registro : registros) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "DEPENDENCIAS", posicion, registro);
      continue;
    }
    const std::string clave = AllTrim(registro.Valor(0));
    const std::string nombre = AllTrim(registro.Valor(1));
    const std::string base = clave.empty() ? Left(nombre, 6) : clave;
    const std::string codigo = listaAulas.Asignar(base);
    if (listaAulas.Numerado()) {
      pasos::AnotarNumerado(informe, "DEPENDENCIAS", posicion, clave, "el código de aula", base,
                            codigo);
    }
    const std::string abrev = Right(codigo, 4);
    aulat.Nueva({"DEPENDENCIAS", posicion, clave});
    aulat.Texto(kAbrev, abrev);
    aulat.Texto(kNombre, nombre);
    aulat.Texto(kDepCentro, clave);
    aulat.Guardar();

    if (auto [anterior, nueva] = abrevDada.try_emplace(abrev, posicion); !nueva) {
      informe.Anotar("DEPENDENCIAS", posicion, pasos::Utf8(clave),
                     "el código de aula '" + pasos::Utf8(codigo) + "' deja en ABREV '" +
                         pasos::Utf8(abrev) + "', la misma que el aula del registro " +
                         std::to_string(anterior->second),
                     {"aula de DEPENDENCIAS cuya ABREV ya es la de otra aula",
                      "aulas de DEPENDENCIAS cuya ABREV ya es la de otra aula"});
    }
  }
  aulat.Cerrar();
}

}  // namespace trasvelo::core
