#pragma once

class QCoreApplication;

namespace trasvelo::ui {

// Makes Qt's own dialogs (the file dialog, the message boxes' buttons, the
// context menus) speak Spanish, as every text of the program does, whatever
// the user's locale. Loads qtbase_es from Qt's translations folder; false
// when it is not installed there, and the dialogs then stay in English.
bool InstalarTraducciones(QCoreApplication& aplicacion);

}  // namespace trasvelo::ui
