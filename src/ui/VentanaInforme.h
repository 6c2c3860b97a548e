#pragma once

#include <QDialog>
#include <filesystem>

#include "core/Informe.h"

class QTreeWidget;
class QPushButton;

namespace trasvelo::ui {

// The run report in a window of its own, as large as the user wants: one
// line per group of notices with its count (core::GrupoAvisos::Resumen), the
// notices under it. "Guardar…" writes it as CSV, with the columns of the
// batch command's --informe; "Copiar" puts it on the clipboard as text.
class VentanaInforme : public QDialog {
  Q_OBJECT

 public:
  // `carpeta`: where "Guardar…" proposes to save, the document's folder.
  VentanaInforme(const core::Informe& informe, std::filesystem::path carpeta,
                 QWidget* parent = nullptr);

  QTreeWidget* Arbol() const { return arbol_; }

 private:
  void Guardar();
  void Copiar();

  const core::Informe& informe_;
  std::filesystem::path carpeta_;
  QTreeWidget* arbol_ = nullptr;
};

}  // namespace trasvelo::ui
