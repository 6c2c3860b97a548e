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

#include "platform/AtomicFile.h"
#include "ui/Dialogos.h"

namespace trasvelo::ui {

namespace {

// Groups this small open with their notices on show.
constexpr size_t kGrupoAbierto = 10;

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

}  // namespace

VentanaInforme::VentanaInforme(const core::Informe& informe, std::filesystem::path carpeta,
                               QWidget* parent)
    : QDialog(parent), informe_(informe), carpeta_(std::move(carpeta)) {
  setObjectName(QStringLiteral("VentanaInforme"));
  const size_t avisos = informe_.Avisos().size();
  setWindowTitle(QStringLiteral("Informe del proceso — %1 %2")
                     .arg(avisos)
                     .arg(avisos == 1 ? QStringLiteral("aviso") : QStringLiteral("avisos")));
  setSizeGripEnabled(true);
  resize(760, 440);

  auto* explicacion = new QLabel(
      QStringLiteral("Lo que el proceso no ha pasado o ha cambiado, agrupado por tabla o grupo "
                     "del documento y por clase. Abra un grupo para ver sus registros."),
      this);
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
    auto* linea = new QTreeWidgetItem(arbol_, {Q(grupo.Resumen())});
    linea->setFirstColumnSpanned(true);
    QFont negrita = linea->font(0);
    negrita.setBold(true);
    linea->setFont(0, negrita);
    for (size_t i : grupo.avisos) {
      const core::Aviso& aviso = lista[i];
      auto* hijo = new QTreeWidgetItem(
          linea, {aviso.registro > 0 ? QString::number(aviso.registro) : QString(), Q(aviso.clave),
                  Q(aviso.motivo)});
      hijo->setToolTip(2, Q(aviso.motivo));
    }
    linea->setExpanded(grupo.avisos.size() <= kGrupoAbierto);
  }
  arbol_->header()->setStretchLastSection(true);
  arbol_->setColumnWidth(0, 90);
  arbol_->setColumnWidth(1, 140);

  auto* botones = new QDialogButtonBox(this);
  auto* guardar = botones->addButton(QString::fromUtf8("&Guardar…"), QDialogButtonBox::ActionRole);
  guardar->setObjectName(QStringLiteral("Guardar"));
  auto* copiar = botones->addButton(QStringLiteral("&Copiar"), QDialogButtonBox::ActionRole);
  copiar->setObjectName(QStringLiteral("Copiar"));
  auto* cerrar = botones->addButton(QStringLiteral("C&errar"), QDialogButtonBox::RejectRole);
  cerrar->setObjectName(QStringLiteral("Cerrar"));
  cerrar->setDefault(true);
  connect(guardar, &QPushButton::clicked, this, &VentanaInforme::Guardar);
  connect(copiar, &QPushButton::clicked, this, &VentanaInforme::Copiar);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(explicacion);
  capa->addWidget(arbol_, 1);
  capa->addWidget(botones);
}

void VentanaInforme::Guardar() {
  QFileDialog dialogo(this, QStringLiteral("Guardar el informe"));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setNameFilter(QStringLiteral("Informe CSV (*.csv)"));
  dialogo.setDefaultSuffix(QStringLiteral("csv"));
  dialogo.setDirectory(QFile::decodeName(carpeta_.string().c_str()));
  dialogo.selectFile(QStringLiteral("informe.csv"));
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
    return;
  }
  const std::filesystem::path destino(
      QFile::encodeName(dialogo.selectedFiles().first()).toStdString());
  try {
    platform::WriteFileAtomically(destino, informe_.Csv());
  } catch (const std::exception& error) {
    MostrarError(this, error.what());
  }
}

void VentanaInforme::Copiar() {
  QGuiApplication::clipboard()->setText(Q(informe_.TextoAgrupado()));
}

}  // namespace trasvelo::ui
