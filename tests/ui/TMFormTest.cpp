/*
 * Tests TMForm, the main window: its fixed size, layout, fonts, painted panels, focus order, help
 * keys, closing, the runs started from the command line and from the two directions, drag and
 * drop, and restoring a backup. Most tests use the VentanaTest fixture, which builds one window at
 * a time over fresh working and program folders and counts the window's Cerrada signals. Every
 * modal dialog a test expects is answered by a GuionModal created before the action that opens the
 * first one, and the test then waits for Terminado before checking. Velmora.ini in the program
 * folder is the report written on closing; tests that close windows remove it between cases.
 */
#include "ui/TMForm.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AyudaFalsa.h"
#include "GuionModal.h"
#include "core/EstadoPrograma.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "support/DocumentoPrueba.h"
#include "support/TablaRetenida.h"
#include "support/TempDir.h"
#include "ui/Ayuda.h"
#include "ui/Dialogos.h"
#include "ui/GradientPanel.h"

namespace trasvelo {
namespace {

namespace fs = std::filesystem;
using test::EsperarHasta;
using test::GuionModal;

// Member order matters: the two folders are declared before estado_, which is built from their
// paths, and ventana_ is declared last, so it is destroyed first, before the state and the help it
// refers to.
class VentanaTest : public ::testing::Test {
 protected:
  // Assigning a new window destroys the previous one. The Cerrada connection counts every report
  // of closing; it goes away with the window, which is its sender.
  ui::TMForm& Crear(std::vector<std::string> argumentos) {
    ventana_ = std::make_unique<ui::TMForm>(estado_, std::move(argumentos), ayuda_);
    QObject::connect(ventana_.get(), &ui::TMForm::Cerrada, [this] { ++cerradas_; });
    return *ventana_;
  }
  // Creates and shows the window without starting anything from the
  // command line.
  ui::TMForm& Mostrada() {
    // The empty argument list and the absence of Iniciar both mean nothing starts by itself.
    ui::TMForm& ventana = Crear({});
    ventana.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    return ventana;
  }
  template <typename T>
  T* Hijo(const char* nombre) {
    // The search goes through all descendants by object name. A missing child records a failure
    // but returns null, so callers that dereference it without an ASSERT would crash.
    T* hijo = ventana_->findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(hijo, nullptr) << nombre;
    return hijo;
  }
  fs::path Ini() const { return programa_.path() / "Velmora.ini"; }
  std::string Informe() const {
    // The placeholder text makes a failed search print something readable when there is no file.
    return fs::exists(Ini()) ? test::ReadFile(Ini()) : "(sin informe)";
  }

  test::TempDir trabajo_;
  test::TempDir programa_;
  core::EstadoPrograma estado_{core::Directorios{trabajo_.path(), programa_.path()}};
  test::AyudaFalsa ayuda_;
  int cerradas_ = 0;
  std::unique_ptr<ui::TMForm> ventana_;
};

// Minimum and maximum equal to the size make the window fixed, with only a close box.
TEST_F(VentanaTest, CaptionSizeAndBorder) {
  ui::TMForm& ventana = Mostrada();
  EXPECT_EQ(ventana.windowTitle(), QString("Exportar e importar datos entre Velmora y Racima"));
  EXPECT_EQ(ventana.size(), QSize(632, 266));
  EXPECT_EQ(ventana.minimumSize(), QSize(632, 266));
  EXPECT_EQ(ventana.maximumSize(), QSize(632, 266));
  const Qt::WindowFlags flags = ventana.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
  // Top-level: centred on the screen.
  const QRect pantalla = ventana.screen()->availableGeometry();
  // One pixel of tolerance allows for an odd difference in sizes when centring.
  EXPECT_LE(std::abs(ventana.frameGeometry().center().x() - pantalla.center().x()), 1);
  EXPECT_LE(std::abs(ventana.frameGeometry().center().y() - pantalla.center().y()), 1);
}

TEST_F(VentanaTest, ControlsSitWhereTheLayoutPutsThem) {
  Mostrada();
  struct Control {
    const char* nombre;
    const char* padre;
    QRect caja;
    const char* texto;  // null: no text
  };
  // Boxes are in the parent's coordinates, and the texts must match exactly, including the
  // trailing space of Label3.
  const Control controles[] = {
      {"Draw3D2", "MForm", {1, 0, 315, 169}, nullptr},
      {"Label3", "Draw3D2", {24, 24, 265, 57}, "Transformar datos desde Racima hacia Velmora "},
      {"BExportar", "Draw3D2", {96, 120, 89, 25}, "OK"},
      {"Draw3D3", "MForm", {316, 0, 317, 169}, nullptr},
      {"Label4", "Draw3D3", {8, 24, 305, 57}, "Transformar datos desde Velmora hacia Racima"},
      {"BImportar", "Draw3D3", {96, 120, 89, 25}, "OK"},
      {"Draw3D1", "MForm", {0, 168, 633, 97}, nullptr},
      {"BClose", "Draw3D1", {256, 32, 89, 25}, "&Salir"},
      {"Button1", "Draw3D1", {263, 64, 75, 25}, "F1 Ayuda"},
  };
  for (const Control& c : controles) {
    SCOPED_TRACE(c.nombre);
    auto* w = Hijo<QWidget>(c.nombre);
    ASSERT_NE(w, nullptr);
    // Each control must sit in the named parent, not just anywhere in the window.
    EXPECT_EQ(w->parentWidget()->objectName(), QString(c.padre));
    EXPECT_EQ(w->geometry(), c.caja);
    EXPECT_TRUE(w->isVisible());
    if (auto* etiqueta = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(etiqueta->text(), QString(c.texto));
      // Every label in the table must wrap its text; buttons only have their text compared.
      EXPECT_TRUE(etiqueta->wordWrap());
    } else if (auto* boton = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_EQ(boton->text(), QString(c.texto));
    }
  }
  // Label1 sizes itself to its text.
  auto* label1 = Hijo<QLabel>("Label1");
  ASSERT_NE(label1, nullptr);
  EXPECT_EQ(label1->parentWidget()->objectName(), QString("Draw3D1"));
  EXPECT_EQ(label1->text(), QString("Trasvelo para VM17 V-1.0"));
  EXPECT_EQ(label1->pos(), QPoint(8, 72));
  // Label1 has no fixed box: its size must equal its own size hint.
  EXPECT_EQ(label1->size(), label1->sizeHint());
  EXPECT_EQ(label1->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));

  // The bitmap buttons carry their glyph; the help button is a plain one.
  for (const char* nombre : {"BExportar", "BImportar", "BClose"}) {
    // The three buttons must show an icon next to their text; Button1 must show none.
    EXPECT_FALSE(Hijo<QPushButton>(nombre)->icon().isNull()) << nombre;
  }
  EXPECT_TRUE(Hijo<QPushButton>("Button1")->icon().isNull());

  // The two "OK" buttons tell a screen reader where each one goes.
  EXPECT_EQ(Hijo<QWidget>("BExportar")->accessibleName(),
            QString("Transformar datos desde Racima hacia Velmora"));
  EXPECT_EQ(Hijo<QWidget>("BImportar")->accessibleName(),
            QString("Transformar datos desde Velmora hacia Racima"));
}

TEST_F(VentanaTest, FontsAreTheDialogFontOrItsMetricTwin) {
  Mostrada();
  // A list of acceptable families per control, because QFontInfo reports the font actually
  // resolved on this system rather than the one requested.
  const QStringList dialogo{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans"};
  const QStringList titulo{"Arial", "Liberation Sans"};
  struct Fuente {
    const char* control;
    int pixeles;
    bool negrita;
    const QStringList* familias;
  };
  const Fuente fuentes[] = {
      {"Label3", 16, true, &titulo},      {"Label4", 16, true, &titulo},
      {"Label1", 11, true, &dialogo},     {"BExportar", 11, false, &dialogo},
      {"BImportar", 11, false, &dialogo}, {"BClose", 11, false, &dialogo},
      {"Button1", 11, false, &dialogo},
  };
  for (const Fuente& f : fuentes) {
    SCOPED_TRACE(f.control);
    // QFontInfo gives the pixel size, weight and family really used.
    QFontInfo info(Hijo<QWidget>(f.control)->font());
    EXPECT_EQ(info.pixelSize(), f.pixeles);
    EXPECT_EQ(info.bold(), f.negrita);
    EXPECT_TRUE(f.familias->contains(info.family())) << info.family().toStdString();
  }
}

// Each panel is rendered with its children and sampled at column 2 in the top, middle and bottom
// rows against the three gradient colours.
TEST_F(VentanaTest, PanelsPaintTheirGradientBehindTransparentLabels) {
  Mostrada();
  struct Panel {
    const char* nombre;
    QColor inicio, medio, fin;
  };
  const Panel paneles[] = {
      {"Draw3D1", QColor(0xC2, 0xCD, 0xFE), QColor(0xCF, 0xF2, 0xFE), QColor(0xCC, 0xD8, 0xE6)},
      {"Draw3D2", QColor(0xF9, 0xD3, 0x7D), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xEE, 0xDD)},
      {"Draw3D3", QColor(0xF9, 0xD3, 0x7D), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xEE, 0xDD)},
  };
  // Three steps per channel of tolerance for the rounding of a painted gradient.
  auto cerca = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  for (const Panel& p : paneles) {
    SCOPED_TRACE(p.nombre);
    auto* panel = Hijo<QWidget>(p.nombre);
    const QImage imagen = panel->grab().toImage();
    const int x = 2;  // clear of every control
    const int alto = imagen.height();
    EXPECT_TRUE(cerca(imagen.pixelColor(x, 0), p.inicio))
        << imagen.pixelColor(x, 0).name().toStdString();
    // The middle row is (alto - 1) / 2, which for a panel 169 pixels high is row 84, with rows 0
    // and 168 at the ends.
    EXPECT_TRUE(cerca(imagen.pixelColor(x, (alto - 1) / 2), p.medio));
    EXPECT_TRUE(cerca(imagen.pixelColor(x, alto - 1), p.fin));
  }
  // A label lets the gradient through where it has no text: its bottom-right
  // corner has the colour of the panel's edge at the same height.
  auto* label3 = Hijo<QLabel>("Label3");
  const QImage panel = Hijo<QWidget>("Draw3D2")->grab().toImage();
  // One pixel inside the label's bottom-right corner, compared with column 2 on the same row of
  // the panel, which lies outside every control.
  const QPoint esquina = label3->geometry().bottomRight() - QPoint(1, 1);
  EXPECT_TRUE(cerca(panel.pixelColor(esquina), panel.pixelColor(2, esquina.y())));
}

// The focus starts on the first direction, so that Enter at start runs it
// instead of closing the program; Tab then goes round the bottom panel and
// the directions.
TEST_F(VentanaTest, FocusStartsOnTheLeftOkAndTabGoesRound) {
  // The focus widget is checked only once the window is active; otherwise
  // QApplication::focusWidget can be null.
  ui::TMForm& ventana = Mostrada();
  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  // The last entry repeats the first, so the loop checks that Tab closes the cycle.
  const char* orden[] = {"BExportar", "BImportar", "BClose", "Button1", "BExportar"};
  EXPECT_EQ(QApplication::focusWidget(), Hijo<QWidget>(orden[0]));
  for (size_t i = 1; i < std::size(orden); ++i) {
    // Tab is sent to whatever holds the focus now, just as a keyboard would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Hijo<QWidget>(orden[i])) << "after " << orden[i - 1];
  }
}

TEST_F(VentanaTest, F1AsksForTopic3FromEveryPartAndTheButtonForTheContents) {
  Mostrada();
  // Topic 3 is the F1 request; a request with no topic is the contents.
  const test::AyudaFalsa::Peticion tema{"RACIMA.chm", 3};
  const test::AyudaFalsa::Peticion indice{"RACIMA.chm", std::nullopt};
  for (const char* donde :
       {"BExportar", "BImportar", "BClose", "Button1", "Draw3D1", "Draw3D2", "Draw3D3", "Label3"}) {
    // Cleared on each round, so only this key's requests are compared.
    ayuda_.peticiones.clear();
    QTest::keyClick(Hijo<QWidget>(donde), Qt::Key_F1);
    EXPECT_EQ(ayuda_.peticiones, std::vector{tema}) << donde;
  }
  // The help button, then F1 again: still topic 3.
  ayuda_.peticiones.clear();
  QTest::mouseClick(Hijo<QPushButton>("Button1"), Qt::LeftButton);
  // F1 is sent to the window itself after the button click.
  QTest::keyClick(ventana_.get(), Qt::Key_F1);
  EXPECT_EQ(ayuda_.peticiones, (std::vector{indice, tema}));
}

TEST_F(VentanaTest, EscapeDoesNotCloseTheWindow) {
  ui::TMForm& ventana = Mostrada();
  // Escape both to the window and to a focused-widget candidate.
  QTest::keyClick(&ventana, Qt::Key_Escape);
  QTest::keyClick(Hijo<QWidget>("BExportar"), Qt::Key_Escape);
  // A short wait gives any queued close a chance to happen before the check.
  QTest::qWait(20);
  EXPECT_TRUE(ventana.isVisible());
  EXPECT_EQ(cerradas_, 0);
}

// What the command line starts: the dialogs seen, whether the window closed
// by itself, and the report once it is closed.
TEST_F(VentanaTest, CommandLineStarts) {
  // Each case: the arguments, the titles and texts of the dialogs expected in order, the run mode
  // set, whether the window closes itself, and a line expected in the report after closing.
  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    std::vector<QString> dialogos;  // window titles, in order; texts below
    std::vector<QString> textos;
    int modo;
    bool seCierraSola;
    const char* informe;  // after closing; null: no report at all
  };
  const QString archivo = "Archivo XML";
  const QString trasvelo = "Trasvelo";
  // With fewer than two arguments nothing starts and the mode stays 0; two arguments with a
  // hexadecimal window id give mode 2, and "zz" shows the error first and keeps mode 0.
  const Caso casos[] = {
      {"none", {}, {}, {}, 0, false, nullptr},
      {"one", {"exportar"}, {}, {}, 0, false, nullptr},
      {"three", {"exportar", "1A2B", "x"}, {}, {}, 0, false, nullptr},
      // No foreign windows here: hosted, but as a top-level window.
      {"hosted import, dialog cancelled",
       {"Exportar", "1a2b"},
       {archivo, trasvelo},
       {"", "No existe archivo"},
       2,
       true,
       "Transformado=-1"},
      {"hosted, unknown word", {"xyz", "1A2B"}, {}, {}, 2, false, "Transformado=0"},
      {"not hexadecimal",
       {"exportar", "zz"},
       {trasvelo, archivo, trasvelo},
       {"El identificador de ventana 'zz' no es un número hexadecimal: la ventana se abre "
        "aparte, sin integrarse en el programa de horarios, y al cerrarla no se le comunica "
        "ningún resultado.",
        "", "No existe archivo"},
       0,
       false,
       nullptr},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Each case starts without a report and with the close counter at zero.
    fs::remove(Ini());
    cerradas_ = 0;
    std::vector<GuionModal::Accion> acciones;
    // The script follows the expected titles: the file dialog is rejected and every other dialog
    // is accepted.
    for (size_t i = 0; i < caso.dialogos.size(); ++i) {
      acciones.push_back(caso.dialogos[i] == archivo ? GuionModal::Rechazar()
                                                     : GuionModal::Aceptar());
    }
    // A fresh guion per case, created before Iniciar, which may open the first dialog itself.
    GuionModal guion(acciones);
    ui::TMForm& ventana = Crear(caso.argumentos);
    ventana.Iniciar();
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    // A dialog that still turns up in this wait is counted in Vistos and fails the size check.
    QTest::qWait(50);  // anything that would still follow
    ASSERT_EQ(guion.Vistos().size(), caso.dialogos.size());
    for (size_t i = 0; i < caso.dialogos.size(); ++i) {
      EXPECT_EQ(guion.Vistos()[i].titulo, caso.dialogos[i]) << i;
      EXPECT_EQ(guion.Vistos()[i].texto, caso.textos[i]) << i;
    }
    // No case embeds the window, since the tests give no foreign window to host it.
    EXPECT_FALSE(ventana.Incrustada());
    EXPECT_EQ(estado_.modoEjecucion, caso.modo);
    EXPECT_EQ(ventana.isVisible(), !caso.seCierraSola);
    EXPECT_EQ(cerradas_, caso.seCierraSola ? 1 : 0);
    // Closing after the window has closed itself must not report a second time, so the counter is
    // 1 in every case.
    ventana.close();
    EXPECT_EQ(cerradas_, 1);
    if (caso.informe == nullptr) {
      EXPECT_FALSE(fs::exists(Ini()));
    } else {
      EXPECT_NE(Informe().find(caso.informe), std::string::npos) << Informe();
    }
    // The window is destroyed and the mode restored, so the next case starts from the interactive
    // state.
    ventana_.reset();
    estado_.modoEjecucion = core::kModoInteractivo;
  }
}

// "12G" is not hexadecimal: the conversion error must use the critical box, and the window must
// stay open afterwards.
TEST_F(VentanaTest, ConversionErrorUsesTheErrorBox) {
  GuionModal guion({GuionModal::Aceptar()});
  ui::TMForm& ventana = Crear({"xyz", "12G"});
  ventana.Iniciar();
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  ASSERT_EQ(guion.Vistos().size(), 1u);
  EXPECT_EQ(guion.Vistos()[0].icono, QMessageBox::Critical);
  EXPECT_TRUE(guion.Vistos()[0].texto.startsWith(
      QString::fromUtf8("El identificador de ventana '12G' no es un número hexadecimal")))
      << guion.Vistos()[0].texto.toStdString();
  EXPECT_TRUE(ventana.isVisible());
}

// Every way of closing reports once; a second close does nothing more.
TEST_F(VentanaTest, EveryWayOfClosingReportsOnce) {
  // Each way of closing gets a fresh window started with "xyz 1A2B", which opens no dialog and
  // reports Transformado=0 on closing.
  struct Manera {
    const char* nombre;
    std::function<void(ui::TMForm&)> cerrar;
  };
  const Manera maneras[] = {
      {"BClose",
       [this](ui::TMForm&) { QTest::mouseClick(Hijo<QPushButton>("BClose"), Qt::LeftButton); }},
      {"Alt+S", [](ui::TMForm& v) { QTest::keyClick(&v, Qt::Key_S, Qt::AltModifier); }},
      {"close box", [](ui::TMForm& v) { v.close(); }},
      {"a run", [](ui::TMForm& v) { v.CerrarVentana(); }},
  };
  for (const Manera& manera : maneras) {
    SCOPED_TRACE(manera.nombre);
    fs::remove(Ini());
    cerradas_ = 0;
    ui::TMForm& ventana = Crear({"xyz", "1A2B"});
    ventana.Iniciar();
    ventana.activateWindow();
    // Alt+S, the mnemonic of "&Salir", only reaches the button through an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    manera.cerrar(ventana);
    // Closing may finish from the event loop, so the counter is waited for rather than checked at
    // once.
    EXPECT_TRUE(EsperarHasta([&] { return cerradas_ == 1; }, 2000));
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_NE(Informe().find("Transformado=0"), std::string::npos) << Informe();
    // The report is removed, then the window is closed again: no new report and no second signal
    // must follow.
    fs::remove(Ini());
    ventana.close();
    EXPECT_EQ(cerradas_, 1);
    EXPECT_FALSE(fs::exists(Ini()));
    ventana_.reset();
  }
}

// A directory with an entry inside it cannot be replaced by a file, so writing the report fails.
TEST_F(VentanaTest, AReportThatCannotBeWrittenIsShownBeforeTheEnd) {
  // A folder where the settings file should be: it cannot be replaced.
  fs::create_directories(Ini() / "ocupado");
  GuionModal guion({GuionModal::Aceptar()});
  ui::TMForm& ventana = Crear({"xyz", "1A2B"});
  ventana.Iniciar();
  // A short wait lets the start finish before the window is closed.
  QTest::qWait(20);
  ventana.close();
  // The error box is shown while closing and is accepted by the script.
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  EXPECT_EQ(cerradas_, 1);
  ASSERT_EQ(guion.Vistos().size(), 1u);
  EXPECT_EQ(guion.Vistos()[0].icono, QMessageBox::Critical);
  EXPECT_EQ(guion.Vistos()[0].titulo, QString("Trasvelo"));
  EXPECT_TRUE(guion.Vistos()[0].texto.contains("Velmora.ini"))
      << guion.Vistos()[0].texto.toStdString();
  // A second close shows no further box.
  ventana.close();
  EXPECT_EQ(guion.Vistos().size(), 1u);
}

// The file dialog as the runs need it; a typed name of a file that does not
// exist is taken (with the default extension) and then reported missing.
TEST_F(VentanaTest, FileDialogTakesATypedNameWithTheDefaultExtension) {
  // The first action fills the file dialog by hand and answers it with a name that does not exist;
  // the second accepts the "No existe archivo" message that follows.
  ui::TMForm& ventana = Mostrada();
  const fs::path carpeta = trabajo_.path();
  QString titulo, filtros, sufijo;
  bool cualquiera = false;
  GuionModal guion({[&](QWidget* w) {
                      auto* dialogo = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dialogo, nullptr);
                      titulo = dialogo->windowTitle();
                      filtros = dialogo->nameFilters().join('|');
                      sufijo = dialogo->defaultSuffix();
                      // AnyFile lets the dialog accept a name that does not exist.
                      cualquiera = dialogo->fileMode() == QFileDialog::AnyFile;
                      // The dialog is moved to the working folder first, so the typed bare name is
                      // taken in that folder, as carpeta / "nada.xml" below shows.
                      dialogo->setDirectory(QString::fromStdString(carpeta.string()));
                      auto* nombre = dialogo->findChild<QLineEdit*>("fileNameEdit");
                      ASSERT_NE(nombre, nullptr);
                      nombre->clear();
                      QTest::keyClicks(nombre, "nada");
                      QTest::keyClick(nombre, Qt::Key_Return);
                    },
                    GuionModal::Aceptar()});
  QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  EXPECT_EQ(titulo, QString("Archivo XML"));
  EXPECT_EQ(filtros, QString("*.xml"));
  EXPECT_EQ(sufijo, QString("xml"));
  EXPECT_TRUE(cualquiera);
  ASSERT_EQ(guion.Vistos().size(), 2u);
  EXPECT_EQ(guion.Vistos()[1].texto, QString("No existe archivo"));
  // The chosen file is kept with the default extension added, even though it is missing.
  EXPECT_EQ(estado_.ArchivoXML, carpeta / "nada.xml");
  EXPECT_TRUE(ventana.isVisible());
}

// The smallest document that completes an import: one time frame and its
// slots, nothing else.
constexpr const char* kDocumentoMinimo = R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO><BLOQUE_DATOS>
<grupo_datos seq="JORNADAS_ESCOLARES"><grupo_datos>
<dato nombre_dato="X_JORNADA">M1</dato><dato nombre_dato="D_JORNADA">Mañana</dato>
<dato nombre_dato="F_INICIO">01/09/2026</dato><dato nombre_dato="F_FIN">30/06/2027</dato>
</grupo_datos></grupo_datos>
<grupo_datos seq="TRAMOS_HORARIOS">
<grupo_datos><dato nombre_dato="X_TRAMO">T1</dato><dato nombre_dato="D_TRAMO">1ª</dato>
<dato nombre_dato="N_INICIO">480</dato><dato nombre_dato="N_FIN">535</dato>
<dato nombre_dato="X_JORNADA">M1</dato></grupo_datos>
<grupo_datos><dato nombre_dato="X_TRAMO">T2</dato><dato nombre_dato="D_TRAMO">2ª</dato>
<dato nombre_dato="N_INICIO">540</dato><dato nombre_dato="N_FIN">595</dato>
<dato nombre_dato="X_JORNADA">M1</dato></grupo_datos>
</grupo_datos>
</BLOQUE_DATOS></SERVICIO>
)";

// A completed import disables both directions and restores the cursor; the
// close and help buttons stay usable; hosted, the window closes and reports 1.
TEST_F(VentanaTest, ACompletedImportDisablesTheDirections) {
  // The level table comes from the build output; without it a run stops with a warning before
  // importing.
  const fs::path niveles = platform::ProgramDirectory() / "NIVELLARI.dbf";
  ASSERT_TRUE(fs::exists(niveles)) << "the build puts the level table beside the tests";
  fs::copy_file(niveles, programa_.path() / "NIVELLARI.dbf");
  test::TempDir documentos;
  test::WriteFile(documentos / "centro.xml", kDocumentoMinimo);

  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    bool hospedado;
  };
  for (const Caso& caso :
       {Caso{"interactive", {}, false}, Caso{"hosted", {"exportar", "1A2B"}, true}}) {
    SCOPED_TRACE(caso.nombre);
    fs::remove(Ini());
    cerradas_ = 0;
    // The mode is reset because the hosted case sets it.
    estado_.modoEjecucion = core::kModoInteractivo;
    GuionModal guion(
        {GuionModal::ElegirArchivo(documentos.path(), "centro.xml"), GuionModal::Aceptar()});
    ui::TMForm& ventana = Crear(caso.argumentos);
    // Before any run, all four buttons are usable.
    for (const char* nombre : {"BExportar", "BImportar", "BClose", "Button1"}) {
      EXPECT_TRUE(Hijo<QWidget>(nombre)->isEnabled()) << nombre;
    }
    ventana.Iniciar();
    if (!caso.hospedado) {
      QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
    }
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    // A short wait lets the steps after the final message finish before the buttons are checked.
    QTest::qWait(20);
    ASSERT_EQ(guion.Vistos().size(), 2u);
    EXPECT_EQ(guion.Vistos()[1].texto, QString("Proceso finalizado"));
    // The import writes DIASHORAST.DBF in the working folder.
    EXPECT_TRUE(fs::exists(trabajo_ / "DIASHORAST.DBF"));
    EXPECT_EQ(estado_.resultado, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Hijo<QWidget>("BExportar")->isEnabled());
    EXPECT_FALSE(Hijo<QWidget>("BImportar")->isEnabled());
    EXPECT_TRUE(Hijo<QWidget>("BClose")->isEnabled());
    EXPECT_TRUE(Hijo<QWidget>("Button1")->isEnabled());
    // Hosted, the window closes itself and reports Transformado=1; interactive, it stays open and
    // no report is written.
    EXPECT_EQ(ventana.isVisible(), !caso.hospedado);
    if (caso.hospedado) {
      EXPECT_EQ(cerradas_, 1);
      EXPECT_NE(Informe().find("Transformado=1"), std::string::npos) << Informe();
    } else {
      EXPECT_FALSE(fs::exists(Ini()));
    }
    ventana_.reset();
  }
}

// A run that would give codes in place another meaning asks first. Cancelar
// leaves every table as it was and the window open, as after any run that
// did not complete, in both run modes; Continuar imports.
TEST_F(VentanaTest, CodesThatWouldChangeMeaningAreAskedAboutFirst) {
  // The first import of antes.xml builds the tables that the second import is compared with.
  fs::copy_file(platform::ProgramDirectory() / "NIVELLARI.dbf", programa_.path() / "NIVELLARI.dbf");
  test::TempDir documentos;
  // Writes a document with the given employees, one time frame JM and one slot of it.
  const auto centro = [&](const char* nombre, std::vector<test::Valores> empleados) {
    test::WriteFile(documentos / nombre,
                    test::DocumentoXml({{"EMPLEADOS", std::move(empleados)},
                                        {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "", ""}}},
                                        {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}}}}));
  };
  const test::Valores ana = {"E1", "", "", "García", "López", "Ana"};
  const test::Valores antonio = {"E2", "", "", "Gómez", "Luna", "Antonio"};
  centro("antes.xml", {ana, antonio});
  // The three employees' surnames and names all begin with G, L and A. Putting E3 first gives the
  // question below, in which code 'GLA' passes from E1 to E3.
  centro("despues.xml", {{"E3", "", "", "Gil", "Lara", "Andrés"}, ana, antonio});
  {
    GuionModal guion(
        {GuionModal::ElegirArchivo(documentos.path(), "antes.xml"), GuionModal::Aceptar()});
    Mostrada();
    QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    ASSERT_EQ(estado_.resultado, 1);
    ventana_.reset();
  }
  // The tables after the first import; a cancelled run must leave them exactly as they are.
  const test::Instantanea tablas = test::Fotografiar(trabajo_.path());

  // Answers the question with one of its two buttons, noting what it said.
  QString detalle;
  // Returns an action that records the detailed text and clicks the button whose text matches
  // exactly. A missing button adds a failure, and with it GuionModal gets every further dialog out
  // of the way.
  const auto pulsar = [&](const char* boton) -> GuionModal::Accion {
    return [&detalle, boton](QWidget* dialogo) {
      auto* caja = qobject_cast<QMessageBox*>(dialogo);
      ASSERT_NE(caja, nullptr);
      detalle = caja->detailedText();
      for (QAbstractButton* b : caja->buttons()) {
        if (b->text() == QString::fromUtf8(boton)) {
          b->click();
          return;
        }
      }
      ADD_FAILURE() << "no button " << boton;
    };
  };
  // Vistos()[1] is the question, shown after the file dialog at [0]. Its text and details must
  // name both kinds of change for PROFT.
  const auto comprobarPregunta = [&](const GuionModal& guion) {
    ASSERT_GE(guion.Vistos().size(), 2u);
    const QString texto = guion.Vistos()[1].texto;
    EXPECT_TRUE(texto.startsWith("Estos códigos cambiarán de significado")) << texto.toStdString();
    EXPECT_TRUE(
        texto.contains("PROFT: 2 códigos cambian de significado y 2 claves cambian de "
                       "código"))
        << texto.toStdString();
    EXPECT_TRUE(
        detalle.contains("PROFT, código 'GLA': era 'E1' (García López, Ana); pasa a ser "
                         "'E3' (Gil Lara, Andrés)"))
        << detalle.toStdString();
  };

  // Cancelar is tried in both modes; even hosted, the window must stay open and report nothing.
  for (const bool hospedado : {false, true}) {
    SCOPED_TRACE(hospedado ? "hosted, Cancelar" : "interactive, Cancelar");
    cerradas_ = 0;
    estado_.modoEjecucion = core::kModoInteractivo;
    // The result is reset so that a 1 left by the first import cannot pass as this run's.
    estado_.resultado = 0;
    GuionModal guion(
        {GuionModal::ElegirArchivo(documentos.path(), "despues.xml"), pulsar("Cancelar")});
    ui::TMForm& ventana = Crear(hospedado ? std::vector<std::string>{"exportar", "1A2B"}
                                          : std::vector<std::string>{});
    ventana.Iniciar();
    if (!hospedado) {
      QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
    }
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    QTest::qWait(20);
    comprobarPregunta(guion);
    // Two dialogs only: a cancelled run shows no final message.
    EXPECT_EQ(guion.Vistos().size(), 2u);  // no "Proceso finalizado"
    EXPECT_EQ(test::Fotografiar(trabajo_.path()), tablas);
    EXPECT_EQ(estado_.resultado, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Hijo<QWidget>("BExportar")->isEnabled());
    EXPECT_TRUE(Hijo<QWidget>("BImportar")->isEnabled());
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_EQ(cerradas_, 0);
    ventana_.reset();
  }

  // Continuar imports, so a third dialog, the final message, follows and is accepted.
  GuionModal guion({GuionModal::ElegirArchivo(documentos.path(), "despues.xml"),
                    pulsar("Continuar"), GuionModal::Aceptar()});
  estado_.modoEjecucion = core::kModoInteractivo;
  Mostrada();
  QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  comprobarPregunta(guion);
  ASSERT_EQ(guion.Vistos().size(), 3u);
  EXPECT_TRUE(guion.Vistos()[2].texto.startsWith("Proceso finalizado"))
      << guion.Vistos()[2].texto.toStdString();
  EXPECT_EQ(estado_.resultado, 1);
  // This time the tables must differ from the snapshot.
  EXPECT_NE(test::Fotografiar(trabajo_.path()), tablas);
}

}  // namespace
}  // namespace trasvelo

namespace trasvelo {
namespace {

// The file dialog opens at the document chosen last, preselected, also in
// the next start of the program; its label says what the direction wants.
TEST_F(VentanaTest, TheFileDialogStartsAtTheLastDocumentAcrossStarts) {
  // The stored preferences are cleared, so a document chosen in another test cannot be the last
  // one here.
  ui::Preferencias().clear();
  test::TempDir documentos;
  test::WriteFile(documentos / "centro.xml", kDocumentoMinimo);

  struct Visto {
    fs::path carpeta;
    QStringList elegidos;
    QString etiqueta;
  };
  // Returns an action that fills `visto` by reference and rejects the dialog; `visto` must outlive
  // the guion that holds the action.
  auto mirar = [](Visto& visto) {
    return [&visto](QWidget* w) {
      auto* dialogo = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialogo, nullptr);
      visto.carpeta = dialogo->directory().absolutePath().toStdString();
      visto.elegidos = dialogo->selectedFiles();
      visto.etiqueta = dialogo->findChild<QLabel*>("fileNameLabel")->text();
      dialogo->reject();
    };
  };

  // First start: the user picks the document (the level table is missing,
  // so the run stops there).
  {
    // The first start has its own state and window, both destroyed at the end of this scope.
    core::EstadoPrograma estado(core::Directorios{trabajo_.path(), programa_.path()});
    ui::TMForm ventana(estado, {}, ayuda_);
    ventana.show();
    GuionModal guion(
        {GuionModal::ElegirArchivo(documentos.path(), "centro.xml"), GuionModal::Aceptar()});
    QTest::mouseClick(ventana.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    ASSERT_EQ(guion.Vistos().size(), 2u);
    // The program folder has no level table here, so the run stops with this warning after the
    // file is chosen.
    EXPECT_EQ(guion.Vistos()[1].texto,
              QString::fromUtf8("ATENCIÓN - NIVELLARI.DBF No encontrado - Reinstale TRASVELO"));
    EXPECT_EQ(guion.Vistos()[1].icono, QMessageBox::Warning);
  }
  // Second start, the other direction: the same folder and file.
  core::EstadoPrograma estado(core::Directorios{trabajo_.path(), programa_.path()});
  ui::TMForm ventana(estado, {}, ayuda_);
  ventana.show();
  Visto visto;
  // The second start uses the other direction, BImportar, with a state built anew.
  GuionModal guion({mirar(visto), GuionModal::Aceptar()});
  QTest::mouseClick(ventana.findChild<QPushButton*>("BImportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  EXPECT_EQ(visto.carpeta, documentos.path());
  EXPECT_EQ(visto.elegidos,
            QStringList{QString::fromStdString((documentos / "centro.xml").string())});
  EXPECT_EQ(visto.etiqueta, QString::fromUtf8("Documento de Racima que recibirá el horario:"));
  // Cancelled with no document chosen in this start: still "No existe archivo".
  ASSERT_EQ(guion.Vistos().size(), 2u);
  EXPECT_EQ(guion.Vistos()[1].texto, QString("No existe archivo"));
  EXPECT_EQ(guion.Vistos()[1].icono, QMessageBox::Warning);
  // The preselected file is not taken when the dialog is cancelled: the state of this start has no
  // document.
  EXPECT_TRUE(estado.ArchivoXML.empty());
}

// Sends a drag of `archivo` and its drop to the window; true when accepted.
bool Soltar(QWidget& ventana, const fs::path& archivo) {
  // Sends the drag enter and then the drop directly, without a real drag. When the enter is
  // refused, the drop is never sent.
  QMimeData datos;
  datos.setUrls({QUrl::fromLocalFile(QString::fromStdString(archivo.string()))});
  const QPoint punto(50, 50);
  QDragEnterEvent entrada(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&ventana, &entrada);
  if (!entrada.isAccepted()) {
    return false;
  }
  QDropEvent suelta(QPointF(punto), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&ventana, &suelta);
  return suelta.isAccepted();
}

// A dropped document starts nothing; it is the file of the next run, which
// takes it even when its dialog is cancelled.
TEST_F(VentanaTest, ADroppedDocumentBecomesTheNextRunsFile) {
  ui::TMForm& ventana = Mostrada();
  test::TempDir documentos;
  test::WriteFile(documentos / "Centro.XML", kDocumentoMinimo);
  test::WriteFile(documentos / "notas.txt", "texto");
  // A text file and an XML file that does not exist are both refused, and the state keeps no
  // document.
  EXPECT_FALSE(Soltar(ventana, documentos / "notas.txt"));
  EXPECT_FALSE(Soltar(ventana, documentos / "falta.xml"));
  EXPECT_TRUE(estado_.ArchivoXML.empty());

  // The guion is created before the drop, so any dialog the drop opened would show up in Vistos.
  GuionModal guion({GuionModal::Rechazar(), GuionModal::Aceptar()});
  // The upper-case extension is still taken as an XML document.
  EXPECT_TRUE(Soltar(ventana, documentos / "Centro.XML"));
  QTest::qWait(50);
  EXPECT_TRUE(guion.Vistos().empty()) << "a drop opened a dialog";
  EXPECT_EQ(estado_.ArchivoXML, documentos / "Centro.XML");

  // The file dialog is rejected by the first action, yet the run goes on with the dropped file.
  QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  ASSERT_EQ(guion.Vistos().size(), 2u);
  // No level table here: the run got past the file check with the dropped one.
  EXPECT_EQ(guion.Vistos()[1].texto,
            QString::fromUtf8("ATENCIÓN - NIVELLARI.DBF No encontrado - Reinstale TRASVELO"));
}

// A file size limit for this process while the object lives, as a full
// disk gives it: writes beyond it fail with EFBIG.
class LimiteDeArchivos {
 public:
  // Saves the current limits and ignores SIGXFSZ, so a write beyond the limit fails instead of
  // ending the process. Only the soft limit changes; the hard one is kept, so the old soft limit
  // can be set back later.
  explicit LimiteDeArchivos(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &antes_);
    senal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{bytes, antes_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  // Restores the limit first, then the previous signal handler.
  ~LimiteDeArchivos() {
    setrlimit(RLIMIT_FSIZE, &antes_);
    std::signal(SIGXFSZ, senal_);
  }
  LimiteDeArchivos(const LimiteDeArchivos&) = delete;
  LimiteDeArchivos& operator=(const LimiteDeArchivos&) = delete;

 private:
  rlimit antes_{};
  void (*senal_)(int) = SIG_DFL;
};

// An import stopped half-way, then the window's "Restaurar copia…": asked,
// refused while the table is in use, and then the tables of before are back.
TEST_F(VentanaTest, TheRestoreEntryBringsBackTheTablesOfAFailedImport) {
  const fs::path niveles = platform::ProgramDirectory() / "NIVELLARI.dbf";
  fs::copy_file(niveles, programa_.path() / "NIVELLARI.dbf");
  test::TempDir documentos, datos;
  // Backups go to a folder of their own, outside the working folder.
  estado_.directorios.copias = datos / "copias";
  // Builds a document with `profesores` employees E0, E1, and so on, and `tramos` slots numbered
  // from 1, all in time frame JM.
  auto documento = [](int profesores, int tramos) {
    std::vector<test::Valores> empleados;
    for (int i = 0; i < profesores; ++i) {
      empleados.push_back({"E" + std::to_string(i), "01/09/2020", "", "Pérez", "López", "Ana"});
    }
    std::vector<test::Valores> horas;
    for (int i = 1; i <= tramos; ++i) {
      horas.push_back({std::to_string(i), std::to_string(i) + "ª", "480", "535", "JM"});
    }
    return test::DocumentoXml(
        {{"EMPLEADOS", empleados},
         {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "15/09/2026", "23/06/2027"}}},
         {"TRAMOS_HORARIOS", horas}});
  };
  // Opens PROFT shared on each call and returns its record count at that moment.
  auto profesores = [&] {
    platform::Table t(trabajo_.path(), "PROFT");
    t.Open(platform::OpenMode::Shared);
    return t.RecordCount();
  };
  test::WriteFile(documentos / "dos.xml", documento(2, 1));
  // One teacher more, whose code is new: no code in place changes meaning.
  test::WriteFile(documentos / "muchos.xml", documento(3, 100));
  // Shows a window, answers the file dialog with `nombre` and then the given actions, and returns
  // the guion so its Vistos can be read after the wait. The window stays in ventana_.
  auto importar = [&](const char* nombre, std::vector<GuionModal::Accion> despues) {
    ui::TMForm& ventana = Mostrada();
    std::vector<GuionModal::Accion> acciones{GuionModal::ElegirArchivo(documentos.path(), nombre)};
    acciones.insert(acciones.end(), despues.begin(), despues.end());
    // Held by pointer so it can be returned, since a QObject cannot be copied or moved.
    auto guion = std::make_unique<GuionModal>(acciones);
    QTest::mouseClick(Hijo<QPushButton>("BExportar"), Qt::LeftButton);
    EXPECT_TRUE(EsperarHasta([&] { return guion->Terminado(); }));
    (void)ventana;
    return guion;
  };
  // The baseline: two teachers imported in full.
  importar("dos.xml", {GuionModal::Aceptar()});
  ASSERT_EQ(profesores(), 2);
  ventana_.reset();
  {
    // The disk fills while the time slots are written (a DIASHORAST of some
    // 80 KB), in the last step: the tables with codes, which the comparison
    // before the import also builds aside, stay under the limit.
    LimiteDeArchivos limite(64 * 1024);
    auto guion = importar("muchos.xml", {GuionModal::Aceptar()});
    // The file dialog and then the critical box that points to «Restaurar copia…».
    ASSERT_EQ(guion->Vistos().size(), 2u);
    EXPECT_EQ(guion->Vistos()[1].icono, QMessageBox::Critical);
    EXPECT_TRUE(guion->Vistos()[1].texto.contains(QString::fromUtf8("«Restaurar copia…»")))
        << guion->Vistos()[1].texto.toStdString();
  }
  // The limit is lifted at the end of the scope above, before the table is counted.
  ASSERT_EQ(profesores(), 3);  // rebuilt before the disk filled

  // The entry is in the window's menu.
  ASSERT_EQ(ventana_->contextMenuPolicy(), Qt::ActionsContextMenu);
  auto* entrada = ventana_->findChild<QAction*>("RestaurarCopia");
  ASSERT_NE(entrada, nullptr);
  EXPECT_TRUE(ventana_->actions().contains(entrada));
  EXPECT_EQ(entrada->text(), QString::fromUtf8("&Restaurar copia…"));

  // Expects the question box and answers Yes.
  auto si = [](QWidget* w) {
    auto* caja = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->icon(), QMessageBox::Question);
    caja->button(QMessageBox::Yes)->click();
  };
  {
    // A table the failed run had rebuilt, held by the timetabler.
    test::TablaRetenida velmora(trabajo_.path(), "ASIGNOMT", platform::OpenMode::Shared);
    ASSERT_TRUE(velmora.Abierta());
    // The question, then the critical box saying nothing was restored.
    GuionModal guion({si, GuionModal::Aceptar()});
    entrada->trigger();
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    ASSERT_EQ(guion.Vistos().size(), 2u);
    EXPECT_EQ(guion.Vistos()[1].icono, QMessageBox::Critical);
    EXPECT_TRUE(guion.Vistos()[1].texto.contains("No se ha restaurado nada"));
  }
  // PROFT as it is now, to show that the restore rewrote it.
  const bool habia = fs::exists(trabajo_ / "PROFT.DBF");
  const auto antes = habia ? test::ReadFile(trabajo_ / "PROFT.DBF") : std::string();
  GuionModal guion({si, GuionModal::Aceptar()});
  entrada->trigger();
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  ASSERT_EQ(guion.Vistos().size(), 2u);
  EXPECT_TRUE(guion.Vistos()[1].texto.startsWith("Restaurada la copia"))
      << guion.Vistos()[1].texto.toStdString();
  // The restore brings back the two teachers of the first import.
  EXPECT_EQ(profesores(), 2);
  EXPECT_NE(test::ReadFile(trabajo_ / "PROFT.DBF"), antes);
}

}  // namespace
}  // namespace trasvelo
