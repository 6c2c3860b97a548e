// The help of the windows through the program's own viewer over the help
// file that the build compiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GuionModal.h"
#include "core/EstadoPrograma.h"
#include "platform/Chm.h"
#include "support/DocumentoPrueba.h"
#include "support/TempDir.h"
#include "ui/Ayuda.h"
#include "ui/TMForm.h"
#include "ui/TPlantillas.h"
#include "ui/VisorAyuda.h"

namespace trasvelo {
namespace {

namespace fs = std::filesystem;
using test::EsperarHasta;
using test::GuionModal;
using ::testing::HasSubstr;

const fs::path kAyuda = TRASVELO_CHM;

// The pages the windows open by topic number are those the help project
// pairs with the numbers, and the compiled file knows each number.
TEST(PaginasTemasTest, AreThoseOfTheHelpProject) {
  std::ifstream proyecto(fs::path(TRASVELO_SOURCE_DIR) / "help" / "RACIMA.hhp");
  ASSERT_TRUE(proyecto) << "help/RACIMA.hhp";
  std::map<std::string, std::string> alias;  // IDH_... -> page
  std::map<std::string, int> numeros;        // IDH_... -> topic number
  std::string linea, seccion;
  while (std::getline(proyecto, linea)) {
    if (!linea.empty() && linea.back() == '\r')
      linea.pop_back();
    std::smatch m;
    if (std::regex_match(linea, m, std::regex(R"(\[(\w+)\])")))
      seccion = m[1];
    else if (seccion == "ALIAS" && std::regex_match(linea, m, std::regex(R"((\w+)=(.+))")))
      alias[m[1]] = m[2];
    else if (seccion == "MAP" &&
             std::regex_match(linea, m, std::regex(R"(#define\s+(\w+)\s+(\d+))")))
      numeros[m[1]] = std::stoi(m[2]);
  }
  std::map<int, std::string> delProyecto;
  for (const auto& [nombre, numero] : numeros)
    delProyecto[numero] = alias.at(nombre);
  std::map<int, std::string> delPrograma;
  for (const ui::PaginaTema& p : ui::kPaginasTemas)
    delPrograma[p.tema] = p.pagina;
  EXPECT_EQ(delPrograma, delProyecto);
  EXPECT_STREQ(ui::PaginaDelTema(ui::kTemaVentanaPrincipal), "ventana_principal.htm");
  EXPECT_EQ(ui::PaginaDelTema(0), nullptr);

  const platform::ChmFile chm(kAyuda);
  for (const auto& [numero, pagina] : delPrograma)
    EXPECT_EQ(chm.TopicOfContext(static_cast<uint32_t>(numero)), "/" + pagina) << numero;
}

class AyudaTest : public ::testing::Test {
 protected:
  // The main window over a help service that looks in `programa`.
  ui::TMForm& Ventana(const fs::path& programa) {
    ayuda_ = std::make_unique<ui::AyudaChm>(programa);
    ventana_ = std::make_unique<ui::TMForm>(estado_, std::vector<std::string>{}, *ayuda_);
    ventana_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana_.get()));
    return *ventana_;
  }
  QPushButton* BotonAyuda() {
    auto* boton = ventana_->findChild<QPushButton*>(QStringLiteral("Button1"));
    EXPECT_NE(boton, nullptr);
    return boton;
  }
  ui::VisorAyuda* Visor() const { return ayuda_->Visor(); }
  void Ir(const char* pagina) {
    ASSERT_NE(Visor(), nullptr);
    Visor()->MostrarTema(pagina);
    ASSERT_EQ(Visor()->PaginaActual(), pagina);
  }

  void TearDown() override {
    ventana_.reset();
    ayuda_.reset();
  }

  test::TempDir trabajo_;
  test::TempDir programa_;
  core::EstadoPrograma estado_{core::Directorios{trabajo_.path(), programa_.path()}};
  std::unique_ptr<ui::AyudaChm> ayuda_;
  std::unique_ptr<ui::TMForm> ventana_;
};

TEST_F(AyudaTest, HelpButtonOpensTheContents) {
  Ventana(kAyuda.parent_path());
  QPushButton* boton = BotonAyuda();
  ASSERT_NE(boton, nullptr);
  QTest::mouseClick(boton, Qt::LeftButton);
  ui::VisorAyuda* visor = Visor();
  ASSERT_NE(visor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(visor));
  EXPECT_TRUE(visor->isWindow());
  EXPECT_EQ(visor->windowTitle(), QString("Ayuda de Trasvelo"));
  QTreeWidget* contenido = visor->Contenido();
  EXPECT_TRUE(contenido->isVisible());
  ASSERT_EQ(contenido->topLevelItemCount(), 5);
  EXPECT_EQ(contenido->topLevelItem(0)->text(0), QString("Trasvelo: la ventana principal"));
  EXPECT_EQ(contenido->topLevelItem(0)->child(0)->text(0), QString::fromUtf8("Racima → Velmora"));
  // The default topic on show, marked in the contents.
  EXPECT_EQ(visor->PaginaActual(), "/ventana_principal.htm");
  EXPECT_EQ(contenido->currentItem(), contenido->topLevelItem(0));
  EXPECT_THAT(visor->Pagina()->toPlainText().toStdString(), HasSubstr("Racima"));

  // Escape puts it away, from the contents or the page alike; it comes back.
  for (QWidget* donde :
       {static_cast<QWidget*>(contenido), static_cast<QWidget*>(visor->Pagina())}) {
    visor->show();
    visor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(visor));
    QTest::keyClick(donde, Qt::Key_Escape);
    EXPECT_TRUE(EsperarHasta([&] { return !visor->isVisible(); }, 2000));
  }
  QTest::mouseClick(boton, Qt::LeftButton);
  EXPECT_TRUE(visor->isVisible());
}

TEST_F(AyudaTest, F1OpensTopic3BeforeAndAfterTheHelpButton) {
  ui::TMForm& ventana = Ventana(kAyuda.parent_path());
  // F1 on a button goes up to the window, as on every control.
  QPushButton* boton = BotonAyuda();
  ASSERT_NE(boton, nullptr);
  QTest::keyClick(boton, Qt::Key_F1);
  ui::VisorAyuda* visor = Visor();
  ASSERT_NE(visor, nullptr);
  EXPECT_TRUE(visor->isVisible());
  EXPECT_EQ(visor->PaginaActual(), "/ventana_principal.htm");

  Ir("/mensajes.htm");
  QTest::mouseClick(boton, Qt::LeftButton);
  EXPECT_EQ(visor->PaginaActual(), "/ventana_principal.htm");

  Ir("/mensajes.htm");
  QTest::keyClick(&ventana, Qt::Key_F1);
  EXPECT_EQ(visor->PaginaActual(), "/ventana_principal.htm");
  // One viewer window serves them all.
  EXPECT_EQ(Visor(), visor);
  EXPECT_EQ(QApplication::topLevelWidgets().count(visor), 1);
}

// Every page of the contents shows with its stylesheet and image, and a
// relative link followed from the keyboard opens its page.
TEST_F(AyudaTest, PagesLinksStylesheetAndImageComeFromTheFile) {
  Ventana(kAyuda.parent_path());
  QTest::mouseClick(BotonAyuda(), Qt::LeftButton);
  ui::VisorAyuda* visor = Visor();
  ASSERT_NE(visor, nullptr);
  QTreeWidget* contenido = visor->Contenido();
  int paginas = 0;
  for (QTreeWidgetItemIterator it(contenido); *it; ++it) {
    contenido->setCurrentItem(*it);
    EXPECT_EQ(QString::fromStdString(visor->PaginaActual()),
              (*it)->data(0, Qt::UserRole).toString());
    ++paginas;
  }
  EXPECT_EQ(paginas, 9);
  EXPECT_TRUE(visor->Pagina()->Fallidos().isEmpty())
      << visor->Pagina()->Fallidos().join(' ').toStdString();
  EXPECT_TRUE(visor->Pagina()->Cargados().contains("chm:/estilo.css"));
  EXPECT_TRUE(visor->Pagina()->Cargados().contains("chm:/imagenes/trasvelo.png"));

  // The first link of the main page leads to the working tables.
  visor->MostrarTema("/ventana_principal.htm");
  visor->Pagina()->setFocus();
  QTest::keyClick(visor->Pagina(), Qt::Key_Tab);
  ASSERT_TRUE(visor->Pagina()->textCursor().hasSelection());
  QTest::keyClick(visor->Pagina(), Qt::Key_Return);
  EXPECT_EQ(visor->PaginaActual(), "/tablas_trabajo.htm");
  EXPECT_EQ(contenido->currentItem()->text(0), QString("Las tablas de trabajo"));
}

TEST_F(AyudaTest, MissingOrDamagedHelpFileIsNamedAndTheProgramGoesOn) {
  ui::TMForm& ventana = Ventana(programa_.path());
  const fs::path archivo = programa_ / "RACIMA.chm";
  struct Caso {
    const char* nombre;
    std::optional<std::string> bytes;  // none: no file
    const char* dice;
  };
  const std::string bueno = test::ReadFile(kAyuda);
  const Caso casos[] = {
      {"sin archivo", std::nullopt, "No se encuentra el archivo de ayuda"},
      {"truncado", bueno.substr(0, bueno.size() / 3), "está dañado"},
      {"otro archivo", std::string("no es ayuda"), "está dañado"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.bytes)
      test::WriteFile(archivo, *c.bytes);
    else
      fs::remove(archivo);
    GuionModal guion({GuionModal::Aceptar(), GuionModal::Aceptar()});
    QTest::mouseClick(BotonAyuda(), Qt::LeftButton);
    QTest::keyClick(&ventana, Qt::Key_F1);
    ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
    ASSERT_EQ(guion.Vistos().size(), 2u);
    for (const GuionModal::Visto& visto : guion.Vistos()) {
      EXPECT_EQ(visto.clase, QString("QMessageBox"));
      EXPECT_THAT(visto.texto.toStdString(), HasSubstr(archivo.string()));
      EXPECT_THAT(visto.texto.toStdString(), HasSubstr(c.dice));
    }
    EXPECT_TRUE(Visor() == nullptr || !Visor()->isVisible());
    EXPECT_TRUE(ventana.isVisible());
  }
  // Once the file is there, help works in the same run.
  fs::copy_file(kAyuda, archivo, fs::copy_options::overwrite_existing);
  QTest::keyClick(&ventana, Qt::Key_F1);
  ASSERT_NE(Visor(), nullptr);
  EXPECT_TRUE(Visor()->isVisible());
  EXPECT_EQ(Visor()->PaginaActual(), "/ventana_principal.htm");
}

// F1 in the time-frame chooser opens topic 3 in a viewer that takes input
// while the chooser is up, before and after a press of the help button; the
// viewer outlives the chooser.
TEST_F(AyudaTest, F1InTheChooserOpensAViewerThatTakesInput) {
  ui::TMForm& ventana = Ventana(kAyuda.parent_path());
  const fs::path documento = test::SourceDir() / "data/muestra/centro.xml";
  platform::XmlDocument cargado;
  ASSERT_TRUE(cargado.Load(documento));
  // A click where the user would click: through the window, so that a
  // window blocked by the modal dialog does not get it.
  // Whether a click on line `fila` of the contents, made through the window
  // as the user makes it, brings its page: a window blocked by a modal
  // dialog does not get it.
  auto clicLlega = [](ui::VisorAyuda& visor, int fila) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&visor));
    QTreeWidget* contenido = visor.Contenido();
    QTreeWidgetItem* item = contenido->topLevelItem(fila);
    const QPoint punto =
        contenido->viewport()->mapTo(&visor, contenido->visualItemRect(item).center());
    QTest::mouseMove(visor.windowHandle(), punto);
    QTest::mouseClick(visor.windowHandle(), Qt::LeftButton, {}, punto);
    QApplication::processEvents();
    return QString::fromStdString(visor.PaginaActual()) == item->data(0, Qt::UserRole).toString();
  };

  for (const bool botonAntes : {false, true}) {
    SCOPED_TRACE(botonAntes ? "after the help button" : "first help of the run");
    if (botonAntes) {
      QTest::mouseClick(BotonAyuda(), Qt::LeftButton);
      ASSERT_TRUE(Visor()->isVisible());
    }
    std::string pagina, tras;
    bool visible = false;
    {
      ui::TPlantillas plantillas(cargado, documento, *ayuda_, &ventana);
      QTimer::singleShot(0, &plantillas, [&] {
        QTest::keyClick(&plantillas, Qt::Key_F1);
        ui::VisorAyuda* visor = Visor();
        if (visor != nullptr && QTest::qWaitForWindowExposed(visor)) {
          visible = visor->isVisible();
          pagina = visor->PaginaActual();
          tras = clicLlega(*visor, 4) ? "clicked" : "blocked";
        }
        plantillas.findChild<QListWidget*>(QStringLiteral("ListBox2"))->item(0)->setSelected(true);
        plantillas.close();
      });
      plantillas.exec();
      ASSERT_TRUE(plantillas.SeleccionValida);
    }
    EXPECT_TRUE(visible);
    EXPECT_EQ(pagina, "/ventana_principal.htm");
    EXPECT_EQ(tras, "clicked");
    // The chooser is gone; the viewer stays, a window of its own.
    ui::VisorAyuda* visor = Visor();
    ASSERT_NE(visor, nullptr);
    EXPECT_TRUE(visor->isVisible());
    EXPECT_EQ(visor->parentWidget(), nullptr);
    QTest::keyClick(&ventana, Qt::Key_F1);
    EXPECT_EQ(visor->PaginaActual(), "/ventana_principal.htm");
    EXPECT_TRUE(clicLlega(*visor, 2));
    visor->hide();
  }
}

TEST_F(AyudaTest, UnknownTopicIsReported) {
  Ventana(kAyuda.parent_path());
  GuionModal guion({GuionModal::Aceptar()});
  ayuda_->AbrirTemaAyuda(ui::kArchivoAyuda, 99);
  ASSERT_TRUE(EsperarHasta([&] { return guion.Terminado(); }));
  ASSERT_EQ(guion.Vistos().size(), 1u);
  EXPECT_THAT(guion.Vistos()[0].texto.toStdString(), HasSubstr("no tiene el tema 99"));
  EXPECT_THAT(guion.Vistos()[0].texto.toStdString(), HasSubstr("RACIMA.chm"));
}

}  // namespace
}  // namespace trasvelo
