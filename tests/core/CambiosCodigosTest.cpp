// Codes that a new import would give another meaning: listed before any table
// is dropped, asked about, kept beside the tables, and checked by the export
// against a timetable solved before that import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "PasosFixture.h"
#include "core/Mensajes.h"
#include "core/copias/CopiasSeguridad.h"
#include "core/exportacion/Exportacion.h"
#include "core/importacion/CambiosCodigos.h"
#include "core/importacion/Importacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "support/InterfazGuionizada.h"
#include "tools/CamposSoluc.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const GrupoPrueba kJornadas = {"JORNADAS_ESCOLARES",
                               {{"JM", "Mañana", "15/09/2026", "23/06/2027"}}};
const GrupoPrueba kTramos = {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}}};

Valores Empleado(const std::string& clave, const std::string& apellido1,
                 const std::string& apellido2, const std::string& nombre) {
  return {clave, "01/09/2020", "", apellido1, apellido2, nombre};
}

// A school with two teachers whose initials meet: Ana is GLA, Antonio GLA1.
std::vector<GrupoPrueba> Centro(std::vector<Valores> empleados = {
                                    Empleado("E1", "García", "López", "Ana"),
                                    Empleado("E2", "Gómez", "Luna", "Antonio")}) {
  return {{"MATERIAS", {{"101", "M1", "Lengua Castellana"}, {"101", "M2", "Literatura Clásica"}}},
          {"EMPLEADOS", std::move(empleados)},
          {"DEPENDENCIAS", {{"A101", "Aula 101"}}},
          {"CURSOS_DEL_CENTRO", {{"101", "1"}}},
          {"UNIDADES", {{"U1", "1ESO A", "101"}}},
          kJornadas,
          kTramos};
}

// The same school with Andrés, whose initials are theirs too, first.
std::vector<GrupoPrueba> CentroConAndres() {
  return Centro({Empleado("E3", "Gil", "Lara", "Andrés"), Empleado("E1", "García", "López", "Ana"),
                 Empleado("E2", "Gómez", "Luna", "Antonio")});
}

class CambiosCodigosTest : public PasosTest {
 protected:
  CambiosCodigosTest() { CrearNiveles({{101, "1ESO", "ESO"}}); }

  fs::path Documento(const std::vector<GrupoPrueba>& grupos, const std::string& nombre) {
    fs::path archivo = documentos / nombre;
    WriteFile(archivo, DocumentoXml(grupos));
    return archivo;
  }
  // An import of `grupos` through the scripted user; true when it completed.
  bool Importar(const std::vector<GrupoPrueba>& grupos, const std::string& nombre = "centro.xml") {
    ui.archivos.push_back(Documento(grupos, nombre));
    estado.resultado = 0;
    core::Importar(estado, ui);
    return estado.resultado == 1;
  }
  std::vector<std::vector<std::string>> Mostrados() const {
    std::vector<std::vector<std::string>> listas;
    for (const auto& cambios : ui.cambiosMostrados)
      listas.push_back(core::LineasCambios(cambios));
    return listas;
  }

  TempDir documentos;
  InterfazGuionizada ui;
};

TEST_F(CambiosCodigosTest, ATeacherInsertedFirstShiftsTheCodesOfThoseAfterHim) {
  ASSERT_TRUE(Importar(Centro()));
  EXPECT_EQ(ui.Veces("ConfirmarCambiosCodigos"), 0);  // nothing in place to compare

  ui = InterfazGuionizada();
  ASSERT_TRUE(Importar(CentroConAndres()));
  ASSERT_EQ(ui.cambiosMostrados.size(), 1u);
  EXPECT_THAT(core::ResumenCambios(ui.cambiosMostrados[0]),
              ElementsAre("PROFT: 2 códigos cambian de significado y 2 claves cambian de código"));
  EXPECT_THAT(
      core::LineasCambios(ui.cambiosMostrados[0]),
      ElementsAre(
          "PROFT, código 'GLA': era 'E1' (García López, Ana); pasa a ser 'E3' (Gil Lara, Andrés)",
          "PROFT, código 'GLA1': era 'E2' (Gómez Luna, Antonio); pasa a ser 'E1' (García López, "
          "Ana)",
          "PROFT, clave 'E1' (García López, Ana): su código pasa de 'GLA' a 'GLA1'",
          "PROFT, clave 'E2' (Gómez Luna, Antonio): su código pasa de 'GLA1' a 'GLA2'"));
  // Asked before the first table went, under the hour-glass.
  EXPECT_THAT(std::vector<std::string>(ui.llamadas.begin(), ui.llamadas.begin() + 3),
              ElementsAre("ElegirArchivo", "Cursor: 1", "ConfirmarCambiosCodigos"));

  // The import keeps what it changed beside the tables.
  const auto ultima = core::LeerCambios(trabajo.path());
  ASSERT_TRUE(ultima);
  EXPECT_EQ(ultima->codigos,
            (std::map<std::string, std::set<std::string>>{{"PROFT", {"GLA", "GLA1"}}}));
}

TEST_F(CambiosCodigosTest, EveryCodeTableIsCompared) {
  ASSERT_TRUE(Importar(Centro()));
  // A subject and a unit whose codes meet those in place come first; a
  // teacher and the room go.
  auto otro = Centro({Empleado("E1", "García", "López", "Ana")});
  otro[0].registros.insert(otro[0].registros.begin(), {"101", "M3", "Latín Clásico"});
  otro[2].registros = {{"B202", "Aula 202"}};
  otro[4].registros.insert(otro[4].registros.begin(), {"U0", "1ESO A", "101"});
  ASSERT_TRUE(Importar(otro, "otro.xml"));
  ASSERT_EQ(ui.cambiosMostrados.size(), 1u);
  const core::CambiosCodigos& cambios = ui.cambiosMostrados[0];
  EXPECT_THAT(core::ResumenCambios(cambios),
              ElementsAre("PROFT: 1 código desaparece",
                          "ASIGNOMT: 2 códigos cambian de significado y 2 claves cambian de código",
                          "AULAT: 1 código desaparece",
                          "GRUPOST: 1 código cambia de significado y 1 clave cambia de código"));
  EXPECT_THAT(core::LineasCambios(cambios),
              ::testing::IsSupersetOf(
                  {"PROFT, código 'GLA1': era 'E2' (Gómez Luna, Antonio); desaparece",
                   "ASIGNOMT, código 'LC': era 'M1/101' (Lengua Castellana); pasa a ser 'M3/101' "
                   "(Latín Clásico)",
                   "ASIGNOMT, clave 'M2/101' (Literatura Clásica): su código pasa de 'LC1' a 'LC2'",
                   "AULAT, código 'A101': era 'A101' (Aula 101); desaparece",
                   "GRUPOST, clave 'U1' ((1ESO A) ESO): su código pasa de '1ESOA' a '1ESOA1'"}));
  EXPECT_EQ(cambios.CodigosAfectados(),
            (std::map<std::string, std::set<std::string>>{{"PROFT", {"GLA1"}},
                                                          {"ASIGNOMT", {"LC", "LC1"}},
                                                          {"AULAT", {"A101"}},
                                                          {"GRUPOST", {"1ESOA"}}}));
}

TEST_F(CambiosCodigosTest, TheSameDocumentAgainChangesNothingAndWritesNothing) {
  ASSERT_TRUE(Importar(Centro()));
  const Instantanea antes = Fotografiar(trabajo.path());
  Cargar(Centro());
  const core::CambiosCodigos cambios = core::CambiosDeImportacion(estado);
  EXPECT_TRUE(cambios.Vacio());
  EXPECT_THAT(cambios.sinComparar, IsEmpty());
  EXPECT_EQ(Fotografiar(trabajo.path()), antes);
  ASSERT_TRUE(estado.DocumentoXML);  // the document is the run's still

  ASSERT_TRUE(Importar(Centro()));
  EXPECT_EQ(ui.Veces("ConfirmarCambiosCodigos"), 0);
  const auto ultima = core::LeerCambios(trabajo.path());
  ASSERT_TRUE(ultima);
  EXPECT_THAT(ultima->codigos, IsEmpty());
}

// Cancel: every table and every copy as it was, the run not completed, the
// window open, in both run modes.
TEST_F(CambiosCodigosTest, CancelLeavesEveryTableAsItWas) {
  TempDir copias;
  estado.directorios.copias = copias.path();
  ASSERT_TRUE(Importar(Centro()));
  const Instantanea tablas = Fotografiar(trabajo.path());
  const Instantanea copiasAntes = Fotografiar(copias.path());
  for (int modo : {core::kModoInteractivo, core::kModoHospedado}) {
    SCOPED_TRACE(modo);
    estado.modoEjecucion = modo;
    ui = InterfazGuionizada();
    ui.confirmaciones = {false};
    EXPECT_FALSE(Importar(CentroConAndres()));
    EXPECT_EQ(estado.resultado, 0);
    EXPECT_THAT(ui.llamadas,
                ElementsAre("ElegirArchivo", "Cursor: 1", "ConfirmarCambiosCodigos", "Cursor: 0"));
    EXPECT_EQ(Fotografiar(trabajo.path()), tablas);
    EXPECT_EQ(Fotografiar(copias.path()), copiasAntes);
  }

  // Going on: the copy holds the tables and the list of the import before.
  estado.modoEjecucion = core::kModoInteractivo;
  ui = InterfazGuionizada();
  ui.confirmaciones = {true};
  ASSERT_TRUE(Importar(CentroConAndres()));
  EXPECT_EQ(core::LeerCambios(trabajo.path())->codigos.size(), 1u);
  const auto hechas = core::ListarCopias(copias.path());
  ASSERT_EQ(hechas.size(), 1u);
  core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_THAT(core::LeerCambios(trabajo.path())->codigos, IsEmpty());
  // A copy made before lists were kept takes the list away with it.
  for (const auto& archivo : fs::directory_iterator(hechas[0])) {
    if (platform::EqualsIgnoreCase1252(archivo.path().filename().string(), core::kArchivoCambios))
      fs::remove(archivo.path());
  }
  ASSERT_TRUE(Importar(CentroConAndres()));
  core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_FALSE(core::LeerCambios(trabajo.path()));
}

// A table in place that cannot be read has nothing to compare: the run says
// so in its report and rebuilds it.
TEST_F(CambiosCodigosTest, ATableInPlaceThatCannotBeReadIsNotCompared) {
  ASSERT_TRUE(Importar(Centro()));
  platform::CreateTable(trabajo.path(), "PROFT.DBF", {{"ABREV", platform::FieldType::Text, 10}});
  {
    platform::Table proft(trabajo.path(), "PROFT.DBF");
    proft.Open(platform::OpenMode::Exclusive);
    proft.Append();
    proft.SetString("ABREV", "GLA");
    proft.Post();
  }
  ASSERT_TRUE(Importar(CentroConAndres()));
  EXPECT_EQ(ui.Veces("ConfirmarCambiosCodigos"), 0);
  ASSERT_FALSE(ui.informes.empty());
  bool anotado = false;
  for (const core::Aviso& aviso : ui.informes.back().Avisos())
    anotado = anotado || (aviso.origen == "PROFT" &&
                          aviso.motivo.find("no se han podido comparar") != std::string::npos);
  EXPECT_TRUE(anotado);
  // A kind of its own in the report's summary, which names the table.
  EXPECT_THAT(ui.informes.back().Resumen(),
              HasSubstr("1 tabla PROFT que no se ha podido comparar con el documento\n"));
  EXPECT_THAT(Columna("PROFT", "ABREV"), ElementsAre("GLA", "GLA1", "GLA2"));
}

// The export of a timetable solved before an import that changed codes it
// uses warns; one solved after it, or one that uses none of them, does not.
TEST_F(CambiosCodigosTest, TheExportWarnsOfATimetableSolvedBeforeCodesChanged) {
  ASSERT_TRUE(Importar(Centro()));
  ASSERT_TRUE(Importar(CentroConAndres()));
  const auto ultima = core::LeerCambios(trabajo.path());
  ASSERT_TRUE(ultima);
  const fs::path documento = Documento(CentroConAndres(), "exportar.xml");

  struct Caso {
    const char* nombre;
    std::string prof;
    std::chrono::hours desfase;  // SOLUC's time against the import's
    bool avisa;
  };
  using std::chrono::hours;
  for (const Caso& caso : {Caso{"older, changed code", "GLA1", hours(-1), true},
                           Caso{"newer, changed code", "GLA1", hours(1), false},
                           Caso{"older, code unchanged", "GLA2", hours(-1), false}}) {
    SCOPED_TRACE(caso.nombre);
    platform::CreateTable(trabajo.path(), "SOLUC.DBF", tools::CamposSoluc());
    {
      platform::Table soluc(trabajo.path(), "SOLUC.DBF");
      soluc.Open(platform::OpenMode::Exclusive);
      soluc.Append();
      soluc.SetString("PROF", caso.prof);
      soluc.SetInteger("DIA", 1);
      soluc.SetInteger("HORA", 1);
      soluc.SetString("MARCO", "0");
      soluc.Post();
    }
    fs::last_write_time(trabajo / "SOLUC.DBF",
                        std::chrono::file_clock::from_sys(ultima->hora) + caso.desfase);
    ui = InterfazGuionizada();
    ui.archivos.push_back(documento);
    estado.resultado = 0;
    core::Exportar(estado, ui);
    ASSERT_EQ(estado.resultado, 1) << ::testing::PrintToString(ui.llamadas);
    const std::string aviso =
        "El horario resuelto es anterior a la última importación y usa códigos que cambiaron de "
        "significado: PROFT 'GLA1'.";
    if (caso.avisa) {
      EXPECT_THAT(ui.Mensajes(),
                  ElementsAre(HasSubstr(aviso), StartsWith(core::mensajes::kProcesoFinalizado)));
      EXPECT_THAT(ui.advertencias, ElementsAre(HasSubstr(aviso)));
    } else {
      EXPECT_THAT(ui.Mensajes(), ElementsAre(StartsWith(core::mensajes::kProcesoFinalizado)));
    }
  }
}

}  // namespace
}  // namespace trasvelo::test
