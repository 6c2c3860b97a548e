#include <string>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/ListaCodigos.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"

// The teachers step: PROFT, one teacher per employee, known to the
// timetabler by the initials of the three parts of the name made unique.
namespace trasvelo::core {

namespace {

// The first character of a value as read, before trimming: a leading blank
// counts, an empty value adds nothing.
std::string Inicial(const std::string& valor) {
  return valor.substr(0, 1);
}

}  // namespace

void TransformarEmpleados(EstadoPrograma& estado) {
  using catalogo::kProft;
  static constexpr auto kAbrev = catalogo::Resolver(kProft, "ABREV");
  static constexpr auto kNombre = catalogo::Resolver(kProft, "NOMBRE");
  static constexpr auto kDepart = catalogo::Resolver(kProft, "DEPART");
  static constexpr auto kEmpleado = catalogo::Resolver(kProft, "X_EMPLEADO");
  static constexpr auto kTomaPosesion = catalogo::Resolver(kProft, "F_TOMAPOS");

  const auto& dir = estado.directorios.trabajo;
  platform::DropTable(dir, kProft.nombre);
  ListaCodigos listaAbrev(Comparacion::SinMayusculas, /*acortar=*/true);
  platform::CreateTable(dir, kProft.Archivo(), kProft.Definicion());

  const auto registros = pasos::Registros(estado, "EMPLEADOS");
  Informe& informe = estado.informe;
  EscritorTabla proft(kProft, dir, informe);
  int posicion = 0;
  for (const Registro& registro : registros) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "EMPLEADOS", posicion, registro);
      continue;
    }
    const std::string clave = AllTrim(registro.Valor(0));
    const std::string apellido1 = registro.Valor(3);
    const std::string apellido2 = registro.Valor(4);
    const std::string nombrePropio = registro.Valor(5);

    const std::string iniciales = Inicial(apellido1) + Inicial(apellido2) + Inicial(nombrePropio);
    const std::string abrev = listaAbrev.Asignar(iniciales);
    if (listaAbrev.Numerado()) {
      pasos::AnotarNumerado(informe, "EMPLEADOS", posicion, clave, "la abreviatura", iniciales,
                            abrev);
    }
    proft.Nueva({"EMPLEADOS", posicion, clave});
    proft.Texto(kAbrev, abrev);
    proft.Texto(kNombre,
                AllTrim(apellido1) + " " + AllTrim(apellido2) + ", " + AllTrim(nombrePropio));
    proft.Texto(kDepart, "");
    proft.Texto(kEmpleado, clave);
    proft.Texto(kTomaPosesion, AllTrim(registro.Valor(1)));
    proft.Guardar();
  }
  proft.Cerrar();
}

}  // namespace trasvelo::core
