// The import run: one exchange document into the working tables.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Catalogo.h"
#include "core/DocumentoIntercambio.h"
#include "core/Mensajes.h"
#include "core/Recorrido.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Comprobaciones.h"
#include "core/importacion/Importacion.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Paths.h"

namespace trasvelo::core {
namespace {

// A document that cannot complete an import is refused before any table is
// dropped: one that does not parse, and one without a time frame (the
// time-slot step needs at least one).
std::optional<std::string> MotivoRechazo(const platform::XmlDocument& documento,
                                         const std::filesystem::path& archivo) {
  if (!documento.DocumentElement()) {
    return "El archivo " + archivo.string() + " no es un documento XML válido (" +
           documento.LoadReason() + ") y no se ha importado nada; ninguna tabla ha cambiado.";
  }
  if (RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES").empty()) {
    return "El archivo " + archivo.string() +
           " no contiene ningún marco horario (grupo JORNADAS_ESCOLARES) y no se ha importado "
           "nada.";
  }
  return std::nullopt;
}

}  // namespace

void TransformarCodigos(EstadoPrograma& estado, const TomarPaso& tomar) {
  const auto dar = [&](std::vector<const catalogo::Tabla*> tablas,
                       const std::function<void()>& paso) {
    if (tomar) {
      tomar(std::move(tablas), paso);
    } else {
      paso();
    }
  };
  dar({&catalogo::kAsignomt, &catalogo::kAsignomt2}, [&] { TransformarMaterias(estado); });
  dar({&catalogo::kAsignomt}, [&] { TransformarActividades(estado); });
  dar({&catalogo::kProft}, [&] { TransformarEmpleados(estado); });
  dar({&catalogo::kAulat}, [&] { TransformarDependencias(estado); });
  dar({&catalogo::kCursost, &catalogo::kGrupost}, [&] { TransformarCursosUnidades(estado); });
}

void Importar(EstadoPrograma& estado, InterfazUsuario& ui) {
  estado.informe.Vaciar();
  if (!ElegirDocumento(estado, ui, mensajes::kEtiquetaImportacion)) {
    return;
  }
  if (!platform::FindIgnoreCase(estado.directorios.programa, catalogo::kArchivoNiveles)) {
    ui.MostrarAdvertencia(mensajes::kFaltaNiveles);
    return;
  }

  estado.DocumentoXML = std::make_unique<platform::XmlDocument>();
  estado.DocumentoXML->Load(estado.ArchivoXML);
  if (auto motivo = MotivoRechazo(*estado.DocumentoXML, estado.ArchivoXML)) {
    ui.MostrarError(*motivo);
    return;
  }

  // What a failure half-way has to tell: the tables already rebuilt, those
  // of the step that failed, and where the previous ones are.
  std::optional<std::filesystem::path> copia;
  std::vector<std::string> reconstruidas;
  std::vector<std::string> enCurso;
  const auto paso = [&](std::vector<const catalogo::Tabla*> tablas,
                        const std::function<void()>& transformar) {
    enCurso.clear();
    for (const catalogo::Tabla* tabla : tablas)
      enCurso.emplace_back(tabla->nombre);
    transformar();
    for (std::string& tabla : enCurso) {
      if (std::find(reconstruidas.begin(), reconstruidas.end(), tabla) == reconstruidas.end()) {
        reconstruidas.push_back(std::move(tabla));
      }
    }
    enCurso.clear();
  };
  bool abandonada = false;
  const bool completado = EjecutarPasos(
      estado, ui,
      [&] {
        // The frames are chosen before anything is copied or dropped: a run
        // that ends in the chooser leaves every working table as it was.
        const std::optional<std::string> marcos = ElegirMarcosDelRecorrido(estado, ui);
        if (!marcos) {
          abandonada = true;
          return;
        }
        // What would stop the steps part-way, where it can be known now, stops
        // the run before anything is copied or dropped; checked once the user
        // has chosen, as close to the first drop as can be.
        ComprobarAntesDeImportar(estado);
        // Codes that would come to mean someone else are shown before
        // anything is dropped, and the user may stop there.
        const CambiosCodigos cambios = CambiosDeImportacion(estado);
        AnotarSinComparar(estado.informe, cambios);
        if (!cambios.Vacio() && !ui.ConfirmarCambiosCodigos(cambios)) {
          abandonada = true;
          return;
        }
        // The files the steps will drop or replace are copied first; without a
        // copy nothing is dropped.
        if (estado.directorios.copias) {
          copia = CopiarTablas(*estado.directorios.copias, estado.directorios.trabajo);
        }
        GuardarCambios(estado.directorios.trabajo, cambios, std::chrono::system_clock::now());
        TransformarCodigos(estado, paso);
        paso({&catalogo::kAsigt}, [&] { TransformarAsignaciones(estado); });
        paso({&catalogo::kDiasHoras, &catalogo::kDiasHoras2, &catalogo::kPeriodos},
             [&] { TransformarTramos(estado, *marcos); });
      },
      [&](const std::string& error) {
        if (reconstruidas.empty() && enCurso.empty()) {
          return error;  // stopped before any table was touched
        }
        std::vector<std::string> terminadas;
        for (const std::string& tabla : reconstruidas) {
          if (std::find(enCurso.begin(), enCurso.end(), tabla) == enCurso.end()) {
            terminadas.push_back(tabla);
          }
        }
        return mensajes::ImportacionInterrumpida(error, terminadas, enCurso, copia);
      });
  if (completado && !abandonada) {
    Completar(estado, ui);
  }
}

}  // namespace trasvelo::core
