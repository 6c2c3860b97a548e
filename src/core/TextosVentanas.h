#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the windows show besides the runs' messages: captions, the labels'
// and buttons' texts and the panels' colours, the same in every window
// toolkit (UTF-8).
namespace trasvelo::core::ventanas {

inline constexpr const char* kTituloAplicacion = "Trasvelo";

// The main window.
inline constexpr const char* kTituloPrincipal = "Exportar e importar datos entre Velmora y Racima";
inline constexpr const char* kTextoImportacion = "Transformar datos desde Racima hacia Velmora ";
inline constexpr const char* kTextoExportacion = "Transformar datos desde Velmora hacia Racima";
inline constexpr const char* kTextoAceptar = "OK";
inline constexpr const char* kTextoSalir = "&Salir";
inline constexpr const char* kTextoAyuda = "F1 Ayuda";
inline constexpr const char* kTextoVersion = "Trasvelo para VM17 V-1.0";
// The window's menu, and what the direction buttons say of a dropped
// document.
inline constexpr const char* kRestaurarCopia = "&Restaurar copia…";
inline constexpr const char* kDocumentoElegido = "Documento elegido: ";

// The end of a run with notices, and the report window.
inline constexpr const char* kVerInforme = "&Ver informe…";
inline constexpr const char* kExplicacionInforme =
    "Lo que el proceso no ha pasado o ha cambiado, agrupado por tabla o grupo del documento y por "
    "clase. Abra un grupo para ver sus registros.";
inline constexpr const char* kGuardarInforme = "&Guardar…";
inline constexpr const char* kCopiarInforme = "&Copiar";
inline constexpr const char* kCerrarInforme = "C&errar";
inline constexpr const char* kTituloGuardarInforme = "Guardar el informe";
inline constexpr const char* kFiltroInforme = "Informe CSV (*.csv)";
inline constexpr const char* kExtensionInforme = "csv";
inline constexpr const char* kArchivoInforme = "informe.csv";
// Groups of up to this many notices open with the window.
inline constexpr size_t kAvisosGrupoAbierto = 10;
// "Informe del proceso — 33 avisos".
inline std::string TituloInforme(size_t avisos) {
  return "Informe del proceso — " + std::to_string(avisos) + (avisos == 1 ? " aviso" : " avisos");
}

// The question before an import that would give codes another meaning.
inline constexpr const char* kContinuarCambios = "Continuar";
inline constexpr const char* kCancelarCambios = "Cancelar";

// The time-frame chooser.
inline constexpr const char* kTituloPlantillas = "Planillas, Marcos o Jornadas Horarias";
inline constexpr const char* kTextoPlantillas =
    "Seleccione 1, o los 2 Marcos Horarios que quiere aplicar a su Horario en Velmora.";
inline constexpr const char* kTextoSeleccion =
    "Para seleccionar mas de un Marco Horario, mantenga (Ctrl) pulsado y seleccione cada marco "
    "con 1 click del botón izquierdo del ratón.";
inline constexpr const char* kTextoMarcos = "MARCOS";
inline constexpr const char* kTextoHoras = "HORAS";
inline constexpr const char* kTextoContinuar = "Continuar";

// Colours as 0xRRGGBB. A gradient panel runs from `inicio` at the top
// through `medio` half-way down to `fin` at the bottom.
struct Degradado {
  uint32_t inicio;
  uint32_t medio;
  uint32_t fin;
};
// The two direction panels, and the bottom panel of the main window.
inline constexpr Degradado kPanelDireccion{0xF9D37D, 0xFFFFFF, 0xFFEEDD};
inline constexpr Degradado kPanelInferior{0xC2CDFE, 0xCFF2FE, 0xCCD8E6};
// The chooser: sky blue to the inactive caption colour of the standard
// desktop scheme.
inline constexpr Degradado kPanelPlantillas{0xA6CAF0, 0xFFFFFF, 0xBFCDDB};
inline constexpr uint32_t kRojo = 0xFF0000;
inline constexpr uint32_t kGranate = 0x800000;

}  // namespace trasvelo::core::ventanas
