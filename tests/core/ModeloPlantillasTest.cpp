// The time-frame chooser's logic: what it lists and shows, and how it judges
// the selection when it closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PasosFixture.h"
#include "core/ModeloPlantillas.h"
#include "platform/Error.h"
#include "platform/Text1252.h"
#include "support/TempDir.h"

namespace trasvelo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test writes its document to a temporary file, parses it and hands both the parsed document
// and the file's path to the model, so that the model is exercised exactly as the chooser receives
// its input.
class ModeloPlantillasTest : public ::testing::Test {
 protected:
  // Overwrites the file each time, so a test may call Cargar again with other groups and get a
  // fresh document.
  void Escribir(const std::vector<GrupoPrueba>& grupos) {
    WriteFile(archivo, DocumentoXml(grupos));
  }
  // The run's document, as the chooser receives it.
  void Cargar(const std::vector<GrupoPrueba>& grupos) {
    // The file must be written before documento parses it; the model receives the parsed document
    // and the path, which it uses only to name the file in its errors.
    Escribir(grupos);
    documento.Load(archivo);
    modelo.Cargar(documento, archivo);
  }

  // Declared before archivo because archivo is initialised from dir, and members are initialised
  // in declaration order.
  TempDir dir;
  std::filesystem::path archivo = dir / "centro.xml";
  platform::XmlDocument documento;
  core::ModeloPlantillas modelo;
};

// JM appears twice so that the later record's labels win, CODIGO_LARGO_12 is longer than ten
// characters so that the selection text truncates it, and X has only its code so that the missing
// labels come out empty.
const GrupoPrueba kMarcos = {"JORNADAS_ESCOLARES",
                             {{"JM", "Mañana", "15/09/2026", "23/06/2027"},
                              {"JT", "Tarde", "15/09/2026", "23/06/2027"},
                              {"JM", "Mañana de nuevo", "01/01/2027", "23/06/2027"},
                              {"CODIGO_LARGO_12", "Larga", "", ""},
                              {"X"}}};
// The fifth value names the slot's frame; slot 4 has none, so it belongs to no frame.
const GrupoPrueba kTramos = {"TRAMOS_HORARIOS",
                             {{"1", "1ª hora", "480", "535", "JM"},
                              {"2", "1ª tarde", "900", "955", "JT"},
                              {"3", "2ª hora", "535", "590", "JM"},
                              {"4", "sin marco"}}};

TEST_F(ModeloPlantillasTest, ListsTheFramesAndShowsTheCurrentOne) {
  Cargar({kMarcos, kTramos});
  // Every record is listed, duplicates included, in document order.
  EXPECT_THAT(modelo.Lineas(), ElementsAre("JM", "JT", "JM", "CODIGO_LARGO_12", "X"));

  // The last record with the code fills the labels; every slot naming it is
  // listed, in document order.
  core::VistaMarco jm = modelo.Mostrar("JM");
  EXPECT_EQ(platform::Cp1252ToUtf8(jm.nombre), "Mañana de nuevo");
  EXPECT_EQ(jm.fecha1, "01/01/2027");
  EXPECT_EQ(jm.fecha2, "23/06/2027");
  ASSERT_TRUE(jm.tramos);
  EXPECT_THAT(*jm.tramos,
              ElementsAre(platform::Utf8To1252("1ª hora"), platform::Utf8To1252("2ª hora")));

  // A frame without slots: an empty list; a record short of its values:
  // empty labels; a code nobody has: the dashes.
  core::VistaMarco larga = modelo.Mostrar("CODIGO_LARGO_12");
  EXPECT_EQ(larga.nombre, "Larga");
  ASSERT_TRUE(larga.tramos);
  EXPECT_TRUE(larga.tramos->empty());
  core::VistaMarco x = modelo.Mostrar("X");
  EXPECT_EQ(x.nombre, "");
  EXPECT_EQ(x.fecha1, "");
  core::VistaMarco nadie = modelo.Mostrar("jm");  // letter case counts
  EXPECT_EQ(nadie.nombre, "-");
  EXPECT_EQ(nadie.fecha1, "-");
  EXPECT_EQ(nadie.fecha2, "-");
}

// With one slot record, or none at all, Mostrar gives no slot list rather than an empty one,
// unlike CODIGO_LARGO_12 above, which has enough records but none of its own.
TEST_F(ModeloPlantillasTest, WithFewerThanTwoSlotRecordsTheSlotListKeepsItsLines) {
  Cargar({kMarcos, {"TRAMOS_HORARIOS", {{"1", "1ª hora", "480", "535", "JM"}}}});
  EXPECT_FALSE(modelo.Mostrar("JM").tramos.has_value());
  Cargar({kMarcos});
  EXPECT_FALSE(modelo.Mostrar("JM").tramos.has_value());
}

TEST_F(ModeloPlantillasTest, ValuesAreUsedUntrimmed) {
  Cargar({{"JORNADAS_ESCOLARES", {{" JM ", "con blancos", "", ""}, {"JM", "sin", "", ""}}},
          {"TRAMOS_HORARIOS", {{"1", "a", "", "", " JM "}, {"2", "b", "", "", "JM"}}}});
  EXPECT_THAT(modelo.Lineas(), ElementsAre(" JM ", "JM"));
  EXPECT_EQ(modelo.Mostrar(" JM ").nombre, "con blancos");
  EXPECT_THAT(*modelo.Mostrar(" JM ").tramos, ElementsAre("a"));
  // Each selected code fills a ten-character field: " JM " is four characters, followed by six
  // spaces.
  EXPECT_EQ(modelo.Validar({0}).eleccion.MarcosSeleccionados, " JM       ");
}

TEST_F(ModeloPlantillasTest, JudgesTheSelectionWhenTheDialogCloses) {
  Cargar({kMarcos, kTramos});
  const std::string demasiados =
      "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos "
      "Horarios";
  struct Caso {
    std::vector<size_t> seleccion;
    bool valida;
    std::string texto;
    std::string mensaje;
  };
  // Codes are padded or cut to ten characters, so {3} gives CODIGO_LAR, and {4, 3} gives
  // CODIGO_LAR then X plus nine spaces. Three frames are over the limit of two, yet the text is
  // still built.
  const std::vector<Caso> casos = {
      {{}, false, "", "Debe al menos seleccionar 1 Marco Horario."},
      {{1}, true, "JT        ", ""},
      {{3}, true, "CODIGO_LAR", ""},
      // List order, whatever the order of selection.
      {{1, 0}, true, "JM        JT        ", ""},
      {{4, 3}, true, "CODIGO_LARX         ", ""},
      {{0, 1, 4}, false, "JM        JT        X         ", demasiados},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(::testing::PrintToString(caso.seleccion));
    core::Validacion v = modelo.Validar(caso.seleccion);
    EXPECT_EQ(v.eleccion.SeleccionValida, caso.valida);
    EXPECT_EQ(v.eleccion.MarcosSeleccionados, caso.texto);
    EXPECT_EQ(v.mensaje, caso.mensaje);
  }
}

// Cargar fails, naming the file, when the document does not parse or has fewer frames than the
// count given for the run.
TEST_F(ModeloPlantillasTest, ADocumentThatCannotOfferTheRunsChoiceIsReported) {
  const std::string dosMarcos =
      DocumentoXml({{"JORNADAS_ESCOLARES", {{"JM", "m", "", ""}, {"JT", "t", "", ""}}}});
  struct Caso {
    const char* nombre;
    std::string contenido;
    size_t marcosDelRecorrido;
  };
  const std::vector<Caso> casos = {
      {"does not parse", "<SERVICIO><BLOQUE_DATOS>", 2},
      {"one frame", DocumentoXml({{"JORNADAS_ESCOLARES", {{"JM", "m", "", ""}}}}), 2},
      {"two of the run's three frames", dosMarcos, 3},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    platform::XmlDocument otro;
    // Loading stays outside the try, so the error counted for the unparsable case is the one from
    // Cargar.
    otro.LoadFromMemory(caso.contenido);
    try {
      modelo.Cargar(otro, archivo, caso.marcosDelRecorrido);
      // ADD_FAILURE rather than FAIL, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(archivo.string()));
    }
  }
}

// The chooser offers the frames of the run's document, whatever became of
// its file since the run read it.
TEST_F(ModeloPlantillasTest, TheFileIsNotReadAgain) {
  Cargar({kMarcos, kTramos});
  std::filesystem::remove(archivo);
  // The model reads only the document already in memory; kMarcos has five frame records, which
  // meets the run's count of five.
  modelo.Cargar(documento, archivo, 5);
  EXPECT_THAT(modelo.Lineas(), ElementsAre("JM", "JT", "JM", "CODIGO_LARGO_12", "X"));
  EXPECT_THAT(*modelo.Mostrar("JT").tramos, ElementsAre(platform::Utf8To1252("1ª tarde")));
}

}  // namespace
}  // namespace trasvelo::test
