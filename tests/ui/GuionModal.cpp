#include "GuionModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

namespace trasvelo::test {

namespace {

// Not in the script, or too late: gets the dialog out of the way.
void Despejar(QWidget* modal) {
  if (auto* dialogo = qobject_cast<QDialog*>(modal)) {
    dialogo->reject();
  }
  if (modal->isVisible()) {
    // A dialog without a way out, the time-frame chooser: a valid choice.
    if (auto* marcos = modal->findChild<QListWidget*>("ListBox2"); marcos && marcos->count() > 0) {
      marcos->clearSelection();
      marcos->item(0)->setSelected(true);
    }
    modal->close();
  }
}

}  // namespace

GuionModal::GuionModal(std::vector<Accion> acciones, int plazoMs) : acciones_(std::move(acciones)) {
  qApp->installEventFilter(this);
  plazo_.setSingleShot(true);
  connect(&plazo_, &QTimer::timeout, this, &GuionModal::Rendirse);
  plazo_.start(plazoMs);
  barrido_.setInterval(50);
  connect(&barrido_, &QTimer::timeout, this, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Despejar(modal);
    }
  });
}

GuionModal::~GuionModal() {
  qApp->removeEventFilter(this);
}

bool GuionModal::Terminado() const {
  return siguiente_ == acciones_.size() && QApplication::activeModalWidget() == nullptr;
}

bool GuionModal::eventFilter(QObject* objeto, QEvent* evento) {
  if (!objeto->isWidgetType()) {
    return false;
  }
  auto* widget = static_cast<QWidget*>(objeto);
  if (evento->type() == QEvent::Show && !evento->spontaneous() && widget->isWindow() &&
      widget->isModal()) {
    Mostrado(widget);
  } else if (evento->type() == QEvent::WindowActivate) {
    Activado(widget);
  }
  return false;
}

void GuionModal::Mostrado(QWidget* modal) {
  Visto visto{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}};
  if (auto* caja = qobject_cast<QMessageBox*>(modal)) {
    visto.texto = caja->text();
    visto.icono = caja->icon();
  }
  vistos_.push_back(visto);
  if (!rendido_ && siguiente_ < acciones_.size()) {
    pendientes_.emplace_back(modal, acciones_[siguiente_++]);
    return;
  }
  // Not from within show(): the dialog's own loop has not started yet.
  QPointer<QWidget> destino = modal;
  QMetaObject::invokeMethod(
      this, [this, destino] { Jugar(destino, Despejar); }, Qt::QueuedConnection);
}

void GuionModal::Activado(QWidget* modal) {
  for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it) {
    if (it->first == modal) {
      // Played from the event loop once the activation is done: an action
      // may open a nested modal dialog of its own.
      QPointer<QWidget> destino = modal;
      QMetaObject::invokeMethod(
          this, [this, destino, accion = it->second] { Jugar(destino, accion); },
          Qt::QueuedConnection);
      pendientes_.erase(it);
      return;
    }
  }
}

void GuionModal::Jugar(QPointer<QWidget> destino, const Accion& accion) {
  if (destino.isNull()) {
    return;
  }
  accion(destino.data());
  if (::testing::Test::HasFailure() && !rendido_) {
    Rendirse();
  }
}

void GuionModal::Rendirse() {
  rendido_ = true;
  for (auto& [destino, accion] : pendientes_) {
    if (!destino.isNull()) {
      Despejar(destino.data());
    }
  }
  pendientes_.clear();
  barrido_.start();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    Despejar(modal);
  }
}

GuionModal::Accion GuionModal::Aceptar() {
  return [](QWidget* w) {
    if (auto* dialogo = qobject_cast<QDialog*>(w)) {
      dialogo->accept();
    }
  };
}

GuionModal::Accion GuionModal::Rechazar() {
  return [](QWidget* w) {
    if (auto* dialogo = qobject_cast<QDialog*>(w)) {
      dialogo->reject();
    }
  };
}

GuionModal::Accion GuionModal::ElegirArchivo(std::filesystem::path carpeta, QString nombre) {
  return [carpeta, nombre](QWidget* w) {
    auto* dialogo = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialogo, nullptr);
    const QString ruta = QString::fromStdString((carpeta / nombre.toStdString()).string());
    dialogo->setDirectory(QString::fromStdString(carpeta.string()));
    // The dialog's model must know the file before a typed bare name is
    // taken; a full path typed there often only changes folder.
    auto* modelo = dialogo->findChild<QFileSystemModel*>();
    ASSERT_NE(modelo, nullptr);
    ASSERT_TRUE(EsperarHasta([&] { return modelo->index(ruta).isValid(); }, 5000));
    auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(campo, nullptr);
    campo->clear();  // the document preselected from before
    QTest::keyClicks(campo, nombre);
    QTest::keyClick(campo, Qt::Key_Return);
  };
}

bool EsperarHasta(const std::function<bool()>& hecho, int ms) {
  return QTest::qWaitFor(hecho, ms);
}

}  // namespace trasvelo::test
