// The run report in the window: "Proceso finalizado" says how many notices
// the run left, and the report opens grouped in a window of its own, from
// which it can be saved as CSV or copied.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "GuionModal.h"
#include "core/EstadoPrograma.h"
#include "platform/Paths.h"
#include "support/TempDir.h"
#include "ui/Ayuda.h"
#include "ui/TMForm.h"
#include "ui/VentanaInforme.h"

namespace trasvelo {
namespace {

namespace fs = std::filesystem;
using test::EsperarHasta;
using test::GuionModal;

// Help that does nothing with either request, so no help viewer is opened during the run.
class SinAyuda : public ui::Ayuda {
 public:
  void AbrirIndiceAyuda(const std::string&) override {}
  void AbrirTemaAyuda(const std::string&, int) override {}
};

// One time frame and its slot, and `materias` as the subjects.
std::string Documento(const std::string& materias) {
  // Builds a minimal document: the subjects group holds `materias` exactly as given, with one time
  // frame M1 and one slot T1 from 480 to 535 that belongs to it. With an empty `materias` the
  // subjects group is present but empty.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO><BLOQUE_DATOS>
<grupo_datos seq="MATERIAS">)" +
         materias + R"(</grupo_datos>
<grupo_datos seq="JORNADAS_ESCOLARES"><grupo_datos>
<dato>M1</dato><dato>Mañana</dato><dato>01/09/2026</dato><dato>30/06/2027</dato>
</grupo_datos></grupo_datos>
<grupo_datos seq="TRAMOS_HORARIOS"><grupo_datos>
<dato>T1</dato><dato>1ª</dato><dato>480</dato><dato>535</dato><dato>M1</dato>
</grupo_datos></grupo_datos>
</BLOQUE_DATOS></SERVICIO>
)";
}

// The dialogs come in this order: the file dialog, the final message box, the report window opened
// from its button, and the save dialog opened from inside the report window. The script's actions
// are given in the order the dialogs are shown, so the nested save dialog gets the fourth one.
TEST(InformeVentana, TheFinalMessageCountsTheNoticesAndTheReportOpensInItsOwnWindow) {
  const fs::path niveles = platform::ProgramDirectory() / "NIVELLARI.dbf";
  ASSERT_TRUE(fs::exists(niveles)) << "the build puts the level table beside the tests";
  test::TempDir trabajo, programa, documentos;
  fs::copy_file(niveles, programa / "NIVELLARI.dbf");
  // Three subject records: the first and third have one value each, the second has two. The
  // expected report groups records 1 and 3 as having too few values and record 2 as a subject
  // without a name.
  test::WriteFile(documentos / "centro.xml",
                  Documento("<grupo_datos><dato>101</dato></grupo_datos>"
                            "<grupo_datos><dato>101</dato><dato>M2</dato></grupo_datos>"
                            "<grupo_datos><dato>102</dato></grupo_datos>"));
  core::EstadoPrograma estado(core::Directorios{trabajo.path(), programa.path()});
  SinAyuda ayuda;

  QString texto;
  QMessageBox::Icon icono = QMessageBox::NoIcon;
  QStringList grupos;
  std::vector<int> registros;
  bool redimensionable = false;
  QString copiado;
  const fs::path csv = documentos / "guardado.csv";
  // The guion is created before the window and before the click that opens the first dialog.
  GuionModal guion({GuionModal::ElegirArchivo(documentos.path(), "centro.xml"),
                    [&](QWidget* w) {
                      auto* caja = qobject_cast<QMessageBox*>(w);
                      ASSERT_NE(caja, nullptr);
                      texto = caja->text();
                      icono = caja->icon();
                      auto* ver = caja->findChild<QPushButton*>("VerInforme");
                      ASSERT_NE(ver, nullptr);
                      EXPECT_EQ(ver->text(), QString::fromUtf8("&Ver informe…"));
                      // The click opens the report window as the next modal dialog, which takes
                      // the third action.
                      ver->click();
                    },
                    [&](QWidget* w) {
                      auto* ventana = qobject_cast<ui::VentanaInforme*>(w);
                      ASSERT_NE(ventana, nullptr);
                      // Resizable means the size limits differ and the size grip is shown.
                      redimensionable = ventana->minimumSize() != ventana->maximumSize() &&
                                        ventana->isSizeGripEnabled();
                      QTreeWidget* arbol = ventana->Arbol();
                      for (int i = 0; i < arbol->topLevelItemCount(); ++i) {
                        grupos << arbol->topLevelItem(i)->text(0);
                        for (int j = 0; j < arbol->topLevelItem(i)->childCount(); ++j) {
                          // Each group's children hold a record number in column 0; they are
                          // collected across groups in tree order.
                          registros.push_back(arbol->topLevelItem(i)->child(j)->text(0).toInt());
                        }
                      }
                      // Returns once the save dialog below has been answered.
                      ventana->findChild<QPushButton*>("Guardar")->click();
                      // Copiar fills the clipboard, read back at once for comparison with the
                      // report's grouped text.
                      ventana->findChild<QPushButton*>("Copiar")->click();
                      copiado = QGuiApplication::clipboard()->text();
                      ventana->reject();
                    },
                    [&](QWidget* w) {
                      auto* dialogo = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dialogo, nullptr);
                      EXPECT_EQ(fs::path(dialogo->directory().absolutePath().toStdString()),
                                documentos.path());
                      auto* campo = dialogo->findChild<QLineEdit*>("fileNameEdit");
                      ASSERT_NE(campo, nullptr);
                      // The dialog proposes informe.csv. The file checked afterwards is
                      // guardado.csv, so the typed bare name "guardado" must get the extension
                      // added by the dialog.
                      EXPECT_EQ(campo->text(), QString("informe.csv"));
                      campo->clear();
                      QTest::keyClicks(campo, "guardado");
                      QTest::keyClick(campo, Qt::Key_Return);
                    }});
  ui::TMForm ventana(estado, {}, ayuda);
  // Iniciar with no arguments starts nothing; the run begins with the click below.
  ventana.Iniciar();
  QTest::mouseClick(ventana.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  // Three notices: two records with fewer than two values plus one subject without a name.
  EXPECT_EQ(texto, QString::fromUtf8("Proceso finalizado — 3 avisos"));
  EXPECT_EQ(icono, QMessageBox::Information);
  EXPECT_TRUE(redimensionable);
  EXPECT_EQ(grupos, (QStringList{
                        QString::fromUtf8("2 registros de MATERIAS con menos de dos valores: se "
                                          "omiten"),
                        QString::fromUtf8("1 materia de MATERIAS sin nombre: se omite"),
                    }));
  // Records 1 and 3 from the first group, then 2 from the second.
  EXPECT_EQ(registros, (std::vector<int>{1, 3, 2}));
  ASSERT_TRUE(fs::exists(csv));
  // The saved file and the copied text must match exactly what the report itself produces.
  EXPECT_EQ(test::ReadFile(csv), estado.informe.Csv());
  EXPECT_EQ(copiado.toStdString(), estado.informe.TextoAgrupado());
  // A run that left notices still completes.
  EXPECT_EQ(estado.resultado, 1);
}

// Without notices the message is the plain one, with nothing to open.
TEST(InformeVentana, ACleanRunEndsWithThePlainMessage) {
  const fs::path niveles = platform::ProgramDirectory() / "NIVELLARI.dbf";
  test::TempDir trabajo, programa, documentos;
  fs::copy_file(niveles, programa / "NIVELLARI.dbf");
  // An empty subjects group: the run leaves no notice.
  test::WriteFile(documentos / "centro.xml", Documento(""));
  core::EstadoPrograma estado(core::Directorios{trabajo.path(), programa.path()});
  SinAyuda ayuda;
  bool conBoton = true;
  // Two dialogs only: the file dialog and the final message, whose action checks that it has no
  // VerInforme button.
  GuionModal guion({GuionModal::ElegirArchivo(documentos.path(), "centro.xml"), [&](QWidget* w) {
                      conBoton = w->findChild<QPushButton*>("VerInforme") != nullptr;
                      // The ready-made action is called directly on the same message box.
                      GuionModal::Aceptar()(w);
                    }});
  ui::TMForm ventana(estado, {}, ayuda);
  ventana.Iniciar();
  QTest::mouseClick(ventana.findChild<QPushButton*>("BExportar"), Qt::LeftButton);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  // The file dialog and the final message; no report window was opened.
  ASSERT_EQ(guion.Vistos().size(), 2u);
  EXPECT_EQ(guion.Vistos()[1].texto, QString("Proceso finalizado"));
  EXPECT_FALSE(conBoton);
}

}  // namespace
}  // namespace trasvelo
