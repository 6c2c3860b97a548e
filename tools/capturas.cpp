// Pictures of the windows for the help pages, taken on a virtual X display:
//
//   xvfb-run -a capturas CARPETA MUESTRA.xml NIVELLARI.dbf RESOLVER
//
// Runs the sample through an import (frames JM and JT), the demonstration
// solver RESOLVER and an export, in temporary folders, and writes into
// CARPETA: ventana_principal.png, dialogo_archivo.png, informe.png (the
// export's report) and marcos.png (the chooser with five frames).
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/EstadoPrograma.h"
#include "core/MainForm.h"
#include "core/Mensajes.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/Importacion.h"
#include "platform/AtomicFile.h"
#include "ui/Ayuda.h"
#include "ui/Dialogos.h"
#include "ui/TMForm.h"
#include "ui/TPlantillas.h"
#include "ui/Traducciones.h"
#include "ui/VentanaInforme.h"

namespace {

namespace fs = std::filesystem;
using namespace trasvelo;

class SinAyuda : public ui::Ayuda {
 public:
  void AbrirIndiceAyuda(const std::string&) override {}
  void AbrirTemaAyuda(const std::string&, int) override {}
};

// Answers the runs as the user of the demo would, without windows.
class Guion : public core::InterfazUsuario {
 public:
  explicit Guion(fs::path archivo) : archivo_(std::move(archivo)) {}
  std::optional<fs::path> ElegirArchivo(const core::DialogoArchivo&) override { return archivo_; }
  void MostrarMensaje(const std::string& texto) override { std::printf("%s\n", texto.c_str()); }
  void MostrarError(const std::string& texto) override {
    std::fprintf(stderr, "Error: %s\n", texto.c_str());
  }
  void CursorEspera(bool) override {}
  core::EleccionMarcos ElegirMarcos(const platform::XmlDocument&, const fs::path&,
                                    size_t) override {
    return {true, "JM        JT        "};
  }
  bool ConfirmarCambiosCodigos(const core::CambiosCodigos&) override { return true; }
  void DesactivarBotones() override {}
  void CerrarVentana() override {}

 private:
  fs::path archivo_;
};

bool Guardar(QWidget& ventana, const fs::path& archivo) {
  QTest::qWait(300);  // painted, fonts and icons loaded
  const bool bien = ventana.grab().save(QString::fromStdString(archivo.string()), "PNG");
  std::printf("%s %s\n", bien ? "Escrita" : "NO escrita", archivo.string().c_str());
  return bien;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(ui::kTituloAplicacion));
  ui::InstalarTraducciones(aplicacion);
  if (argc != 5) {
    std::fprintf(stderr, "Uso: capturas CARPETA MUESTRA.xml NIVELLARI.dbf RESOLVER\n");
    return 2;
  }
  const fs::path salida = fs::absolute(argv[1]);
  const fs::path base =
      fs::temp_directory_path() / ("trasvelo-capturas-" + std::to_string(getpid()));
  const fs::path trabajo = base / "VTEMP", programa = base / "programa",
                 documentos = base / "Documentos";
  for (const auto& carpeta : {trabajo, programa, documentos})
    fs::create_directories(carpeta);
  fs::copy_file(argv[3], programa / "NIVELLARI.dbf");
  const fs::path muestra = documentos / "centro.xml";
  fs::copy_file(argv[2], muestra);

  // The demo's runs, for a report as the user meets it.
  core::EstadoPrograma estado(core::Directorios{trabajo, programa});
  core::FormCreate(estado, {});
  Guion guion(muestra);
  core::Importar(estado, guion);
  const std::string resolver = std::string(argv[4]) + " '" + trabajo.string() + "' >/dev/null";
  if (std::system(resolver.c_str()) != 0) {
    std::fprintf(stderr, "Error: el resolvedor de demostración ha fallado\n");
    return 1;
  }
  core::EstadoPrograma exportacion(core::Directorios{trabajo, programa});
  core::FormCreate(exportacion, {});
  core::Exportar(exportacion, guion);

  bool bien = true;
  SinAyuda ayuda;
  core::EstadoPrograma vacio(core::Directorios{trabajo, programa});
  ui::TMForm ventana(vacio, {}, ayuda);
  ventana.show();
  bien &= Guardar(ventana, salida / "ventana_principal.png");

  // The file dialog as the import opens it, at the document chosen last.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(500, [&] {
      if (QWidget* dialogo = QApplication::activeModalWidget()) {
        bien &= Guardar(*dialogo, salida / "dialogo_archivo.png");
        qobject_cast<QDialog*>(dialogo)->reject();
      }
    });
  });
  core::DialogoArchivo dialogo;
  dialogo.etiqueta = core::mensajes::kEtiquetaImportacion;
  dialogo.inicial = muestra;
  ui::ElegirArchivo(&ventana, dialogo);

  ui::VentanaInforme informe(exportacion.informe, documentos);
  if (QTreeWidgetItem* grupo = informe.Arbol()->topLevelItem(0)) {
    grupo->setExpanded(true);  // a group opened, as the user does
  }
  informe.show();
  bien &= Guardar(informe, salida / "informe.png");
  informe.close();

  // The chooser over five frames, one with a long name, the second pointed at.
  const fs::path cinco = documentos / "cinco.xml";
  platform::WriteFileAtomically(cinco, R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO><BLOQUE_DATOS><grupo_datos seq="JORNADAS_ESCOLARES">
<grupo_datos><dato>JM</dato><dato>Jornada de mañana de ESO y Bachillerato</dato><dato>15/09/2026</dato><dato>23/06/2027</dato></grupo_datos>
<grupo_datos><dato>JT</dato><dato>Tarde</dato><dato>15/09/2026</dato><dato>23/06/2027</dato></grupo_datos>
<grupo_datos><dato>JN</dato><dato>Nocturno</dato><dato>01/10/2026</dato><dato>31/05/2027</dato></grupo_datos>
<grupo_datos><dato>JCF</dato><dato>Ciclos formativos</dato><dato>15/09/2026</dato><dato>20/06/2027</dato></grupo_datos>
<grupo_datos><dato>JVERANO2027</dato><dato>Verano</dato><dato>01/07/2027</dato><dato>31/07/2027</dato></grupo_datos>
</grupo_datos><grupo_datos seq="TRAMOS_HORARIOS">
<grupo_datos><dato>1</dato><dato>08:00-08:55</dato><dato>480</dato><dato>535</dato><dato>JM</dato></grupo_datos>
<grupo_datos><dato>2</dato><dato>08:55-09:50</dato><dato>535</dato><dato>590</dato><dato>JM</dato></grupo_datos>
<grupo_datos><dato>3</dato><dato>09:50-10:45</dato><dato>590</dato><dato>645</dato><dato>JM</dato></grupo_datos>
<grupo_datos><dato>4</dato><dato>16:00-16:55</dato><dato>960</dato><dato>1015</dato><dato>JT</dato></grupo_datos>
</grupo_datos></BLOQUE_DATOS></SERVICIO>
)");
  platform::XmlDocument documentoCinco;
  documentoCinco.Load(cinco);
  ui::TPlantillas marcos(documentoCinco, cinco, ayuda, nullptr, 5);
  marcos.show();
  QTest::qWait(200);
  if (auto* lista = marcos.findChild<QListWidget*>("ListBox2"); lista && lista->count() > 0) {
    lista->item(0)->setSelected(true);
  }
  bien &= Guardar(marcos, salida / "marcos.png");
  marcos.hide();

  std::error_code ec;
  fs::remove_all(base, ec);
  return bien ? 0 : 1;
}
