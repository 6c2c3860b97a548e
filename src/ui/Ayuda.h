#pragma once

#include <string>

// The help service of the windows: the table of contents or one topic of a
// compiled help file, given by bare file name (found in the program
// directory). AyudaChm (ui/VisorAyuda.h) is the program's own.
namespace trasvelo::ui {

class Ayuda {
 public:
  virtual ~Ayuda() = default;
  virtual void AbrirIndiceAyuda(const std::string& archivo) = 0;
  virtual void AbrirTemaAyuda(const std::string& archivo, int tema) = 0;
};

// The help file of the application.
inline constexpr const char* kArchivoAyuda = "RACIMA.chm";
// The topic of the main window, its panels and its buttons.
inline constexpr int kTemaVentanaPrincipal = 3;

// The page of each topic number, as the help project pairs them (its ALIAS
// and MAP sections). The help compiler records a topic's page under the
// path the page had on the machine that built the file, which the system's
// viewer does not find inside the file: a viewer that takes topic numbers
// is sent to the page itself.
struct PaginaTema {
  int tema;
  const char* pagina;
};
inline constexpr PaginaTema kPaginasTemas[] = {
    {kTemaVentanaPrincipal, "ventana_principal.htm"},
};
// The page of `tema`, or null when the help project names none.
inline const char* PaginaDelTema(int tema) {
  for (const PaginaTema& p : kPaginasTemas) {
    if (p.tema == tema)
      return p.pagina;
  }
  return nullptr;
}

}  // namespace trasvelo::ui
