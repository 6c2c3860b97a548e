#include <string>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"

// The activities step: each activity joins the subject table as a task that
// keeps its own key as code; then the subjects step's sets are released.
namespace trasvelo::core {

void TransformarActividades(EstadoPrograma& estado) {
  using catalogo::kAsignomt;
  static constexpr auto kCod = catalogo::Resolver(kAsignomt, "COD");
  static constexpr auto kCodLargo = catalogo::Resolver(kAsignomt, "CODLARGO");
  static constexpr auto kNombre = catalogo::Resolver(kAsignomt, "NOMBRE");
  static constexpr auto kCodTarea = catalogo::Resolver(kAsignomt, "CODTAREA");
  static constexpr auto kEsTarea = catalogo::Resolver(kAsignomt, "ESTAREA");

  const auto registros = pasos::Registros(estado, "ACTIVIDADES");
  Informe& informe = estado.informe;
  EscritorTabla asignomt(kAsignomt, estado.directorios.trabajo, informe);
  int posicion = 0;
  for (const Registro& registro : registros) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "ACTIVIDADES", posicion, registro);
      continue;
    }
    const std::string nombre = AllTrim(registro.Valor(2));
    const std::string clave = AllTrim(registro.Valor(1));
    asignomt.Nueva({"ACTIVIDADES", posicion, clave});
    asignomt.Texto(kCod, clave);
    asignomt.Texto(kCodLargo, Left(nombre, 10));
    asignomt.Texto(kNombre, nombre);
    asignomt.TextoSinAviso(kCodTarea, clave);  // noted as COD
    asignomt.Logico(kEsTarea, true);
    asignomt.Guardar();
  }
  asignomt.Cerrar();

  // Released, not only emptied: nothing reads them again in this run.
  ConjuntoTexto().swap(estado.ListaCod);
  ConjuntoTexto().swap(estado.ListaCodLargo);
  ConjuntoTexto().swap(estado.ListaNombre);
  ConjuntoTexto().swap(estado.ListaCodLargoNombre);
}

}  // namespace trasvelo::core
