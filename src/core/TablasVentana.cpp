#include "core/TablasVentana.h"

#include <string>

#include "core/Catalogo.h"

namespace trasvelo::core {

// The working directory is written "c:\vtemp" on the components; here it is
// whatever folder the caller maps it to.
TablasVentana::TablasVentana(const std::filesystem::path& trabajo,
                             const std::filesystem::path& programa)
    : wwTableNomAsg(trabajo, std::string(catalogo::kAsignomt.nombre)),
      wwTableNomAsg_2(trabajo, std::string(catalogo::kAsignomt2.nombre)),
      wwTableProfesor(trabajo, std::string(catalogo::kProft.nombre)),
      wwTableTramos(trabajo, std::string(catalogo::kDiasHoras.nombre)),
      wwTableAulas(trabajo, std::string(catalogo::kAulat.nombre)),
      wwTableGrupos(trabajo, std::string(catalogo::kGrupost.nombre)),
      wwTableAsig(trabajo, std::string(catalogo::kAsigt.nombre)),
      wwTableSoluc(trabajo, std::string(catalogo::kSoluc)),
      wwTableCursos(trabajo, std::string(catalogo::kCursost.nombre)),
      wwTableNIVELEX(programa, std::string(catalogo::kArchivoNiveles)) {}

void TablasVentana::CerrarTodas() noexcept {
  for (platform::Table* t :
       {&wwTableNomAsg, &wwTableNomAsg_2, &wwTableProfesor, &wwTableTramos, &wwTableAulas,
        &wwTableGrupos, &wwTableAsig, &wwTableSoluc, &wwTableCursos, &wwTableNIVELEX}) {
    try {
      t->Close();
    } catch (...) {
      // Closing after a failure must not hide the failure being reported.
    }
  }
}

}  // namespace trasvelo::core
