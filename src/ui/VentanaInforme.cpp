/*
 * Shows a run report in a resizable dialog, as a tree of notice groups, and lets the user save it
 * as CSV or copy it as text. The constructor builds the whole tree once from the report. The
 * report is kept by reference, so it must outlive the window. Guardar and Copiar ask the report
 * again for its CSV and grouped text each time they are clicked. Child rows reach the report's
 * notices through the indices that each group holds.
 */
#include "ui/VentanaInforme.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <utility>

#include "core/TextosVentanas.h"
#include "platform/AtomicFile.h"
#include "ui/Dialogos.h"

namespace trasvelo::ui {

namespace vt = core::ventanas;

namespace {

// Groups this small open with their notices on show.

QString Q(const std::string& texto) {
  // QString::fromStdString reads the bytes as UTF-8.
  return QString::fromStdString(texto);
}

}  // namespace

VentanaInforme::VentanaInforme(const core::Informe& informe, std::filesystem::path carpeta,
                               QWidget* parent)
    : QDialog(parent), informe_(informe), carpeta_(std::move(carpeta)) {
  setObjectName(QStringLiteral("VentanaInforme"));
  const size_t avisos = informe_.Avisos().size();
  // The title counts the notices, not the groups.
  setWindowTitle(Q(vt::TituloInforme(avisos)));
  setSizeGripEnabled(true);
  resize(760, 440);

  auto* explicacion = new QLabel(Q(vt::kExplicacionInforme), this);
  explicacion->setWordWrap(true);

  arbol_ = new QTreeWidget(this);
  arbol_->setObjectName(QStringLiteral("Avisos"));
  arbol_->setColumnCount(3);
  arbol_->setHeaderLabels(
      {QStringLiteral("Registro"), QStringLiteral("Clave"), QStringLiteral("Motivo")});
  arbol_->setAlternatingRowColors(true);
  arbol_->setUniformRowHeights(true);
  arbol_->setAccessibleName(QStringLiteral("Avisos del proceso"));
  const auto& lista = informe_.Avisos();
  for (const core::GrupoAvisos& grupo : informe_.Grupos()) {
    // Each group becomes a bold top-level row that spans all three columns and carries the group's
    // summary.
    auto* linea = new QTreeWidgetItem(arbol_, {Q(grupo.Resumen())});
    linea->setFirstColumnSpanned(true);
    QFont negrita = linea->font(0);
    negrita.setBold(true);
    linea->setFont(0, negrita);
    for (size_t i : grupo.avisos) {
      // grupo.avisos holds indices into the report's notice list, so children appear in the
      // group's order, not the list's.
      const core::Aviso& aviso = lista[i];
      auto* hijo = new QTreeWidgetItem(
          linea, {aviso.registro > 0 ? QString::number(aviso.registro) : QString(), Q(aviso.clave),
                  Q(aviso.motivo)});
      // The tooltip shows the full reason where the column is too narrow for it.
      hijo->setToolTip(2, Q(aviso.motivo));
    }
    // A group with at most vt::kAvisosGrupoAbierto notices starts expanded; a larger one shows
    // only its summary line until opened.
    linea->setExpanded(grupo.avisos.size() <= vt::kAvisosGrupoAbierto);
  }
  arbol_->header()->setStretchLastSection(true);
  arbol_->setColumnWidth(0, 90);
  arbol_->setColumnWidth(1, 140);

  auto* botones = new QDialogButtonBox(this);
  auto* guardar = botones->addButton(Q(vt::kGuardarInforme), QDialogButtonBox::ActionRole);
  guardar->setObjectName(QStringLiteral("Guardar"));
  auto* copiar = botones->addButton(Q(vt::kCopiarInforme), QDialogButtonBox::ActionRole);
  copiar->setObjectName(QStringLiteral("Copiar"));
  auto* cerrar = botones->addButton(Q(vt::kCerrarInforme), QDialogButtonBox::RejectRole);
  cerrar->setObjectName(QStringLiteral("Cerrar"));
  // Close is the default button, so Enter closes the window.
  cerrar->setDefault(true);
  connect(guardar, &QPushButton::clicked, this, &VentanaInforme::Guardar);
  connect(copiar, &QPushButton::clicked, this, &VentanaInforme::Copiar);
  // Only the reject role goes through the box's rejected signal; action-role buttons emit no
  // accept or reject, so they are connected one by one above.
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(explicacion);
  // Stretch factor 1 gives the tree all the extra height when the window grows.
  capa->addWidget(arbol_, 1);
  capa->addWidget(botones);
}

void VentanaInforme::Guardar() {
  QFileDialog dialogo(this, Q(vt::kTituloGuardarInforme));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setNameFilter(Q(vt::kFiltroInforme));
  dialogo.setDefaultSuffix(Q(vt::kExtensionInforme));
  // decodeName and encodeName convert between the file system's 8-bit encoding and QString, so the
  // folder and the chosen path survive the round trip.
  dialogo.setDirectory(QFile::decodeName(carpeta_.string().c_str()));
  dialogo.selectFile(Q(vt::kArchivoInforme));
  // Cancelling writes nothing and says nothing.
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
    return;
  }
  const std::filesystem::path destino(
      QFile::encodeName(dialogo.selectedFiles().first()).toStdString());
  try {
    // A failed write is reported in a message box, and the window stays open so the user can try
    // again.
    platform::WriteFileAtomically(destino, informe_.Csv());
  } catch (const std::exception& error) {
    MostrarError(this, error.what());
  }
}

void VentanaInforme::Copiar() {
  // Replaces whatever text the clipboard held.
  QGuiApplication::clipboard()->setText(Q(informe_.TextoAgrupado()));
}

}  // namespace trasvelo::ui
