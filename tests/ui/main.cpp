// GoogleTest over Qt widgets: one QApplication for every test, on the
// offscreen platform unless another one is asked for, with Qt's texts in
// Spanish as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "ui/Traducciones.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trasvelo"));
  QApplication::setQuitOnLastWindowClosed(false);
  // As the program does: Qt's own dialogs in Spanish.
  trasvelo::ui::InstalarTraducciones(aplicacion);
  // The user's settings (the last document chosen) in a folder of this run.
  QTemporaryDir preferencias;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferencias.path());
  return RUN_ALL_TESTS();
}
