#include "ui/TMForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <utility>

#include "core/Mensajes.h"
#include "core/Recorrido.h"
#include "core/TextosVentanas.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Importacion.h"
#include "ui/Ayuda.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/Glifos.h"
#include "ui/GradientPanel.h"
#include "ui/Incrustar.h"
#include "ui/TPlantillas.h"
#include "ui/VentanaInforme.h"

namespace trasvelo::ui {

namespace {

// The hour-glass belongs to the run: while the user chooses, the arrow.
class CursorNormal {
 public:
  CursorNormal() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~CursorNormal() { QApplication::restoreOverrideCursor(); }
  CursorNormal(const CursorNormal&) = delete;
  CursorNormal& operator=(const CursorNormal&) = delete;
};

}  // namespace

TMForm::TMForm(core::EstadoPrograma& estado, std::vector<std::string> argumentos, Ayuda& ayuda,
               QWidget* parent)
    : QDialog(parent), estado_(estado), argumentos_(std::move(argumentos)), ayuda_(ayuda) {
  setObjectName(QStringLiteral("MForm"));
  setWindowTitle(QString::fromUtf8(core::ventanas::kTituloPrincipal));
  // Dialog border: fixed size, a close box, no minimise or maximise box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(632, 266);
  setSizeGripEnabled(false);
  setFont(FuenteDialogo(false));
  QPalette paleta = palette();
  paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
  setPalette(paleta);
  setAutoFillBackground(true);

  // Bottom panel first: tab order runs through the panels in the order
  // bottom, import side, export side.
  Draw3D1_ = Panel(this, "Draw3D1", QColor(0xC2, 0xCD, 0xFE), QColor(0xCF, 0xF2, 0xFE),
                   QColor(0xCC, 0xD8, 0xE6), QRect(0, 168, 633, 97));
  Draw3D2_ = Panel(this, "Draw3D2", QColor(0xF9, 0xD3, 0x7D), QColor(Qt::white),
                   QColor(0xFF, 0xEE, 0xDD), QRect(1, 0, 315, 169));
  Draw3D3_ = Panel(this, "Draw3D3", QColor(0xF9, 0xD3, 0x7D), QColor(Qt::white),
                   QColor(0xFF, 0xEE, 0xDD), QRect(316, 0, 317, 169));

  BClose_ = Boton(Draw3D1_, "BClose", QString::fromUtf8(core::ventanas::kTextoSalir),
                  QRect(256, 32, 89, 25));
  BClose_->setIcon(GlifoCerrar());
  Button1_ = Boton(Draw3D1_, "Button1", QString::fromUtf8(core::ventanas::kTextoAyuda),
                   QRect(263, 64, 75, 25));
  Label1_ = Etiqueta(Draw3D1_, "Label1", QString::fromUtf8(core::ventanas::kTextoVersion),
                     FuenteDialogo(true), QRect(8, 72, 0, 0), false);
  ColorTexto(Label1_, QColor(0xFF, 0x00, 0x00));
  Label1_->adjustSize();

  Label3_ = Etiqueta(Draw3D2_, "Label3", QString::fromUtf8(core::ventanas::kTextoImportacion),
                     FuenteArial(16), QRect(24, 24, 265, 57), true);
  BExportar_ = Boton(Draw3D2_, "BExportar", QString::fromUtf8(core::ventanas::kTextoAceptar),
                     QRect(96, 120, 89, 25));
  BExportar_->setIcon(GlifoAceptar());
  // Both direction buttons read "OK": a screen reader says where each goes.
  BExportar_->setAccessibleName(Label3_->text().trimmed());

  Label4_ = Etiqueta(Draw3D3_, "Label4", QString::fromUtf8(core::ventanas::kTextoExportacion),
                     FuenteArial(16), QRect(8, 24, 305, 57), true);
  BImportar_ = Boton(Draw3D3_, "BImportar", QString::fromUtf8(core::ventanas::kTextoAceptar),
                     QRect(96, 120, 89, 25));
  BImportar_->setIcon(GlifoAceptar());
  BImportar_->setAccessibleName(Label4_->text().trimmed());

  setTabOrder(BClose_, Button1_);
  setTabOrder(Button1_, BExportar_);
  setTabOrder(BExportar_, BImportar_);
  // At start Enter runs the first direction rather than closing the program.
  BExportar_->setFocus();

  // A document dropped on the window becomes the next run's file.
  setAcceptDrops(true);

  // The window's menu (right button): put back the tables an import replaced.
  auto* restaurar = new QAction(QString::fromUtf8(core::ventanas::kRestaurarCopia), this);
  restaurar->setObjectName(QStringLiteral("RestaurarCopia"));
  addAction(restaurar);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(restaurar, &QAction::triggered, this,
          [this] { Ejecutar([this] { core::RestaurarCopiaReciente(estado_, *this); }); });

  connect(BExportar_, &QPushButton::clicked, this, &TMForm::BExportarClick);
  connect(BImportar_, &QPushButton::clicked, this, &TMForm::BImportarClick);
  connect(BClose_, &QPushButton::clicked, this, &TMForm::close);
  connect(Button1_, &QPushButton::clicked, this, &TMForm::Button1Click);

  arranque_ = core::FormCreate(estado_, argumentos_);
  // The application's quit comes to the application object first.
  qApp->installEventFilter(this);
}

TMForm::~TMForm() {
  if (cursorEspera_) {
    QApplication::restoreOverrideCursor();
  }
  // Release the host while the window still exists.
  incrustacion_.reset();
}

void TMForm::Iniciar() {
  if (arranque_.error) {
    MostrarError(*arranque_.error);
  }
  if (arranque_.ventanaAnfitriona) {
    // Without foreign windows, or when no window has that id, the window
    // starts as an ordinary top-level window; the run mode stays hosted.
    incrustacion_ = Incrustar(*this, *arranque_.ventanaAnfitriona);
  }
  show();
  // The direction starts once the window is on screen.
  QTimer::singleShot(0, this, &TMForm::FormShow);
}

template <typename Accion>
void TMForm::Ejecutar(Accion&& accion) {
  core::EjecutarManejador(*this, accion);
}

void TMForm::FormShow() {
  if (cerrada_) {
    return;
  }
  Ejecutar([this] { core::FormShow(estado_, *this, argumentos_); });
}

void TMForm::BExportarClick() {
  Ejecutar([this] { core::Importar(estado_, *this); });
  MostrarDocumento();
}

void TMForm::BImportarClick() {
  Ejecutar([this] { core::Exportar(estado_, *this); });
  MostrarDocumento();
}

void TMForm::Button1Click() {
  ayuda_.AbrirIndiceAyuda(kArchivoAyuda);
}

namespace {

// The one local file of a drag, when it carries just one.
std::optional<std::filesystem::path> ArchivoArrastrado(const QMimeData* datos) {
  if (datos == nullptr || !datos->hasUrls() || datos->urls().size() != 1 ||
      !datos->urls().first().isLocalFile()) {
    return std::nullopt;
  }
  return std::filesystem::path(
      QFile::encodeName(datos->urls().first().toLocalFile()).toStdString());
}

}  // namespace

void TMForm::dragEnterEvent(QDragEnterEvent* event) {
  const auto archivo = ArchivoArrastrado(event->mimeData());
  if (archivo && BExportar_->isEnabled() &&
      QString::fromStdString(archivo->extension().string()).compare(".xml", Qt::CaseInsensitive) ==
          0) {
    event->acceptProposedAction();
  }
}

void TMForm::dropEvent(QDropEvent* event) {
  const auto archivo = ArchivoArrastrado(event->mimeData());
  if (archivo && BExportar_->isEnabled() && core::SoltarArchivo(estado_, *archivo)) {
    event->acceptProposedAction();
    MostrarDocumento();
  }
}

void TMForm::MostrarDocumento() {
  if (estado_.ArchivoXML.empty()) {
    return;
  }
  const QString texto = QString::fromUtf8(core::ventanas::kDocumentoElegido) +
                        QFile::decodeName(estado_.ArchivoXML.string().c_str());
  BExportar_->setToolTip(texto);
  BImportar_->setToolTip(texto);
}

void TMForm::keyPressEvent(QKeyEvent* event) {
  // F1 anywhere on the window: its panels and buttons share its topic.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ayuda_.AbrirTemaAyuda(kArchivoAyuda, kTemaVentanaPrincipal);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TMForm::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == qApp && evento->type() == QEvent::Quit) {
    Abandonar();
  }
  return QDialog::eventFilter(objeto, evento);
}

void TMForm::Abandonar() {
  saliendo_ = true;
  if (!plantillas_.isNull()) {
    plantillas_->Abandonar();
  }
}

void TMForm::closeEvent(QCloseEvent* event) {
  // Every way of closing comes here (BClose, the close box, Alt+F4, a run
  // that closes the window, the host going away); the report is written
  // once.
  if (!cerrada_) {
    cerrada_ = true;
    Abandonar();
    try {
      core::FormClose(estado_);
    } catch (const std::exception& error) {
      MostrarError(error.what());
    }
    emit Cerrada();
  }
  event->accept();
}

QWidget* TMForm::PadreDialogos() {
  return Incrustada() ? nullptr : this;
}

std::optional<std::filesystem::path> TMForm::ElegirArchivo(const core::DialogoArchivo& dialogo) {
  return ui::ElegirArchivo(PadreDialogos(), dialogo);
}

void TMForm::MostrarMensaje(const std::string& texto) {
  ui::MostrarMensaje(PadreDialogos(), texto);
}

void TMForm::MostrarInforme(const std::string& texto, const core::Informe& informe) {
  // The report opens in a window of its own, on demand.
  if (ui::MostrarMensajeConInforme(PadreDialogos(), texto)) {
    VentanaInforme ventana(informe, estado_.ArchivoXML.parent_path(), PadreDialogos());
    ventana.exec();
  }
}

void TMForm::MostrarAdvertencia(const std::string& texto) {
  ui::MostrarAdvertencia(PadreDialogos(), texto);
}

bool TMForm::Confirmar(const std::string& texto) {
  return ui::Confirmar(PadreDialogos(), texto);
}

void TMForm::MostrarError(const std::string& texto) {
  ui::MostrarError(PadreDialogos(), texto);
}

void TMForm::CursorEspera(bool activo) {
  if (activo == cursorEspera_) {
    return;
  }
  cursorEspera_ = activo;
  if (activo) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

core::EleccionMarcos TMForm::ElegirMarcos(const platform::XmlDocument& documento,
                                          const std::filesystem::path& archivoXML,
                                          size_t marcosDelRecorrido) {
  core::EleccionMarcos eleccion;
  if (saliendo_) {
    // A dialog opened now would return at once, again and again.
    eleccion.Abandonada = true;
    return eleccion;
  }
  const CursorNormal cursor;
  TPlantillas Plantillas(documento, archivoXML, ayuda_, PadreDialogos(), marcosDelRecorrido);
  plantillas_ = &Plantillas;
  Plantillas.exec();
  plantillas_ = nullptr;
  if (Plantillas.Abandonado() || saliendo_) {
    eleccion.Abandonada = true;
    return eleccion;
  }
  if (std::exception_ptr error = Plantillas.ErrorCarga()) {
    std::rethrow_exception(error);
  }
  eleccion.SeleccionValida = Plantillas.SeleccionValida;
  eleccion.MarcosSeleccionados = Plantillas.MarcosSeleccionados;
  return eleccion;
}

bool TMForm::ConfirmarCambiosCodigos(const core::CambiosCodigos& cambios) {
  const CursorNormal cursor;
  const core::PreguntaCambios pregunta = core::PreguntaCambiosCodigos(cambios);
  return ui::Preguntar(PadreDialogos(), pregunta.texto, pregunta.detalle,
                       core::ventanas::kContinuarCambios, core::ventanas::kCancelarCambios);
}

void TMForm::DesactivarBotones() {
  BExportar_->setEnabled(false);
  BImportar_->setEnabled(false);
}

void TMForm::CerrarVentana() {
  close();
}

}  // namespace trasvelo::ui
