// The import run through a scripted user interface: the file dialog, the
// checks before any table is dropped, the end of a run in every way, the
// start-up and closing handlers, and the sample school end to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PasosFixture.h"
#include "core/Catalogo.h"
#include "core/MainForm.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Importacion.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "support/InterfazGuionizada.h"
#include "support/TablaRetenida.h"
#include "support/TablasLibres.h"
#include "support/TableDump.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The smallest document a run completes with: one subject, one employee, one frame JM and its two
// slots. Tests copy it and change it by position, so the order matters: index 2 is
// JORNADAS_ESCOLARES and index 3 is TRAMOS_HORARIOS.
const std::vector<GrupoPrueba> kDocumentoSencillo = {
    {"MATERIAS", {{"M1", "Matemáticas"}}},
    {"EMPLEADOS", {{"E1", "Pérez", "Ana"}}},
    {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "15/09/2026", "23/06/2027"}}},
    {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}, {"2", "2ª", "535", "590", "JM"}}},
};

// Builds on PasosTest, which supplies the state, the working and program folders and the table
// readers. The constructor writes a level table with the single level 101. A later test finds that
// table as NIVELLARI.dbf in the program folder.
class ImportacionTest : public PasosTest {
 protected:
  ImportacionTest() { CrearNiveles({{101, "1ESO", "ESO"}}); }

  // Each call writes the XML built from the groups into a folder apart from the working one. A
  // second call with the same name replaces the first file.
  fs::path Documento(const std::vector<GrupoPrueba>& grupos,
                     const std::string& nombre = "centro.xml") {
    fs::path archivo = documentos / nombre;
    WriteFile(archivo, DocumentoXml(grupos));
    return archivo;
  }
  // The file dialog answers from the queue in ui.archivos, so an answer must be queued before this
  // call. EjecutarCon queues it and then runs.
  void Ejecutar() { core::Importar(estado, ui); }
  void EjecutarCon(const fs::path& archivo) {
    ui.archivos.push_back(archivo);
    Ejecutar();
  }
  // True when no table in either the working or the program folder is still held open.
  bool TablasCerradas() const { return TablasLibres(trabajo.path(), programa.path()); }

  // A run that failed without touching anything: the cursor back, every
  // table closed, the run result and the working folder as they were, and
  // nothing reported as done.
  void EsperarNadaHecho(const Instantanea& antes) {
    EXPECT_THAT(ui.llamadas, Not(Contains("Mensaje: Proceso finalizado")));
    EXPECT_THAT(ui.llamadas, Not(Contains("DesactivarBotones")));
    EXPECT_THAT(ui.llamadas, Not(Contains("CerrarVentana")));
    // Equal counts rather than exact calls, so this holds both for a run that failed before the
    // hour-glass appeared and for one that failed after it, as long as each "on" was matched by an
    // "off".
    EXPECT_EQ(ui.Veces("Cursor: 1"), ui.Veces("Cursor: 0"));
    EXPECT_EQ(estado.resultado, 0);
    EXPECT_TRUE(TablasCerradas());
    // The snapshot is compared after a 20 ms pause in the callers. A table rewritten with the same
    // contents therefore still shows up as changed.
    EXPECT_EQ(Fotografiar(trabajo.path()), antes);
  }

  // Documents are kept out of the working folder so that writing them never changes its snapshot.
  TempDir documentos;
  InterfazGuionizada ui;
};

// What escapes a window's handler: the hour-glass goes, then the error box
// with the message; a handler that ends well shows nothing.
TEST(EjecutarManejador, AnEscapedErrorRestoresTheCursorAndShowsTheErrorBox) {
  InterfazGuionizada ui;
  core::EjecutarManejador(ui, [&] {
    ui.CursorEspera(true);
    throw std::runtime_error("la tabla PROFT.DBF está en uso");
  });
  // The handler's own call is recorded first. The cursor is then restored before the error box
  // appears, so the box never shows under the hour-glass.
  EXPECT_EQ(ui.llamadas, (std::vector<std::string>{"Cursor: 1", "Cursor: 0",
                                                   "Error: la tabla PROFT.DBF está en uso"}));
  // A fresh interface, so the check sees only the calls of the handler that ends well.
  InterfazGuionizada tranquila;
  core::EjecutarManejador(tranquila, [] {});
  EXPECT_TRUE(tranquila.llamadas.empty());
}

TEST_F(ImportacionTest, ACompletedRunReportsAndDisablesTheButtons) {
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    SCOPED_TRACE(modo);
    ui = InterfazGuionizada();
    estado.modoEjecucion = modo;
    estado.resultado = 0;
    // The second mode runs over the tables left by the first, so a completed run also works over
    // existing output.
    EjecutarCon(Documento(kDocumentoSencillo));

    std::vector<std::string> esperadas = {"ElegirArchivo", "Cursor: 1", "Cursor: 0",
                                          "Mensaje: Proceso finalizado — 1 aviso",
                                          "DesactivarBotones"};
    // The hosted mode adds one step after the buttons are disabled: it closes the window.
    if (modo == core::kModoHospedado)
      esperadas.push_back("CerrarVentana");
    EXPECT_EQ(ui.llamadas, esperadas);
    // 1 is the result of a completed run; the failure tests expect 0 or -1.
    EXPECT_EQ(estado.resultado, 1);
    EXPECT_EQ(estado.ArchivoXML, documentos / "centro.xml");
    EXPECT_TRUE(TablasCerradas());
    for (const core::catalogo::Tabla* tabla : core::catalogo::kTablas)
      EXPECT_TRUE(Existe(std::string(tabla->nombre))) << tabla->nombre;
    // One row, from the single employee E1 of the document.
    EXPECT_EQ(Columna("PROFT", "ABREV").size(), 1u);
    EXPECT_EQ(Columna("DIASHORAST", "DIHO").size(), 14u);
  }
  // The interface is replaced in each pass of the loop, so only the last run's single dialog
  // remains to check.
  ASSERT_EQ(ui.dialogos.size(), 1u);
  EXPECT_EQ(ui.dialogos[0].titulo, "Archivo XML");
  EXPECT_EQ(ui.dialogos[0].filtro, "*.xml");
  EXPECT_EQ(ui.dialogos[0].extension, "xml");
}

// What a run writes is what the catalogue lists, field for field as the
// engine stores it, and the copy made before the next run holds all of it.
TEST_F(ImportacionTest, TheCatalogueListsWhatARunWritesAndTheCopyHoldsIt) {
  // A table that is not in the catalogue, planted before the run; the run must remove it.
  WriteFile(trabajo / "JORNADAS.DBF", "de una versión anterior");
  EjecutarCon(Documento(kDocumentoSencillo));
  ASSERT_EQ(estado.resultado, 1) << ::testing::PrintToString(ui.llamadas);

  std::set<std::string> escritas;
  for (const auto& entrada : fs::directory_iterator(trabajo.path())) {
    const std::string nombre = entrada.path().filename().string();
    if (nombre.starts_with("."))
      continue;  // the run's reservation
    escritas.insert(nombre);
    // kArchivoCambios is the one file the run writes that is not a table.
    if (nombre == core::kArchivoCambios)
      continue;  // the list of the codes the run gave another meaning, beside the tables
    // The lookup uses the file stem, and Buscar ignores letter case (see the Catalogo test), so
    // ".DBF" names match.
    EXPECT_NE(core::catalogo::Buscar(entrada.path().stem().string()), nullptr)
        << nombre << " is no catalogue table";
  }
  std::set<std::string> esperadas{core::kArchivoCambios};
  for (const core::catalogo::Tabla* tabla : core::catalogo::kTablas) {
    SCOPED_TRACE(std::string(tabla->nombre));
    // A table with indices has a companion .MDX file, so both must be written.
    esperadas.insert(tabla->Archivo());
    if (!tabla->indices.empty())
      esperadas.insert(std::string(tabla->nombre) + ".MDX");
    platform::Table leida(trabajo.path(), tabla->Archivo());
    leida.Open(platform::OpenMode::Shared);
    ASSERT_EQ(leida.Fields().size(), tabla->campos.size());
    for (size_t i = 0; i < tabla->campos.size(); ++i) {
      const core::catalogo::Campo& campo = tabla->campos[i];
      const platform::FieldInfo& info = leida.Fields()[i];
      EXPECT_EQ(info.name, campo.nombre);
      // Maps the catalogue type to the dBASE field letter: Text is 'C', Logical is 'L', and any
      // other type is 'N'.
      EXPECT_EQ(info.type, campo.tipo == platform::FieldType::Text      ? 'C'
                           : campo.tipo == platform::FieldType::Logical ? 'L'
                                                                        : 'N')
          << campo.nombre;
      EXPECT_EQ(info.width, campo.ancho) << campo.nombre;
      EXPECT_EQ(info.decimals, campo.decimales) << campo.nombre;
    }
  }
  // An exact set match: an extra file, a missing file or a surviving JORNADAS.DBF each fail here.
  EXPECT_EQ(escritas, esperadas) << "JORNADAS.DBF is removed by the run";

  // A copy before a run holds every catalogue table present, and the old
  // table the run removes.
  WriteFile(trabajo / "JORNADAS.DBF", "de una versión anterior");
  // Planted again after the run, so the copy must also hold a table that is not in the catalogue.
  esperadas.insert("JORNADAS.DBF");
  TempDir datos;
  // CopiarTablas returns the folder it made under the copies path; an empty result fails the test.
  const std::optional<fs::path> copia = core::CopiarTablas(datos / "copias", trabajo.path());
  ASSERT_TRUE(copia);
  std::set<std::string> copiadas;
  for (const auto& entrada : fs::directory_iterator(*copia))
    copiadas.insert(entrada.path().filename().string());
  EXPECT_EQ(copiadas, esperadas);
}

// A field name that a table of the catalogue does not have fails where it is
// resolved; in a constant, the build fails.
TEST(Catalogo, AMisspeltFieldIsAnError) {
  // Because it is constexpr, a misspelt name here makes the throw happen during constant
  // evaluation, and that fails the build.
  constexpr core::catalogo::CampoDe nombre =
      core::catalogo::Resolver(core::catalogo::kProft, "NOMBRE");
  EXPECT_EQ(nombre.posicion, 1u);
  EXPECT_EQ(nombre.campo().ancho, 80);
  EXPECT_THROW(core::catalogo::Resolver(core::catalogo::kProft, "NOMBER"), std::invalid_argument);
  // Field names are matched with their exact case, while Buscar for tables ignores case ("proft"
  // finds kProft).
  EXPECT_THROW(core::catalogo::Resolver(core::catalogo::kProft, "nombre"), std::invalid_argument);
  EXPECT_EQ(core::catalogo::Buscar("proft"), &core::catalogo::kProft);
  EXPECT_EQ(core::catalogo::Buscar("SOLUC"), nullptr);
}

TEST_F(ImportacionTest, ARelativeChoiceBecomesAFullPath) {
  Documento(kDocumentoSencillo);
  const fs::path antes = fs::current_path();
  // The dialog answers with a bare file name resolved against this folder. The earlier folder is
  // restored before the checks, so later tests are not affected.
  fs::current_path(documentos.path());
  EjecutarCon("centro.xml");
  fs::current_path(antes);
  // The stored choice is the full path, not the name that was typed.
  EXPECT_EQ(estado.ArchivoXML, documentos / "centro.xml");
  EXPECT_EQ(estado.resultado, 1);
}

// Each case gives no usable file. The interactive mode keeps result 0 and leaves the window open.
// The hosted mode sets -1 and closes the window.
TEST_F(ImportacionTest, WithoutAFileTheRunEndsAtOnce) {
  struct Caso {
    const char* nombre;
    int modo;
    std::optional<fs::path> respuesta;  // nothing: the dialog cancelled
    fs::path anterior;                  // ArchivoXML before the run
    int resultado;
    bool cierra;
  };
  const fs::path falta = documentos / "no-existe.xml";
  const std::vector<Caso> casos = {
      {"cancelled, nothing chosen before, interactive", core::kModoInteractivo, {}, {}, 0, false},
      {"cancelled, nothing chosen before, hosted", core::kModoHospedado, {}, {}, -1, true},
      {"a missing file typed, interactive", core::kModoInteractivo, falta, {}, 0, false},
      {"a missing file typed, hosted", core::kModoHospedado, falta, {}, -1, true},
      {"cancelled, an earlier choice gone since", core::kModoHospedado, {}, falta, -1, true},
      {"a folder chosen", core::kModoInteractivo, documentos.path(), {}, 0, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    ui = InterfazGuionizada();
    ui.archivos.push_back(caso.respuesta);
    estado.modoEjecucion = caso.modo;
    estado.resultado = 0;
    estado.ArchivoXML = caso.anterior;
    Ejecutar();
    std::vector<std::string> esperadas = {"ElegirArchivo", "Mensaje: No existe archivo"};
    if (caso.cierra)
      esperadas.push_back("CerrarVentana");
    EXPECT_EQ(ui.llamadas, esperadas);
    EXPECT_EQ(estado.resultado, caso.resultado);
    // A typed answer is stored even when it does not exist; a cancelled dialog keeps the earlier
    // value.
    EXPECT_EQ(estado.ArchivoXML, caso.respuesta ? *caso.respuesta : caso.anterior);
    // The fixture makes no working tables, so the folder must still be empty.
    EXPECT_THAT(Fotografiar(trabajo.path()), IsEmpty());
  }
}

TEST_F(ImportacionTest, ACancelledDialogReusesTheEarlierChoice) {
  const fs::path archivo = Documento(kDocumentoSencillo);
  estado.ArchivoXML = archivo;
  // nullopt stands for a cancelled dialog; the run then uses the ArchivoXML set above.
  ui.archivos.push_back(std::nullopt);
  Ejecutar();
  EXPECT_EQ(estado.ArchivoXML, archivo);
  EXPECT_EQ(estado.resultado, 1);
  EXPECT_THAT(ui.Mensajes(), ElementsAre("Proceso finalizado — 1 aviso"));
}

TEST_F(ImportacionTest, TheLevelTableIsFoundWhateverItsLetterCase) {
  const fs::path archivo = Documento(kDocumentoSencillo);
  const fs::path niveles = programa / "NIVELLARI.dbf";
  // A lower-case name with an upper-case extension. On a file system that respects case, the run
  // succeeding proves the lookup ignores case.
  fs::rename(niveles, programa / "nivellari.DBF");
  EjecutarCon(archivo);
  EXPECT_EQ(estado.resultado, 1);

  // Gone altogether: the message, and the tables of the earlier run stay
  // as they were, in both run modes.
  fs::remove(programa / "nivellari.DBF");
  const Instantanea antes = Fotografiar(trabajo.path());
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    ui = InterfazGuionizada();
    estado.modoEjecucion = modo;
    estado.resultado = 0;
    EjecutarCon(archivo);
    // The level table is checked before the hour-glass appears. In the hosted mode, unlike a
    // missing document, the run neither closes the window nor sets -1.
    EXPECT_THAT(
        ui.llamadas,
        ElementsAre("ElegirArchivo",
                    "Mensaje: ATENCIÓN - NIVELLARI.DBF No encontrado - Reinstale TRASVELO"));
    EXPECT_EQ(estado.resultado, 0);
  }
  EXPECT_EQ(Fotografiar(trabajo.path()), antes);
}

TEST_F(ImportacionTest, ADocumentThatCannotCompleteAnImportIsRefusedBeforeAnyTableIsDropped) {
  // This first run makes the tables that every refused document must leave untouched.
  EjecutarCon(Documento(kDocumentoSencillo));
  ASSERT_EQ(estado.resultado, 1);
  std::this_thread::sleep_for(
      std::chrono::milliseconds(20));  // so that a rewrite shows in the times
  const Instantanea antes = Fotografiar(trabajo.path());

  struct Caso {
    const char* nombre;
    std::string contenido;
    std::string causa;
  };
  std::vector<GrupoPrueba> sinMarcos = kDocumentoSencillo;
  // Index 2 is JORNADAS_ESCOLARES in kDocumentoSencillo, so this document has no frames at all.
  sinMarcos.erase(sinMarcos.begin() + 2);
  const std::vector<Caso> casos = {
      {"does not parse", "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"MATERIAS\">",
       "no es un documento XML válido"},
      {"empty file", "", "no es un documento XML válido"},
      {"no time frame", DocumentoXml(sinMarcos), "JORNADAS_ESCOLARES"},
      {"an empty frame group", DocumentoXml({{"JORNADAS_ESCOLARES", {}}}), "JORNADAS_ESCOLARES"},
  };
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    for (const auto& caso : casos) {
      // The hosted mode is the non-zero one, so only hosted passes get the suffix.
      SCOPED_TRACE(std::string(caso.nombre) + (modo ? " hosted" : ""));
      ui = InterfazGuionizada();
      estado.modoEjecucion = modo;
      estado.resultado = 0;
      const fs::path archivo = documentos / "malo.xml";
      WriteFile(archivo, caso.contenido);
      EjecutarCon(archivo);
      ASSERT_EQ(ui.Errores().size(), 1u) << ::testing::PrintToString(ui.llamadas);
      // The error names both the document's path and the cause.
      EXPECT_THAT(ui.Errores()[0], HasSubstr(archivo.string()));
      EXPECT_THAT(ui.Errores()[0], HasSubstr(caso.causa));
      EsperarNadaHecho(antes);
    }
  }
}

// The end of a run stopped by an error inside a step.
void EsperarFinConError(const InterfazGuionizada& ui, const std::string& mensaje) {
  // At least the dialog, the cursor on, the cursor off and the error. Other calls, such as the
  // frame chooser, may come in between.
  ASSERT_GE(ui.llamadas.size(), 4u) << ::testing::PrintToString(ui.llamadas);
  EXPECT_EQ(ui.llamadas.front(), "ElegirArchivo");
  EXPECT_EQ(ui.llamadas[1], "Cursor: 1");
  // The cursor goes off just before the error box, the same order EjecutarManejador keeps.
  EXPECT_EQ(ui.llamadas[ui.llamadas.size() - 2], "Cursor: 0");
  EXPECT_THAT(ui.llamadas.back(), HasSubstr("Error: "));
  EXPECT_THAT(ui.llamadas.back(), HasSubstr(mensaje));
  EXPECT_THAT(ui.llamadas, Not(Contains("Mensaje: Proceso finalizado")));
  EXPECT_THAT(ui.llamadas, Not(Contains("DesactivarBotones")));
  EXPECT_THAT(ui.llamadas, Not(Contains("CerrarVentana")));
}

TEST_F(ImportacionTest, AnErrorInAStepEndsTheRunWithItsMessage) {
  std::vector<GrupoPrueba> claveMala = kDocumentoSencillo;
  // "1O1" has a letter O in its middle, so the course key does not convert to a number.
  claveMala.push_back({"CURSOS_DEL_CENTRO", {{"1O1", "1º ESO"}}});
  std::vector<GrupoPrueba> horaMala = kDocumentoSencillo;
  // A third slot whose start time is "10:00", which does not convert to an integer.
  horaMala[3].registros.push_back({"3", "3ª", "10:00", "11:00", "JM"});

  struct Caso {
    const char* nombre;
    std::vector<GrupoPrueba> documento;
    std::string mensaje;
    const char* tablaVacia;  // a table that the failing step left empty
  };
  const std::vector<Caso> casos = {
      // The conversion's message, and where its text was found.
      {"a course key that is not a number", claveMala,
       "Error: '1O1' is not a valid integer value, en el grupo CURSOS_DEL_CENTRO del documento, "
       "registro 1, valor 0 (V0)",
       "GRUPOST"},
      {"a slot time that is not a number", horaMala,
       "Error: '10:00' is not a valid integer value, en el grupo TRAMOS_HORARIOS del documento, "
       "registro 3, valor 2 (V2)",
       "PERIODOS"},
  };
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(caso.nombre) + (modo ? " hosted" : ""));
      ui = InterfazGuionizada();
      estado.modoEjecucion = modo;
      estado.resultado = 0;
      EjecutarCon(Documento(caso.documento));
      EsperarFinConError(ui, caso.mensaje);
      EXPECT_EQ(estado.resultado, 0);
      EXPECT_TRUE(TablasCerradas());
      // The failing step left its own table empty, not half written.
      EXPECT_THAT(Leer(caso.tablaVacia, {}), IsEmpty());
    }
  }
}

// The frames are chosen before the first table is copied or dropped: a run
// that ends in the time-frame chooser, however it ends there, leaves every
// working table as it was. A chooser abandoned under the user (the window
// or the application is closing) ends the run quietly as a failed one.
TEST_F(ImportacionTest, ARunThatEndsInTheChooserLeavesTheWorkingTablesAsTheyWere) {
  std::vector<GrupoPrueba> dosMarcos = kDocumentoSencillo;
  // A second frame with no dates, so the run must ask which frames to use.
  dosMarcos[2].registros.push_back({"JT", "Tarde", "", ""});
  const fs::path archivo = Documento(dosMarcos);
  // A choice is a run of codes, each padded to ten characters: "JM" plus eight spaces. "JM
  // JT        " chooses both.
  ui.marcos = {Eleccion("JM        ")};
  EjecutarCon(archivo);
  ASSERT_EQ(estado.resultado, 1);
  std::this_thread::sleep_for(
      std::chrono::milliseconds(20));  // so that a rewrite shows in the times
  const Instantanea antes = Fotografiar(trabajo.path());
  TempDir datos;
  estado.directorios.copias = datos / "copias";

  struct Caso {
    const char* nombre;
    std::deque<core::EleccionMarcos> marcos;
    std::string falloMarcos;  // also the error the run shows
  };
  // A case with no scripted choices and a failure text stands for a chooser that reports the error
  // itself; that text is also the error the run shows.
  const std::vector<Caso> casos = {
      {"abandoned at once", {Abandono()}, ""},
      {"abandoned after an invalid choice", {Eleccion("", false), Abandono()}, ""},
      {"the chooser finds nothing to offer", {}, "el archivo ha cambiado"},
  };
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(caso.nombre) + (modo ? " hosted" : ""));
      ui = InterfazGuionizada();
      ui.marcos = caso.marcos;
      ui.falloMarcos = caso.falloMarcos;
      estado.modoEjecucion = modo;
      estado.resultado = 0;
      EjecutarCon(archivo);
      if (caso.falloMarcos.empty()) {
        EXPECT_THAT(ui.Errores(), IsEmpty());
        // An invalid choice asks again, but an abandoned one does not. Every scripted answer must
        // therefore be used up and nothing left over.
        EXPECT_TRUE(ui.marcos.empty()) << "asked again after the chooser was abandoned";
      } else {
        EXPECT_THAT(ui.Errores(), ElementsAre(HasSubstr(caso.falloMarcos)));
      }
      EXPECT_THAT(ui.Mensajes(), IsEmpty());
      EsperarNadaHecho(antes);
      EXPECT_FALSE(fs::exists(*estado.directorios.copias)) << "a copy was made";
    }
  }
}

TEST_F(ImportacionTest, AWorkingTableHeldByAnotherProgramStopsTheRunAndALaterRunCompletes) {
  const fs::path archivo = Documento(kDocumentoSencillo);
  EjecutarCon(archivo);
  ASSERT_EQ(estado.resultado, 1);

  for (const std::string tabla : {"PROFT", "DIASHORAST"}) {
    SCOPED_TRACE(tabla);
    estado.resultado = 0;
    estado.modoEjecucion = core::kModoHospedado;
    {
      // Holds the table open from outside the run until the end of this block.
      TablaRetenida velmora(trabajo.path(), tabla);
      ASSERT_TRUE(velmora.Abierta());
      ui = InterfazGuionizada();
      EjecutarCon(archivo);
      // The error names the held table. In the hosted mode the failure neither closes the window
      // nor sets -1 (the result stays 0).
      EsperarFinConError(ui, tabla);
      EXPECT_EQ(estado.resultado, 0);
    }
    // Released: the run's own tables were closed, so nothing holds them now.
    EXPECT_TRUE(TablasCerradas());
    ui = InterfazGuionizada();
    EjecutarCon(archivo);
    // Once the hold is gone, the same document completes. So the failed run left no lock of its
    // own behind.
    EXPECT_THAT(ui.Mensajes(), ElementsAre(StartsWith("Proceso finalizado")));
    EXPECT_EQ(estado.resultado, 1);
  }
}

TEST(FormCreate, ReadsTheCommandLine) {
  struct Caso {
    std::vector<std::string> argumentos;
    int modo;
    std::optional<uint64_t> anfitriona;
    std::optional<std::string> error;
  };
  // Each case gives the arguments, the mode, the window id and any error. Only exactly two
  // arguments make mode 2. The first word can be anything, and the id is read as hex in any case
  // ("FFfF" gives 0xffff).
  const std::vector<Caso> casos = {
      {{}, 0, {}, {}},
      {{"exportar"}, 0, {}, {}},
      {{"exportar", "1a2b", "x"}, 0, {}, {}},
      {{"exportar", "1a2b"}, 2, 0x1a2b, {}},
      {{"EXPORTAR", "1A2B"}, 2, 0x1a2b, {}},
      {{"cualquiera", "FFfF"}, 2, 0xffff, {}},
      {{"exportar", "xyz"},
       0,
       {},
       "El identificador de ventana 'xyz' no es un número hexadecimal: la ventana se abre "
       "aparte, sin integrarse en el programa de horarios, y al cerrarla no se le comunica "
       "ningún resultado."},
      {{"exportar", "0x1a"},
       0,
       {},
       "El identificador de ventana '0x1a' no es un número hexadecimal: la ventana se abre "
       "aparte, sin integrarse en el programa de horarios, y al cerrarla no se le comunica "
       "ningún resultado."},
      {{"exportar", ""},
       0,
       {},
       "El identificador de ventana '' no es un número hexadecimal: la ventana se abre "
       "aparte, sin integrarse en el programa de horarios, y al cerrarla no se le comunica "
       "ningún resultado."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(::testing::PrintToString(caso.argumentos));
    TempDir dir;
    core::EstadoPrograma estado(core::Directorios{dir.path(), dir.path()});
    // These values are set so the test can show that FormCreate resets the result and clears both
    // code lists in every case.
    estado.resultado = 5;
    estado.ListaCod.insert("M");
    estado.ListaCodLargoNombre.insert("M");
    core::Arranque arranque = core::FormCreate(estado, caso.argumentos);
    EXPECT_EQ(estado.modoEjecucion, caso.modo);
    EXPECT_EQ(arranque.ventanaAnfitriona, caso.anfitriona);
    EXPECT_EQ(arranque.error, caso.error);
    EXPECT_EQ(estado.resultado, 0);
    EXPECT_TRUE(estado.ListaCod.empty());
    EXPECT_TRUE(estado.ListaCodLargoNombre.empty());
  }
}

TEST_F(ImportacionTest, FormShowStartsTheDirectionNamedInAnyCase) {
  const fs::path archivo = Documento(kDocumentoSencillo);
  struct Caso {
    std::vector<std::string> argumentos;
    bool importa;   // the import run starts and completes
    bool otraCosa;  // the export starts (and fails: there is no solution table)
  };
  // "exportar" in any case, with exactly one more argument, starts the import. "importar" starts
  // the other direction. A longer word, an accented letter or a wrong number of arguments starts
  // nothing.
  const std::vector<Caso> casos = {
      {{"exportar", "1"}, true, false},    {{"EXPORTAR", "1"}, true, false},
      {{"Exportar", "1"}, true, false},    {{"ImPortar", "1"}, false, true},
      {{"exportar"}, false, false},        {{"exportar", "1", "2"}, false, false},
      {{"exportarlo", "1"}, false, false}, {{"exportár", "1"}, false, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(::testing::PrintToString(caso.argumentos));
    ui = InterfazGuionizada();
    if (caso.importa || caso.otraCosa)
      ui.archivos.push_back(archivo);
    estado.resultado = 0;
    core::FormShow(estado, ui, caso.argumentos);
    EXPECT_EQ(estado.resultado, caso.importa ? 1 : 0);
    EXPECT_EQ(ui.Veces("ElegirArchivo"), caso.importa || caso.otraCosa ? 1 : 0);
    if (caso.otraCosa) {
      EXPECT_EQ(ui.Errores().size(), 1u);
    }
    if (!caso.importa && !caso.otraCosa) {
      // A direction that is not recognised calls nothing on the interface at all.
      EXPECT_THAT(ui.llamadas, IsEmpty());
    }
  }
}

TEST(FormClose, ReportsTheRunResultOnlyWhenHosted) {
  TempDir dir;
  core::EstadoPrograma estado(core::Directorios{dir.path(), dir.path()});
  estado.resultado = 1;
  // In the interactive mode nothing is written.
  core::FormClose(estado);
  EXPECT_FALSE(fs::exists(dir / "Velmora.ini"));

  estado.modoEjecucion = core::kModoHospedado;
  for (int resultado : {0, 1, -1}) {
    estado.resultado = resultado;
    core::FormClose(estado);
    // The report is written with CRLF line ends, under the [Transformadores] section, with the key
    // Transformado holding the run result.
    EXPECT_THAT(
        ReadFile(dir / "Velmora.ini"),
        HasSubstr("[Transformadores]\r\nTransformado=" + std::to_string(resultado) + "\r\n"));
  }

  // The host's own file keeps its other settings; found in any letter case.
  fs::remove(dir / "Velmora.ini");
  WriteFile(dir / "VELMORA.INI",
            "[General]\r\nIdioma=es\r\n[Transformadores]\r\nTransformado=0\r\n");
  estado.resultado = -1;
  core::FormClose(estado);
  std::vector<std::string> nombres;
  for (const auto& entrada : fs::directory_iterator(dir.path()))
    nombres.push_back(entrada.path().filename().string());
  // The existing upper-case file is updated in place; no second file is created beside it.
  EXPECT_EQ(nombres, std::vector<std::string>{"VELMORA.INI"});
  EXPECT_EQ(ReadFile(dir / "VELMORA.INI"),
            "[General]\r\nIdioma=es\r\n[Transformadores]\r\nTransformado=-1\r\n");
}

TEST(FormClose, AReportThatCannotBeWrittenIsAnError) {
  TempDir dir;
  // The report goes in the second folder, the program one. Here that folder does not exist, so
  // writing fails.
  core::EstadoPrograma estado(core::Directorios{dir.path(), dir / "no-existe"});
  estado.modoEjecucion = core::kModoHospedado;
  estado.resultado = 1;
  try {
    core::FormClose(estado);
    ADD_FAILURE() << "no error";
  } catch (const platform::FileError& e) {
    // The error names the file it could not write.
    EXPECT_THAT(e.what(), HasSubstr("Velmora.ini"));
    EXPECT_THAT(e.what(), HasSubstr("(1)"));
  }
}

// The sample school, the whole run, with each choice of its two frames.
class ImportacionMuestraCompleta : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportacionMuestraCompleta, GivesTheReviewedTables) {
  const std::string escenario = GetParam();
  // The parameter picks the frames. Each code is padded to ten characters, the same form used in
  // the chooser test.
  const std::string eleccion = escenario == std::string("ambos")     ? "JM        JT        "
                               : escenario == std::string("solo-JM") ? "JM        "
                                                                     : "JT        ";
  TempDir trabajo;
  core::EstadoPrograma estado(core::Directorios{trabajo.path(), platform::ProgramDirectory()});
  InterfazGuionizada ui;
  const fs::path muestra = SourceDir() / "data/muestra/centro.xml";
  ui.archivos.push_back(muestra);
  ui.marcos.push_back(Eleccion(eleccion));
  core::Importar(estado, ui);
  EXPECT_THAT(
      ui.llamadas,
      ElementsAre("ElegirArchivo", "Cursor: 1", "ElegirMarcos: " + fs::absolute(muestra).string(),
                  "Cursor: 0", StartsWith("Mensaje: Proceso finalizado"), "DesactivarBotones"));

  const fs::path esperados = SourceDir() / "tests/data/expected";
  // These tables do not depend on the frames chosen, so all three scenarios share one expected
  // file for each.
  for (const std::string tabla :
       {"ASIGNOMT", "ASIGNOMT2", "PROFT", "AULAT", "CURSOST", "GRUPOST", "ASIGT"}) {
    EXPECT_TRUE(IgualAlArchivo(VolcarTabla(trabajo.path(), tabla), esperados / (tabla + ".txt")));
  }
  EXPECT_TRUE(
      IgualAlArchivo(VolcarTabla(trabajo.path(), "DIASHORAST2"), esperados / "DIASHORAST2.txt"));
  // These tables differ with the frames chosen, so each scenario has its own folder of expected
  // files.
  for (const std::string tabla : {"DIASHORAST", "PERIODOS"}) {
    EXPECT_TRUE(IgualAlArchivo(VolcarTabla(trabajo.path(), tabla),
                               esperados / escenario / (tabla + ".txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(Marcos, ImportacionMuestraCompleta,
                         ::testing::Values("ambos", "solo-JM", "solo-JT"), [](const auto& info) {
                           // Test names accept only letters, digits and underscores, so "solo-JM"
                           // becomes "solo_JM".
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-')
                               c = '_';
                           return n;
                         });

}  // namespace
}  // namespace trasvelo::test
