// One language everywhere the user looks: Qt's own dialogs in Spanish.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <filesystem>

#include "AyudaFalsa.h"
#include "GuionModal.h"
#include "core/EstadoPrograma.h"
#include "support/TempDir.h"
#include "ui/TMForm.h"

namespace trasvelo {
namespace {

using test::EsperarHasta;
using test::GuionModal;

// Collects the texts of the buttons below `w`, in the order findChildren returns them, leaving out
// any button whose text is empty, such as one that shows only an icon.
QStringList TextosDeBotones(QWidget* w) {
  QStringList textos;
  for (auto* boton : w->findChildren<QAbstractButton*>()) {
    if (!boton->text().isEmpty()) {
      textos << boton->text();
    }
  }
  return textos;
}

// The window is only shown and not started, so BExportar's click opens the file dialog. The first
// action reads the dialog's labels while it is open; the second accepts whatever modal dialog
// follows once the file dialog is rejected.
TEST(Idioma, TheFileDialogSpeaksSpanish) {
  test::TempDir trabajo, programa;
  core::EstadoPrograma estado(core::Directorios{trabajo.path(), programa.path()});
  test::AyudaFalsa ayuda;
  ui::TMForm ventana(estado, {}, ayuda);
  ventana.show();
  QStringList botones;
  QString buscarEn, nombre, tipos;
  GuionModal guion({[&](QWidget* w) {
                      auto* dialogo = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dialogo, nullptr);
                      botones = TextosDeBotones(dialogo->findChild<QDialogButtonBox*>());
                      buscarEn = dialogo->findChild<QLabel*>("lookInLabel")->text();
                      nombre = dialogo->findChild<QLabel*>("fileNameLabel")->text();
                      tipos = dialogo->findChild<QLabel*>("fileTypeLabel")->text();
                      // Rejecting here closes the file dialog, and the action has already copied
                      // the labels to check them after the wait.
                      dialogo->reject();
                    },
                    GuionModal::Aceptar()});
  QTest::mouseClick(ventana.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  EXPECT_EQ(botones, (QStringList{"&Abrir", "Cancelar"}));
  EXPECT_EQ(buscarEn, QString("Ver en:"));
  // The name field says what the direction wants.
  EXPECT_EQ(nombre, QString("Documento de Racima para Velmora:"));
  EXPECT_EQ(tipos, QString("Ficheros de tipo:"));
}

// No GuionModal here: the box is shown without exec(), so the test never blocks. setDetailedText
// adds the details button whose text is checked.
TEST(Idioma, TheMessageBoxDetailsButtonSpeaksSpanish) {
  QMessageBox caja(QMessageBox::Information, "Trasvelo", "texto", QMessageBox::Ok);
  caja.setDetailedText("detalle");
  caja.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&caja));
  const QStringList textos = TextosDeBotones(&caja);
  // Either form of the ellipsis is accepted; a failure prints every button text, joined with '|'.
  EXPECT_TRUE(textos.contains(QString::fromUtf8("Mostrar los detalles…")) ||
              textos.contains(QString("Mostrar los detalles...")))
      << textos.join('|').toStdString();
  // No button text may still contain the English word.
  for (const QString& texto : textos) {
    EXPECT_FALSE(texto.contains("Details")) << texto.toStdString();
  }
}

}  // namespace
}  // namespace trasvelo
