/*
 * Shows the program's standard dialogs with Qt: a file-open chooser and message boxes for
 * information, warnings, errors and questions, each titled kTituloAplicacion. Texts arrive as
 * UTF-8 std::string and pass through Texto before display. ElegirArchivo reads and writes the last
 * chosen document in the per-user settings from Preferencias, so a later run can start there.
 * Every dialog runs modally through exec() and returns once the user dismisses it.
 */
#include "ui/Dialogos.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "core/TextosVentanas.h"

namespace trasvelo::ui {

namespace {

// Decodes as UTF-8; for example "a\r\nb" becomes "a\nb", so the label shows one line break rather
// than two.
QString Texto(const std::string& texto) {
  QString qtexto = QString::fromStdString(texto);
  // Messages break lines the Windows way; a label wants bare line feeds.
  qtexto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return qtexto;
}

// The one-button box shared by the information, warning and error messages; with only OK there is
// no answer to return.
void Caja(QWidget* padre, QMessageBox::Icon icono, const std::string& texto) {
  QMessageBox caja(icono, QString::fromLatin1(kTituloAplicacion), Texto(texto), QMessageBox::Ok,
                   padre);
  caja.exec();
}

constexpr const char* kClaveUltimoDocumento = "documentos/ultimo";

}  // namespace

// Each call builds a new settings object over the same per-user store, with organization and
// application both "trasvelo".
QSettings Preferencias() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("trasvelo"),
                   QStringLiteral("trasvelo"));
}

std::optional<std::filesystem::path> ElegirArchivo(QWidget* padre,
                                                   const core::DialogoArchivo& dialogo) {
  QFileDialog dlg(padre, Texto(dialogo.titulo));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile lets a typed name of a file that does not exist be accepted.
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilter(Texto(dialogo.filtro));
  dlg.setDefaultSuffix(Texto(dialogo.extension));
  // Names only: the detail columns (type, date) come in the system's
  // language rather than the program's.
  dlg.setViewMode(QFileDialog::List);
  if (!dialogo.etiqueta.empty()) {
    dlg.setLabelText(QFileDialog::FileName, Texto(dialogo.etiqueta));
  }
  // It opens where the last document is, with that document preselected:
  // the one of this run, or else the one the user chose last time.
  QSettings preferencias = Preferencias();
  // A path set by the caller wins over the saved one; decodeName turns its bytes into a QString
  // the way the file system spells them.
  const QString anterior = dialogo.inicial.empty()
                               ? preferencias.value(kClaveUltimoDocumento).toString()
                               : QFile::decodeName(dialogo.inicial.string().c_str());
  if (!anterior.isEmpty()) {
    const QFileInfo info(anterior);
    // A vanished folder leaves the dialog at its default directory; a folder or missing file under
    // it preselects nothing.
    if (info.dir().exists()) {
      dlg.setDirectory(info.absolutePath());
      if (info.isFile()) {
        dlg.selectFile(info.fileName());
      }
    }
  }
  if (dlg.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList elegidos = dlg.selectedFiles();
  // An accepted dialog with no name counts as a cancel and saves nothing.
  if (elegidos.isEmpty() || elegidos.first().isEmpty()) {
    return std::nullopt;
  }
  // Saved only after a real choice, so a cancel keeps the previous start.
  preferencias.setValue(kClaveUltimoDocumento, elegidos.first());
  // File names are bytes on this system: hand them over as the file system
  // spells them.
  return std::filesystem::path(QFile::encodeName(elegidos.first()).toStdString());
}

void MostrarMensaje(QWidget* padre, const std::string& texto) {
  Caja(padre, QMessageBox::Information, texto);
}

bool MostrarMensajeConInforme(QWidget* padre, const std::string& texto) {
  QMessageBox caja(QMessageBox::Information, QString::fromLatin1(kTituloAplicacion), Texto(texto),
                   QMessageBox::Ok, padre);
  QPushButton* ver =
      caja.addButton(QString::fromUtf8(core::ventanas::kVerInforme), QMessageBox::ActionRole);
  ver->setObjectName(QStringLiteral("VerInforme"));
  caja.exec();
  // OK, Escape or the close box give false.
  return caja.clickedButton() == ver;
}

void MostrarAdvertencia(QWidget* padre, const std::string& texto) {
  Caja(padre, QMessageBox::Warning, texto);
}

bool Confirmar(QWidget* padre, const std::string& texto) {
  QMessageBox caja(QMessageBox::Question, QString::fromLatin1(kTituloAplicacion), Texto(texto),
                   QMessageBox::Yes | QMessageBox::No, padre);
  // Enter declines unless the user moves to "Sí".
  caja.setDefaultButton(QMessageBox::No);
  return caja.exec() == QMessageBox::Yes;
}

bool Preguntar(QWidget* padre, const std::string& texto, const std::string& detalle,
               const std::string& si, const std::string& no) {
  QMessageBox caja(QMessageBox::Warning, QString::fromLatin1(kTituloAplicacion), Texto(texto),
                   QMessageBox::NoButton, padre);
  QPushButton* botonSi = caja.addButton(Texto(si), QMessageBox::AcceptRole);
  QPushButton* botonNo = caja.addButton(Texto(no), QMessageBox::RejectRole);
  caja.setDefaultButton(botonSi);
  caja.setEscapeButton(botonNo);
  if (!detalle.empty()) {
    // With no detail the box shows no details button.
    caja.setDetailedText(Texto(detalle));
  }
  caja.exec();
  return caja.clickedButton() == botonSi;
}

void MostrarError(QWidget* padre, const std::string& texto) {
  Caja(padre, QMessageBox::Critical, texto);
}

}  // namespace trasvelo::ui
