// Copies of the working tables: made before an import drops any, the last
// ten kept, put back byte for byte, and never half-done.
#include "core/copias/CopiasSeguridad.h"
#include "core/importacion/Importacion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PasosFixture.h"
#include "core/Recorrido.h"
#include "core/exportacion/Exportacion.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "support/Child.h"
#include "support/InterfazGuionizada.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using namespace std::chrono_literals;

std::vector<GrupoPrueba> Centro(int profesores) {
  std::vector<Valores> empleados;
  for (int i = 0; i < profesores; ++i)
    empleados.push_back({"E" + std::to_string(i), "01/09/2020", "", "Pérez", "López", "Ana"});
  return {{"MATERIAS", {{"101", "M1", "Matemáticas"}}},
          {"EMPLEADOS", empleados},
          {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "15/09/2026", "23/06/2027"}}},
          {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}}}};
}

// The names of the files of a folder, but the lock file of the runs.
std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  for (const auto& [nombre, contenido] : Fotografiar(carpeta)) {
    if (nombre != core::kArchivoReserva)
      nombres.push_back(nombre);
  }
  return nombres;
}

// The files of a folder with their bytes only, but the lock file of the runs.
std::map<std::string, std::string> Bytes(const fs::path& carpeta) {
  std::map<std::string, std::string> bytes;
  for (const auto& [nombre, contenido] : Fotografiar(carpeta)) {
    if (nombre != core::kArchivoReserva)
      bytes[nombre] = contenido.second;
  }
  return bytes;
}

// The permission bits of every file of a folder.
[[maybe_unused]] std::map<std::string, fs::perms> Permisos(const fs::path& carpeta) {
  std::map<std::string, fs::perms> permisos;
  for (const auto& entrada : fs::directory_iterator(carpeta))
    permisos[entrada.path().filename().string()] = entrada.symlink_status().permissions();
  return permisos;
}

// A user who, once a run has started, does something else meanwhile.
class InterfazConOtraTarea : public InterfazGuionizada {
 public:
  std::function<void()> alEmpezar;
  void CursorEspera(bool activo) override {
    InterfazGuionizada::CursorEspera(activo);
    if (activo && alEmpezar)
      std::exchange(alEmpezar, nullptr)();
  }
};

class CopiasTest : public PasosTest {
 protected:
  CopiasTest() { CrearNiveles({{101, "1ESO", "ESO"}}); }

  // An import of `grupos`, with copies under `copias`.
  void Importar(const std::vector<GrupoPrueba>& grupos) {
    WriteFile(documentos / "centro.xml", DocumentoXml(grupos));
    ui = InterfazGuionizada();
    ui.archivos.push_back(documentos / "centro.xml");
    estado.directorios.copias = copias;
    core::Importar(estado, ui);
  }

  TempDir documentos;
  TempDir datos;
  fs::path copias = datos / "trasvelo/copias";
  InterfazGuionizada ui;
};

TEST_F(CopiasTest, AnImportCopiesWhatItWillReplaceBeforeDroppingIt) {
  // Nothing to replace yet: no copy.
  Importar(Centro(1));
  ASSERT_THAT(ui.Mensajes(), ElementsAre(StartsWith("Proceso finalizado")));
  EXPECT_THAT(core::ListarCopias(copias), IsEmpty());

  // Beside the tables: the host's solution (not the import's), a time-frame
  // table the import removes, an index in another spelling.
  WriteFile(trabajo / "SOLUC.DBF", "solución");
  WriteFile(trabajo / "JORNADAS.DBF", "jornadas");
  WriteFile(trabajo / "proft.mdx", "índice");
  std::map<std::string, std::string> antes = Bytes(trabajo.path());
  antes.erase("SOLUC.DBF");

  Importar(Centro(3));
  ASSERT_THAT(ui.Mensajes(), ElementsAre(StartsWith("Proceso finalizado")));
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  EXPECT_EQ(Bytes(hechas[0]), antes);
  EXPECT_THAT(Nombres(hechas[0]),
              ElementsAre("ASIGNOMT.DBF", "ASIGNOMT2.DBF", "ASIGT.DBF", "AULAT.DBF", "CURSOST.DBF",
                          "DIASHORAST.DBF", "DIASHORAST2.DBF", "DIASHORAST2.MDX", "GRUPOST.DBF",
                          "JORNADAS.DBF", "PERIODOS.DBF", "PROFT.DBF", "TRASVELO_CODIGOS.TXT",
                          "proft.mdx"));
  EXPECT_EQ(Columna("PROFT", "ABREV").size(), 3u);  // the import went on
  // Only the finished folder is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(copias), fs::directory_iterator()), 1);
}

TEST_F(CopiasTest, TheLastTenAreKeptInTheOrderTheyWereMade) {
  Importar(Centro(1));
  fs::create_directories(copias);
  WriteFile(copias / "notas.txt", "del usuario");
  fs::create_directories(copias / "otra");
  // Copies named by local time by earlier versions: older than any numbered
  // one, so they go first.
  fs::create_directories(copias / "20991231-235959");
  fs::create_directories(copias / "20991231-235959-2");
  const auto t0 = std::chrono::system_clock::now();
  std::vector<std::string> nombres;
  for (int i = 0; i < 12; ++i) {
    // Copies in the same second, and the clock put back a day.
    const auto cuando = t0 + (i < 6 ? 0s : -24h);
    auto carpeta = core::CopiarTablas(copias, trabajo.path(), cuando);
    ASSERT_TRUE(carpeta.has_value());
    nombres.push_back(carpeta->filename().string());
  }
  EXPECT_EQ(nombres[0].substr(0, 7), "000001-");
  EXPECT_EQ(nombres[11].substr(0, 7), "000012-");
  EXPECT_EQ(nombres[0].substr(7), nombres[1].substr(7));
  std::vector<std::string> quedan;
  for (const auto& carpeta : core::ListarCopias(copias))
    quedan.push_back(carpeta.filename().string());
  EXPECT_EQ(quedan, std::vector<std::string>(nombres.begin() + 2, nombres.end()));
  EXPECT_FALSE(fs::exists(copias / "20991231-235959"));
  EXPECT_TRUE(fs::exists(copias / "notas.txt"));
  EXPECT_TRUE(fs::exists(copias / "otra"));
}

// Names and order do not depend on the time zone: a copy made under a zone
// 25 hours behind the one of the earlier copies is still the newest, kept,
// and the one restored.
TEST_F(CopiasTest, ACopyMadeUnderAnotherTimeZoneIsTheNewest) {
#ifdef _WIN32
  GTEST_SKIP() << "la zona horaria se cambia con TZ y tzset(), que son de Linux";
#else
  const char* antes = std::getenv("TZ");
  const std::optional<std::string> tz = antes ? std::optional<std::string>(antes) : std::nullopt;
  auto zona = [](const char* valor) {
    if (valor != nullptr)
      ::setenv("TZ", valor, 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  };
  using namespace std::chrono;
  const sys_seconds t0 = sys_days{2026y / 12 / 13} + 6h + 15min;
  zona("KIR-14");  // 14 hours ahead of UTC
  Importar(Centro(1));
  for (int i = 0; i < 11; ++i) {
    auto carpeta = core::CopiarTablas(copias, trabajo.path(), t0 + seconds(i));
    ASSERT_TRUE(carpeta.has_value());
    EXPECT_EQ(carpeta->filename().string().substr(6),
              "-20261213-0615" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z");
  }
  Importar(Centro(3));
  const auto tablas = Bytes(trabajo.path());
  zona("SST11");  // 11 hours behind
  const auto nueva = core::CopiarTablas(copias, trabajo.path(), t0 + 20s);
  zona(tz ? tz->c_str() : nullptr);
  ASSERT_TRUE(nueva.has_value());
  EXPECT_EQ(nueva->filename().string(), "000013-20261213-061520Z");  // the import made one
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 10u);
  EXPECT_EQ(hechas.back(), *nueva);
  Importar(Centro(4));
  core::RestaurarCopia(hechas.back(), trabajo.path());
  EXPECT_EQ(Bytes(trabajo.path()), tablas);
#endif
}

TEST_F(CopiasTest, RestoringPutsBackTheExactBytesAndNothingElse) {
  Importar(Centro(2));
  // A table of time frames from an earlier version, which the import
  // removes.
  platform::CreateTable(trabajo.path(), "JORNADAS.DBF", {{"CODIGO", platform::FieldType::Text, 4}});
  const auto antes = Bytes(trabajo.path());
  Importar(Centro(5));
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  // Since the copy: an index the copy has not, and a table in another spelling.
  WriteFile(trabajo / "PROFT.MDX", "índice de otra tabla");
  fs::rename(trabajo / "AULAT.DBF", trabajo / "aulat.dbf");
  WriteFile(trabajo / "SOLUC.DBF", "no es de la importación");

  const auto restaurados = core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_EQ(restaurados.size(), Nombres(hechas[0]).size());
  auto esperado = antes;
  esperado["SOLUC.DBF"] = "no es de la importación";
  EXPECT_EQ(Bytes(trabajo.path()), esperado);
  EXPECT_EQ(Columna("PROFT", "ABREV").size(), 2u);
}

TEST_F(CopiasTest, RestoringRefusesWhileATableIsInUseAndChangesNothing) {
  Importar(Centro(2));
  Importar(Centro(5));
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  const auto antes = Fotografiar(trabajo.path());

  // Another process holds PROFT open, as the timetabler does, or locks it
  // with flock() as other programs do.
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<TablaRetenida>()>>>
      retenciones = {
          {"shared",
           [&] {
             return std::make_unique<TablaRetenida>(trabajo.path(), "PROFT",
                                                    platform::OpenMode::Shared);
           }},
#ifndef _WIN32  // flock() is Linux's
          {"flock LOCK_EX",
           [&] {
             return std::make_unique<TablaRetenida>(trabajo.path(), "PROFT.DBF", ConFlock{LOCK_EX});
           }},
          {"flock LOCK_SH",
           [&] {
             return std::make_unique<TablaRetenida>(trabajo.path(), "PROFT.DBF", ConFlock{LOCK_SH});
           }},
#endif
      };
  for (const auto& [nombre, retener] : retenciones) {
    SCOPED_TRACE(nombre);
    const auto velmora = retener();
    ASSERT_TRUE(velmora->Abierta());
    try {
      core::RestaurarCopia(hechas[0], trabajo.path());
      ADD_FAILURE() << "restored while PROFT was in use";
    } catch (const platform::TableError& e) {
      EXPECT_THAT(e.what(), HasSubstr("La tabla PROFT"));
      EXPECT_THAT(e.what(), HasSubstr("en uso"));
    }
    velmora->Soltar();
    EXPECT_EQ(Fotografiar(trabajo.path()), antes);
  }

  // Once it is closed, the copy goes back.
  core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_EQ(Columna("PROFT", "ABREV").size(), 2u);
}

// A copy is put back only when every file of it can be: anything else in
// a table's name refuses the whole copy, naming the file.
TEST_F(CopiasTest, RestoringRefusesABadCopyWholeNamingTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows no tiene tuberías (FIFO) ni dispositivos con nombre como /dev/zero, y "
                  "sus enlaces simbólicos piden privilegios";
#else
  Importar(Centro(2));
  Importar(Centro(5));
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  TempDir fuera;
  WriteFile(fuera / "privado.txt", "de otro usuario");
  fs::copy_file(hechas[0] / "PROFT.DBF", fuera / "PROFT.DBF");  // a good table, elsewhere
  const auto antes = Fotografiar(trabajo.path());

  struct Caso {
    const char* nombre;
    const char* archivo;
    std::function<void(const fs::path&)> estropear;
  };
  const std::vector<Caso> casos = {
      {"half a table", "ASIGT.DBF",
       [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"the last record missing", "PROFT.DBF",
       [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 2); }},
      {"a link to a table elsewhere", "PROFT.DBF",
       [&](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink(fuera / "PROFT.DBF", p);
       }},
      {"a link to a private file", "AULAT.DBF",
       [&](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink(fuera / "privado.txt", p);
       }},
      {"a link to /dev/zero", "GRUPOST.DBF",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink("/dev/zero", p);
       }},
      {"a FIFO", "PROFT.DBF",
       [](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
       }},
      {"a folder", "CURSOST.DBF",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
      {"a text file", "PROFT.DBF",
       [](const fs::path& p) { WriteFile(p, "esto no es una tabla\n"); }},
      {"an index that is a folder", "DIASHORAST2.MDX",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TempDir mala;
    for (const auto& entrada : fs::directory_iterator(hechas[0]))
      fs::copy_file(entrada.path(), mala.path() / entrada.path().filename());
    caso.estropear(mala / caso.archivo);
    try {
      core::RestaurarCopia(mala.path(), trabajo.path());
      ADD_FAILURE() << "restored";
    } catch (const platform::FileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(caso.archivo));
      EXPECT_THAT(e.what(), HasSubstr("No se ha restaurado nada"));
    }
    EXPECT_EQ(Fotografiar(trabajo.path()), antes);
  }
  // The good copy itself goes back.
  core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_EQ(Columna("PROFT", "ABREV").size(), 2u);
#endif
}

// The tables' permission bits are kept in the copy and come back with it.
TEST_F(CopiasTest, PermissionBitsAreKeptInTheCopyAndOnRestore) {
#ifdef _WIN32
  GTEST_SKIP() << "los archivos de Windows no tienen bits de permiso, solo el de solo lectura";
#else
  Importar(Centro(2));
  fs::permissions(trabajo / "PROFT.DBF", fs::perms(0640));
  fs::permissions(trabajo / "AULAT.DBF", fs::perms(0600));
  fs::permissions(trabajo / "ASIGT.DBF", fs::perms(0444));
  fs::permissions(trabajo / "DIASHORAST2.MDX", fs::perms(0660));
  const auto permisos = Permisos(trabajo.path());
  Importar(Centro(5));
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  auto enLaCopia = permisos;
  enLaCopia.erase(core::kArchivoReserva);
  EXPECT_EQ(Permisos(hechas[0]), enLaCopia);
  core::RestaurarCopia(hechas[0], trabajo.path());
  EXPECT_EQ(Permisos(trabajo.path()), permisos);
#endif
}

// What runs killed half-way left: the folder of a copy never finished, and
// temporary files of tables being written or restored. The next run removes
// them, and only them.
TEST_F(CopiasTest, TheNextRunRemovesWhatKilledRunsLeft) {
  Importar(Centro(2));
  Importar(Centro(3));
  ASSERT_EQ(core::ListarCopias(copias).size(), 1u);
  const std::vector<fs::path> restos = {
      trabajo / ".AULAT.DBF.PkTK0T", trabajo / ".proft.mdx.a1B2c3",
      trabajo / ".PROFT.DBF.restaurando", trabajo / ".trasvelo-prueba-Xy12zQ",
      trabajo / ".TRASVELO_CODIGOS.TXT.Xy12Zq"};
  const std::vector<fs::path> ajenos = {
      trabajo / ".AULAT.DBF.demasiado", trabajo / ".notas", trabajo / ".trasvelo-prueba-larga",
      trabajo / ".SOLUC.txt.abcdef",    copias / ".oculta", copias / "notas.parcial",
      copias / ".mias.parcial/a"};
  for (const fs::path& p : restos)
    WriteFile(p, "a medias");
  fs::create_directories(copias / ".mias.parcial");
  for (const fs::path& p : ajenos)
    WriteFile(p, "del usuario");
  for (const char* parcial : {".000002-20261213-061500Z.parcial", ".20261213-061500.parcial"}) {
    fs::create_directories(copias / parcial);
    WriteFile(copias / parcial / "PROFT.DBF", "a medias");
  }

  Importar(Centro(4));
  ASSERT_EQ(estado.resultado, 1);
  for (const fs::path& p : restos)
    EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : ajenos)
    EXPECT_TRUE(fs::exists(p)) << p;
  std::vector<std::string> enCopias;
  for (const auto& entrada : fs::directory_iterator(copias))
    enCopias.push_back(entrada.path().filename().string());
  std::sort(enCopias.begin(), enCopias.end());
  ASSERT_EQ(enCopias.size(), 5u);
  EXPECT_EQ(enCopias[0], ".mias.parcial");
  EXPECT_EQ(enCopias[1], ".oculta");
  EXPECT_EQ(enCopias[2].substr(0, 7), "000001-");
  EXPECT_EQ(enCopias[3].substr(0, 7), "000002-");
  EXPECT_EQ(enCopias[4], "notas.parcial");
}

// One run at a time per working directory: while an import runs, another
// import, an export and a restore there are refused at once, and the first
// run completes with its whole copy.
TEST_F(CopiasTest, OneRunAtATimePerWorkingDirectory) {
  Importar(Centro(2));
  const auto tablas = Bytes(trabajo.path());
  Importar(Centro(3));
  const auto primera = core::ListarCopias(copias);
  ASSERT_EQ(primera.size(), 1u);
  const auto antes = Bytes(trabajo.path());
  WriteFile(documentos / "otro.xml", DocumentoXml(Centro(7)));

  InterfazConOtraTarea usuario;
  std::vector<std::string> rechazos;
  usuario.alEmpezar = [&] {
    auto otra = [&](const std::function<void(core::EstadoPrograma&, InterfazGuionizada&)>& correr) {
      core::EstadoPrograma otro(core::Directorios{trabajo.path(), programa.path(), copias});
      InterfazGuionizada ui2;
      ui2.archivos.push_back(documentos / "otro.xml");
      correr(otro, ui2);
      EXPECT_EQ(otro.resultado, 0);
      EXPECT_EQ(ui2.Veces("DesactivarBotones"), 0);
      EXPECT_EQ(ui2.Veces("Cursor: 1"), 0);
      const auto errores = ui2.Errores();
      rechazos.push_back(errores.size() == 1 ? errores[0] : "");
    };
    otra([](core::EstadoPrograma& e, InterfazGuionizada& u) { core::Importar(e, u); });
    otra([](core::EstadoPrograma& e, InterfazGuionizada& u) { core::Exportar(e, u); });
    try {
      core::RestaurarCopia(primera[0], trabajo.path());
      rechazos.push_back("");
    } catch (const platform::FileError& e) {
      rechazos.push_back(e.what());
    }
  };
  WriteFile(documentos / "centro.xml", DocumentoXml(Centro(5)));
  usuario.archivos.push_back(documentos / "centro.xml");
  estado.directorios.copias = copias;
  core::Importar(estado, usuario);

  ASSERT_EQ(rechazos.size(), 3u);
  for (const std::string& rechazo : rechazos) {
    EXPECT_THAT(rechazo, HasSubstr("Ya hay otra importación, exportación o restauración en "
                                   "curso en " +
                                   trabajo.path().string()));
  }
  EXPECT_THAT(usuario.Mensajes(), ElementsAre(StartsWith("Proceso finalizado")));
  EXPECT_EQ(Columna("PROFT", "ABREV").size(), 5u);
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 2u);
  EXPECT_EQ(Bytes(hechas[1]), antes);
  EXPECT_FALSE(fs::exists(documentos / "ResultadoVelmosotro.xml"));

  // Once it has ended, the next run may start.
  core::RestaurarCopia(primera[0], trabajo.path());
  EXPECT_EQ(Bytes(trabajo.path()), tablas);
}

// The window's "Restaurar copia…" asks, refuses while a table is in use,
// and puts back the tables the last import replaced.
TEST_F(CopiasTest, TheRestoreEntryAsksRefusesWhileInUseAndBringsBackTheNewestCopy) {
  Importar(Centro(2));
  ASSERT_EQ(estado.resultado, 1);
  const auto antes = Bytes(trabajo.path());
  Importar(Centro(5));  // the window covers one stopped half-way
  const auto hechas = core::ListarCopias(copias);
  ASSERT_EQ(hechas.size(), 1u);
  const auto despues = Bytes(trabajo.path());
  ASSERT_NE(despues, antes);

  // Answered no: nothing changes.
  ui = InterfazGuionizada();
  ui.respuestas = {false};
  core::RestaurarCopiaReciente(estado, ui);
  ASSERT_EQ(ui.llamadas.size(), 1u);
  EXPECT_THAT(ui.llamadas[0], HasSubstr(hechas[0].filename().string()));
  EXPECT_EQ(Bytes(trabajo.path()), despues);

  // Yes, while a table is in use: refused, nothing changes.
  {
    TablaRetenida velmora(trabajo.path(), "ASIGNOMT", platform::OpenMode::Shared);
    ASSERT_TRUE(velmora.Abierta());
    ui = InterfazGuionizada();
    ui.respuestas = {true};
    core::RestaurarCopiaReciente(estado, ui);
    EXPECT_THAT(ui.Errores(), ElementsAre(AllOf(HasSubstr("ASIGNOMT"), HasSubstr("Cierre Velmora"),
                                                HasSubstr("No se ha restaurado nada"))));
    EXPECT_EQ(Bytes(trabajo.path()), despues);
  }

  // Yes, with the tables free: the tables of before the failed import.
  ui = InterfazGuionizada();
  ui.respuestas = {true};
  core::RestaurarCopiaReciente(estado, ui);
  EXPECT_THAT(ui.Errores(), IsEmpty());
  EXPECT_THAT(ui.Mensajes(),
              ElementsAre(HasSubstr("Restaurada la copia " + hechas[0].filename().string())));
  EXPECT_EQ(Bytes(trabajo.path()), antes);
}

TEST_F(CopiasTest, RestoringWithoutACopySaysSoAndAsksNothing) {
  for (const std::optional<fs::path>& raiz : {std::optional<fs::path>(), std::optional(copias)}) {
    estado.directorios.copias = raiz;
    ui = InterfazGuionizada();
    core::RestaurarCopiaReciente(estado, ui);
    EXPECT_EQ(ui.advertencias.size(), 1u);
    EXPECT_EQ(ui.llamadas.size(), 1u) << "no question";
  }
}

TEST_F(CopiasTest, AFailedCopyStopsTheImportBeforeAnyTableIsDropped) {
  Importar(Centro(400));  // a PROFT of some 100 KB
  ASSERT_EQ(estado.resultado, 1);
  const auto antes = Fotografiar(trabajo.path());

  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    long limite;  // file size limit of the import; 0: none
  };
  const std::vector<Caso> casos = {
      {"the folder cannot be created",
       [&] {
         fs::create_directories(datos / "trasvelo");
         WriteFile(copias, "un archivo donde iría la carpeta");
       },
       0},
      {"the disk fills", [&] { fs::remove(copias); }, 64 * 1024},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    caso.preparar();
    estado.resultado = 0;
    auto importar = [&] {
      Importar(Centro(1));
      const auto errores = ui.Errores();
      const bool bien = errores.size() == 1 &&
                        errores[0].find(copias.string()) != std::string::npos &&
                        errores[0].find("no se ha importado nada") != std::string::npos &&
                        ui.Veces("DesactivarBotones") == 0 && estado.resultado == 0;
      if (!bien)
        std::fprintf(stderr, "%s\n", errores.empty() ? "(sin error)" : errores[0].c_str());
      return bien ? 0 : 1;
    };
    if (caso.limite && SinProcesosHijos()) {
      std::printf("[  SALTADO ] %s: %s\n", caso.nombre, SinProcesosHijos());
      continue;
    }
    EXPECT_EQ(caso.limite ? RunWithFileSizeLimit(caso.limite, importar) : importar(), 0);
    EXPECT_EQ(Fotografiar(trabajo.path()), antes);
    EXPECT_THAT(core::ListarCopias(copias), IsEmpty());
    if (fs::is_directory(copias)) {
      EXPECT_EQ(fs::directory_iterator(copias), fs::directory_iterator());  // no half copy
    }
  }
}

// The user's folder comes from XDG_DATA_HOME, else HOME; with neither, an
// import stops rather than copy into some folder nobody looks in.
TEST_F(CopiasTest, WithoutAFolderOfTheUsersTheImportStops) {
#ifndef _WIN32
  struct Entorno {
    const char* xdg;  // nullptr: unset
    const char* home;
    fs::path esperada;
  };
  const std::vector<Entorno> casos = {
      {"/datos", "/casa", "/datos/trasvelo/copias"},
      {"relativa", "/casa", "/casa/.local/share/trasvelo/copias"},
      {nullptr, "/casa", "/casa/.local/share/trasvelo/copias"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  auto guardada = [](const char* nombre) -> std::optional<std::string> {
    const char* valor = std::getenv(nombre);
    return valor ? std::optional<std::string>(valor) : std::nullopt;
  };
  const auto xdg = guardada("XDG_DATA_HOME");
  const auto home = guardada("HOME");
  auto poner = [](const char* nombre, const char* valor) {
    if (valor != nullptr)
      ::setenv(nombre, valor, 1);
    else
      ::unsetenv(nombre);
  };
  for (const Entorno& caso : casos) {
    SCOPED_TRACE(std::string(caso.xdg ? caso.xdg : "-") + " " + (caso.home ? caso.home : "-"));
    poner("XDG_DATA_HOME", caso.xdg);
    poner("HOME", caso.home);
    EXPECT_EQ(core::CarpetaCopiasDelUsuario(), caso.esperada);
  }
  poner("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  poner("HOME", home ? home->c_str() : nullptr);
#else
  std::printf(
      "[  SALTADO ] la carpeta según XDG_DATA_HOME y HOME: en Windows es la de "
      "LOCALAPPDATA\n");
#endif

  Importar(Centro(1));
  ASSERT_EQ(estado.resultado, 1);
  const auto antes = Fotografiar(trabajo.path());
  copias = fs::path();
  estado.resultado = 0;
  Importar(Centro(2));
  EXPECT_THAT(ui.Errores(), ElementsAre(HasSubstr("ni XDG_DATA_HOME ni HOME")));
  EXPECT_EQ(ui.Veces("DesactivarBotones"), 0);
  EXPECT_EQ(estado.resultado, 0);
  EXPECT_EQ(Fotografiar(trabajo.path()), antes);
}

}  // namespace
}  // namespace trasvelo::test
