#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The system's fixed messages (UTF-8, as every message shown to the user).
namespace trasvelo::core::mensajes {

inline constexpr const char* kNoExisteArchivo = "No existe archivo";
inline constexpr const char* kProcesoFinalizado = "Proceso finalizado";
inline constexpr const char* kFaltaNiveles =
    "ATENCIÓN - NIVELLARI.DBF No encontrado - Reinstale TRASVELO";
inline constexpr const char* kFaltaPeriodos =
    "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de RACIMA.";
inline constexpr const char* kDemasiadosMarcos =
    "Demasiados Marcos Horarios seleccionados.\r\n"
    "Como máximo puede seleccionar 2 Marcos Horarios";
// Before an import that would give codes in use another meaning; a count per
// table follows, then kContinuarConCambios.
inline constexpr const char* kCodigosCambian =
    "Estos códigos cambiarán de significado si se importa este documento: el horario resuelto "
    "con las tablas actuales daría sus clases a otros profesores, materias, aulas o grupos.";
inline constexpr const char* kContinuarConCambios =
    "Continuar importa el documento (el horario habrá que resolverlo de nuevo). Cancelar deja "
    "todas las tablas como están.";
inline constexpr const char* kNingunMarco = "Debe al menos seleccionar 1 Marco Horario.";

// What each direction asks for in the file dialog.
inline constexpr const char* kEtiquetaImportacion = "Documento de Racima para Velmora:";
inline constexpr const char* kEtiquetaExportacion = "Documento de Racima que recibirá el horario:";

// The question before a copy replaces the working tables.
std::string PreguntaRestaurar(const std::filesystem::path& copia,
                              const std::filesystem::path& trabajo);

// An import stopped half-way by `error`: which tables the steps that ended
// had rebuilt (`reconstruidas`), which the failing step may have left empty
// or half-filled (`aMedias`), and where the previous tables are (`copia`,
// nothing when no copy was made) and how to put them back.
std::string ImportacionInterrumpida(const std::string& error,
                                    const std::vector<std::string>& reconstruidas,
                                    const std::vector<std::string>& aMedias,
                                    const std::optional<std::filesystem::path>& copia);

// The end of a completed run: "Proceso finalizado" alone when the run left
// no notice, "Proceso finalizado — 33 avisos" when it did; after an export,
// a second line says where the document was written.
std::string ProcesoFinalizado(size_t avisos,
                              const std::optional<std::filesystem::path>& documento = {});

}  // namespace trasvelo::core::mensajes
