#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace trasvelo::test {

// Plays a user at the modal dialogs that the code under test opens: each
// modal window, as it is shown, gets the next action of the script, played
// from the event loop once the window has been activated (and so has its
// keyboard focus), as a user would act on it. A dialog beyond the script, and
// every dialog after a failed action or the deadline, is rejected, so that a
// failing test ends instead of hanging. Create it before the action that
// opens the first dialog.
class GuionModal : public QObject {
 public:
  using Accion = std::function<void(QWidget*)>;

  struct Visto {
    QString clase;  // "QFileDialog", "QMessageBox"...
    QString titulo;
    QString texto;  // a message box's text
    QMessageBox::Icon icono = QMessageBox::NoIcon;
  };

  explicit GuionModal(std::vector<Accion> acciones, int plazoMs = 15000);
  ~GuionModal() override;

  const std::vector<Visto>& Vistos() const { return vistos_; }
  // Every action has been given to a dialog and no modal dialog is open.
  bool Terminado() const;

  static Accion Aceptar();
  static Accion Rechazar();
  // Picks the file `nombre` in `carpeta` in Qt's own file dialog.
  static Accion ElegirArchivo(std::filesystem::path carpeta, QString nombre);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void Mostrado(QWidget* modal);
  void Activado(QWidget* modal);
  void Jugar(QPointer<QWidget> destino, const Accion& accion);
  // From now on every modal dialog is got out of the way.
  void Rendirse();

  std::vector<Accion> acciones_;
  size_t siguiente_ = 0;
  std::vector<Visto> vistos_;
  // Dialogs shown, with their action, until they are activated.
  std::vector<std::pair<QPointer<QWidget>, Accion>> pendientes_;
  bool rendido_ = false;
  QTimer plazo_;
  // After giving up: dialogs that outlive their rejection are closed again.
  QTimer barrido_;
};

// Processes events until `hecho` holds or `ms` have passed; returns `hecho()`.
bool EsperarHasta(const std::function<bool()>& hecho, int ms = 15000);

}  // namespace trasvelo::test
