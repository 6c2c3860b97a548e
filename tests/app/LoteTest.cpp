// The batch command as a script runs it: its exit status, what it writes on
// standard output and standard error, and the working tables it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/XmlDom.h"
#include "support/Child.h"
#include "support/DocumentoPrueba.h"
#include "support/Sistema.h"
#include "support/TablaRetenida.h"
#include "support/TableDump.h"
#include "support/TempDir.h"
#include "tools/CamposSoluc.h"

namespace trasvelo::test {
namespace {

namespace fs = std::filesystem;
using platform::PathText;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// What one run of the command leaves behind. estado starts at -1, so a Salida that Esperar never
// filled matches neither success (0) nor the failure codes 1 and 2 that the tests expect.
struct Salida {
  int estado = -1;
  std::string out;
  std::string err;
};

// The batch command built beside the tests.
fs::path Programa() {
  // This is looked up again on each call. WithoutTheLevelTableBesideTheProgramNothingIsTouched
  // copies this file and also reads NIVELLARI.dbf from its parent folder.
  return ProgramaDeLasPruebas("trasvelo-lote");
}

// `programa` started with these arguments and `entorno` added to its
// environment, its standard output and error going to files of its own.
class Proceso {
 public:
  // The members are built in the order they are declared, so the capture folder and both file
  // paths already exist when programa_ is started with them.
  Proceso(const fs::path& programa, const std::vector<std::string>& argumentos,
          const Entorno& entorno)
      : programa_(programa, argumentos, entorno, Capturas{out_, err_}) {
    // Standard input is closed straight away, so the run gets nothing beyond its arguments and its
    // environment.
    programa_.CerrarEntrada();
  }

  // Waits for its end.
  Salida Esperar() {
    Salida s;
    // The two capture files are read only after the program has ended, so they hold everything it
    // wrote.
    s.estado = programa_.Esperar();
    s.out = ReadFile(out_);
    s.err = ReadFile(err_);
    return s;
  }

 private:
  // Keep these four members in this order. C++ builds them top to bottom, so programa_ must come
  // after the paths it is given, and it is destroyed before the folder that holds its captures.
  TempDir capturas_;
  fs::path out_ = capturas_ / "out";
  fs::path err_ = capturas_ / "err";
  Ayudante programa_;
};

// Runs `programa` with these arguments and `entorno` added to its
// environment.
Salida Ejecutar(const fs::path& programa, const std::vector<std::string>& argumentos,
                const Entorno& entorno) {
  // Start and wait happen in one call, so runs made this way never overlap.
  // TwoImportsStartedTogetherNeverMixOrLoseTheirCopies builds two Proceso objects itself so that
  // they do overlap.
  return Proceso(programa, argumentos, entorno).Esperar();
}

// An exchange document with these time frames (code and name) and one slot
// for each.
std::string DocumentoConMarcos(const std::vector<std::string>& codigos) {
  // Example: {"JM", "JT"} gives two JORNADAS_ESCOLARES groups and slots 1 and 2, starting at 481
  // and 482, ending at 600, each tied to its frame's code. An empty list leaves both sequences
  // empty, which is how sin.xml is made.
  std::string marcos;
  std::string tramos;
  int n = 0;
  for (const auto& codigo : codigos) {
    marcos += "<grupo_datos><dato nombre_dato=\"X_JORNADA\">" + codigo +
              "</dato><dato nombre_dato=\"D_JORNADA\">Jornada " + codigo +
              "</dato><dato nombre_dato=\"F_INICIO\">01/09/2026</dato>"
              "<dato nombre_dato=\"F_FIN\">30/06/2027</dato></grupo_datos>";
    // n counts from 1, so each frame's slot gets its own number and its own start value.
    ++n;
    tramos += "<grupo_datos><dato nombre_dato=\"X_TRAMO\">" + std::to_string(n) +
              "</dato><dato nombre_dato=\"T_HORCEN\">hora</dato>"
              "<dato nombre_dato=\"N_INICIO\">" +
              std::to_string(480 + n) +
              "</dato><dato nombre_dato=\"N_FIN\">600</dato>"
              "<dato nombre_dato=\"X_JORNADA\">" +
              codigo + "</dato></grupo_datos>";
  }
  // ConGrupos depends on the literal "<BLOQUE_DATOS>" written here.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SERVICIO><BLOQUE_DATOS>"
         "<grupo_datos seq=\"JORNADAS_ESCOLARES\">" +
         marcos + "</grupo_datos><grupo_datos seq=\"TRAMOS_HORARIOS\">" + tramos +
         "</grupo_datos></BLOQUE_DATOS></SERVICIO>\n";
}

// Each test has a working directory of its own (on Windows the real
// C:\VTEMP, emptied), and the copies that imports make go to a folder of
// its own.
class LoteTest : public ::testing::Test {
 protected:
  Salida Lote(const std::vector<std::string>& argumentos) {
    // Every run gets this test's environment, so it works on this test's own working and copy
    // folders and no other test's.
    return Ejecutar(Programa(), argumentos, lugares.entorno);
  }
  // Writing the same name twice overwrites the file. The path comes back as text, ready to pass as
  // an argument.
  std::string Documento(const std::string& nombre, const std::string& contenido) {
    WriteFile(documentos / nombre, contenido);
    return PathText(documentos / nombre);
  }

  TempDir prefijo;
  TempDir documentos;
  TempDir datos;
  // trabajo and copias are references into lugares, so they must stay declared after it, or they
  // would bind to an object not yet built.
  const Lugares lugares = LugaresPropios(prefijo.path(), datos.path());
  const fs::path& trabajo = lugares.trabajo;
  const fs::path& copias = lugares.copias;
  // The sample school shipped with the sources. Runs read it but never write to it.
  const std::string muestra = PathText(SourceDir() / "data/muestra/centro.xml");
};

// --help exits 0 and prints to standard output only.
TEST_F(LoteTest, HelpAndWrongCommandLines) {
  Salida ayuda = Lote({"--help"});
  EXPECT_EQ(ayuda.estado, 0);
  EXPECT_THAT(ayuda.out, HasSubstr("trasvelo-lote exportar ARCHIVO.xml"));
  EXPECT_THAT(ayuda.err, IsEmpty());

  // These are refused as usage errors: no command, no document, an unknown command, an option
  // without its value, an unknown option, a second document, an option importar does not take, and
  // a repeated flag.
  const std::vector<std::vector<std::string>> malas = {
      {},
      {"exportar"},
      {"sincronizar", "a.xml"},
      {"exportar", "a.xml", "--marcos"},
      {"exportar", "a.xml", "--otra", "JM"},
      {"exportar", "a.xml", "b.xml"},
      {"importar", "a.xml", "--marcos", "JM"},
      {"importar", "a.xml", "--parar-si-cambian"},
      {"exportar", "a.xml", "--parar-si-cambian", "--parar-si-cambian"},
  };
  for (const auto& argumentos : malas) {
    SCOPED_TRACE(::testing::PrintToString(argumentos));
    Salida s = Lote(argumentos);
    EXPECT_EQ(s.estado, 2);
    EXPECT_THAT(s.err, HasSubstr("Uso:"));
    EXPECT_THAT(s.out, IsEmpty());
  }
  // No refused command line creates anything in the working directory.
  EXPECT_THAT(Fotografiar(trabajo), IsEmpty());
}

TEST_F(LoteTest, ACompletedImportSaysSoOnStandardOutput) {
  // The command word is matched whatever its letter case. The second run imports over the tables
  // the first one left.
  for (const std::string direccion : {"exportar", "EXPORTAR"}) {
    Salida s = Lote({direccion, Documento("uno.xml", DocumentoConMarcos({"JM"}))});
    EXPECT_EQ(s.estado, 0) << s.err;
    // A run with no notices ends with exactly this line. Runs with notices append a count, as in
    // TheReportGoesToStandardErrorAndToTheCsvFile.
    EXPECT_EQ(s.out, "Proceso finalizado\n");
    EXPECT_THAT(s.err, IsEmpty());
  }
  // These are the tables a completed import leaves, including the .MDX file beside DIASHORAST2.
  for (const std::string tabla :
       {"ASIGNOMT.DBF", "ASIGNOMT2.DBF", "PROFT.DBF", "AULAT.DBF", "CURSOST.DBF", "GRUPOST.DBF",
        "ASIGT.DBF", "DIASHORAST.DBF", "DIASHORAST2.DBF", "DIASHORAST2.MDX", "PERIODOS.DBF"}) {
    EXPECT_TRUE(fs::exists(trabajo / tabla)) << tabla;
  }
}

TEST_F(LoteTest, FailuresGoToStandardErrorAndTouchNoTable) {
  // An earlier import leaves tables that every failure below must keep.
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM"}).estado, 0);
  // Compared after all the cases below have run.
  const Instantanea antes = Fotografiar(trabajo);

  const std::string dos = Documento("dos.xml", DocumentoConMarcos({"JM", "JT"}));
  const std::string tres = Documento("tres.xml", DocumentoConMarcos({"A", "B", "C"}));
  const std::string roto = Documento("roto.xml", "<SERVICIO><BLOQUE_DATOS>");
  const std::string sinMarcos = Documento("sin.xml", DocumentoConMarcos({}));
  // Names that are no file: a FIFO waits for a writer, a device such as
  // /dev/zero never ends.
  const fs::path fifo = documentos / "fifo.xml";
  // SinArchivosEspeciales gives a reason text where special files cannot be made. In that case no
  // FIFO is created and the FIFO cases are skipped below.
  ASSERT_TRUE(SinArchivosEspeciales() || CrearFifo(fifo));
  const fs::path cero = Dispositivo(documentos.path());
  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    std::vector<std::string> dice;  // what standard error must hold
    bool fifo = false;
  };
  // A missing file, a FIFO and a device all get the same "No existe archivo", for reading and for
  // writing alike. A document with two frames and no --marcos lists the codes indented, one per
  // line. tres exists only to pass the limit of two frames.
  const std::vector<Caso> casos = {
      {"missing file", {"exportar", PathText(documentos / "no-existe.xml")}, {"No existe archivo"}},
      {"two frames, no choice", {"exportar", dos}, {"--marcos", "\n  JM\n  JT"}},
      {"an unknown code", {"exportar", dos, "--marcos", "JM,JX"}, {"'JX'", "\n  JM\n  JT"}},
      {"codes are exact", {"exportar", dos, "--marcos", "jm"}, {"'jm'"}},
      {"an empty code list", {"exportar", dos, "--marcos", ""}, {"''"}},
      {"three codes",
       {"exportar", tres, "--marcos", "A,B,C"},
       {"Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos "
        "Horarios"}},
      {"a document that does not parse", {"exportar", roto}, {roto, "no es un documento XML"}},
      {"a document without frames", {"exportar", sinMarcos}, {sinMarcos, "JORNADAS_ESCOLARES"}},
      {"import from a FIFO",
       {"exportar", PathText(fifo), "--marcos", "JM"},
       {"No existe archivo"},
       true},
      {"import from a device", {"exportar", PathText(cero)}, {"No existe archivo"}},
      {"export into a FIFO", {"importar", PathText(fifo)}, {"No existe archivo"}, true},
      {"export into a device", {"importar", PathText(cero)}, {"No existe archivo"}},
  };
  for (const auto& caso : casos) {
    // The skip is printed in the style of gtest's own markers, because the loop cannot skip a
    // single case.
    if (caso.fifo && SinArchivosEspeciales()) {
      std::printf("[  SALTADO ] %s: %s\n", caso.nombre, SinArchivosEspeciales());
      continue;
    }
    SCOPED_TRACE(caso.nombre);
    Salida s = Lote(caso.argumentos);
    EXPECT_EQ(s.estado, 1);
    EXPECT_THAT(s.out, IsEmpty());
    for (const auto& texto : caso.dice)
      EXPECT_THAT(s.err, HasSubstr(texto));
    // These command lines are well formed, so the failure must not be reported as a usage error.
    EXPECT_THAT(s.err, Not(HasSubstr("Uso:")));
  }
  // The working directory is unchanged after all the cases, not only after each one.
  EXPECT_EQ(Fotografiar(trabajo), antes);
}

TEST_F(LoteTest, WithoutTheLevelTableBesideTheProgramNothingIsTouched) {
  // The program is copied alone into a fresh folder, with no level table beside it.
  TempDir instalacion;
  const fs::path copia = instalacion.path() / Programa().filename();
  fs::copy_file(Programa(), copia);
  // This gives the owner read, write and execute permission, so the copy can be run.
  fs::permissions(copia, fs::perms::owner_all);
  // A real import first, so the refusal below is checked against tables that hold something.
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JT"}).estado, 0);
  const Instantanea antes = Fotografiar(trabajo);

  Salida s = Ejecutar(copia, {"exportar", muestra, "--marcos", "JT"}, lugares.entorno);
  EXPECT_EQ(s.estado, 1);
  EXPECT_THAT(s.out, IsEmpty());
  // The run fails with exit 1, its message names the level table, and the tables stay as they
  // were.
  EXPECT_THAT(s.err, HasSubstr("ATENCIÓN - NIVELLARI.DBF No encontrado - Reinstale TRASVELO"));
  EXPECT_EQ(Fotografiar(trabajo), antes);

  // The same file under another letter case is found.
  fs::copy_file(Programa().parent_path() / "NIVELLARI.dbf", instalacion / "nivellari.DBF");
  s = Ejecutar(copia, {"exportar", muestra, "--marcos", "JT"}, lugares.entorno);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_THAT(s.out, StartsWith("Proceso finalizado — "));
}

TEST_F(LoteTest, AMissingWorkingDirectoryIsReportedByName) {
  // With no working directory, the run fails and names the path it expected.
  fs::remove(trabajo);
  Salida s = Lote({"exportar", muestra, "--marcos", "JM"});
  EXPECT_EQ(s.estado, 1);
  EXPECT_THAT(s.out, IsEmpty());
  EXPECT_THAT(s.err, HasSubstr(PathText(trabajo)));
}

// The sample school through the batch command: the choice by codes gives
// the same tables as the chooser, in list order whatever the order given.
TEST_F(LoteTest, TheSampleSchoolGivesTheReviewedTables) {
  struct Caso {
    std::string marcos;
    std::string escenario;
  };
  const fs::path esperados = SourceDir() / "tests/data/expected";
  // "JT,JM" is checked against the same scenario as "JM,JT": the order in which codes are given
  // does not change the tables.
  for (const auto& caso : {Caso{"JM,JT", "ambos"}, Caso{"JT,JM", "ambos"}, Caso{"JM", "solo-JM"},
                           Caso{"JT", "solo-JT"}}) {
    SCOPED_TRACE(caso.marcos);
    Salida s = Lote({"exportar", muestra, "--marcos", caso.marcos});
    ASSERT_EQ(s.estado, 0) << s.err;
    EXPECT_THAT(s.out, StartsWith("Proceso finalizado — "));
    // These eight tables are the same whichever frames are chosen, so each is compared with one
    // shared file.
    for (const std::string tabla : {"ASIGNOMT", "ASIGNOMT2", "PROFT", "AULAT", "CURSOST", "GRUPOST",
                                    "ASIGT", "DIASHORAST2"}) {
      EXPECT_TRUE(IgualAlArchivo(VolcarTabla(trabajo, tabla), esperados / (tabla + ".txt")));
    }
    // DIASHORAST and PERIODOS depend on the frames chosen, so each scenario has its own expected
    // files.
    for (const std::string tabla : {"DIASHORAST", "PERIODOS"}) {
      EXPECT_TRUE(IgualAlArchivo(VolcarTabla(trabajo, tabla),
                                 esperados / caso.escenario / (tabla + ".txt")));
    }
  }
}

// ---- Run report, trial runs, copies ---------------------------------------

// The document with these groups ahead of its frames.
std::string ConGrupos(const std::string& documento, const std::string& grupos) {
  std::string d = documento;
  // 14 is the length of "<BLOQUE_DATOS>", so the tag is replaced by itself followed by the groups.
  // If the tag is absent, find returns npos and replace throws out_of_range.
  d.replace(d.find("<BLOQUE_DATOS>"), 14, "<BLOQUE_DATOS>" + grupos);
  return d;
}

// The records of a working table.
long Registros(const fs::path& dir, const std::string& tabla) {
  platform::Table t(dir, tabla);
  // Opened shared, only to read the record count.
  t.Open(platform::OpenMode::Shared);
  return t.RecordCount();
}

std::map<std::string, std::string> Bytes(const fs::path& carpeta) {
  std::map<std::string, std::string> bytes;
  for (const auto& [nombre, contenido] : Fotografiar(carpeta))
    bytes[nombre] = contenido.second;
  return bytes;
}

TEST_F(LoteTest, TheReportGoesToStandardErrorAndToTheCsvFile) {
  // MATERIAS has one record with a single value, which is skipped. DEPENDENCIAS repeats the room
  // code A,"1, so the second record is numbered A,"11. That makes two notices, hence "2 avisos".
  const std::string documento = Documento(
      "avisos.xml",
      ConGrupos(DocumentoConMarcos({"JM"}),
                "<grupo_datos seq=\"MATERIAS\"><grupo_datos><dato>X</dato></grupo_datos>"
                "</grupo_datos><grupo_datos seq=\"DEPENDENCIAS\">"
                "<grupo_datos><dato>A,\"1</dato><dato>Aula</dato></grupo_datos>"
                "<grupo_datos><dato>A,\"1</dato><dato>Aula</dato></grupo_datos></grupo_datos>"));
  const fs::path csv = documentos / "informe.csv";
  Salida s = Lote({"exportar", documento, "--informe", PathText(csv)});
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, "Proceso finalizado — 2 avisos\n");
  // With a report file, each notice under its group's summary.
  EXPECT_EQ(s.err,
            "Resumen: 1 registro de MATERIAS con menos de dos valores: se omite\n"
            "Aviso: MATERIAS, registro 1, clave 'X': se omite: el registro tiene 1 valor(es), y "
            "hacen falta al menos dos\n"
            "Resumen: 1 registro de DEPENDENCIAS: el código de aula ya estaba en uso y se numera\n"
            "Aviso: DEPENDENCIAS, registro 2, clave 'A,\"1': el código de aula 'A,\"1' ya estaba "
            "en uso: se numera como 'A,\"11'\n");
  // Without one, the summary alone; --detalle asks for every notice.
  EXPECT_EQ(
      Lote({"exportar", documento}).err,
      "Resumen: 1 registro de MATERIAS con menos de dos valores: se omite\n"
      "Resumen: 1 registro de DEPENDENCIAS: el código de aula ya estaba en uso y se numera\n");
  // --detalle gives every notice on standard error, the same text as a run with a report file.
  EXPECT_EQ(Lote({"exportar", documento, "--detalle"}).err, s.err);
  // The CSV ends lines with CRLF. A field holding a comma or a quote is quoted, with inner quotes
  // doubled: A,"1 is written "A,""1". X needs no quoting.
  EXPECT_EQ(ReadFile(csv),
            "origen,registro,clave,motivo\r\n"
            "MATERIAS,1,X,\"se omite: el registro tiene 1 valor(es), y hacen falta al menos "
            "dos\"\r\n"
            "DEPENDENCIAS,2,\"A,\"\"1\",\"el código de aula 'A,\"\"1' ya estaba en uso: se numera "
            "como 'A,\"\"11'\"\r\n");

  // A clean run leaves a report of its own, with nothing in it. It has no
  // rooms: those in place lose their codes, which is said, but is no notice.
  s = Lote(
      {"exportar", Documento("uno.xml", DocumentoConMarcos({"JM"})), "--informe", PathText(csv)});
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_THAT(s.err, Not(HasSubstr("Aviso:")));
  // A room code that disappears is reported with the "Código:" prefix, not as an "Aviso:", and is
  // not written to the CSV.
  EXPECT_THAT(s.err, HasSubstr("Código: AULAT, código 'A,\"1': era 'A,\"1' (Aula); desaparece\n"));
  EXPECT_EQ(ReadFile(csv), "origen,registro,clave,motivo\r\n");
}

TEST_F(LoteTest, AnImportTrialTouchesNothingAndCountsWhatTheRealRunWrites) {
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM,JT"}).estado, 0);
  // Created so the trial can be checked for adding no copy here.
  fs::create_directories(copias);
  const Instantanea antes = Fotografiar(trabajo);
  const Instantanea copiasAntes = Fotografiar(copias);

  // The trial chooses only JT, so JM shows up as a frame not chosen.
  Salida prueba = Lote({"exportar", muestra, "--marcos", "JT", "--prueba"});
  ASSERT_EQ(prueba.estado, 0) << prueba.err;
  EXPECT_EQ(Fotografiar(trabajo), antes);
  EXPECT_EQ(Fotografiar(copias), copiasAntes);
  EXPECT_THAT(prueba.err,
              HasSubstr("Resumen: 1 marco de JORNADAS_ESCOLARES no elegido"));  // JM not chosen

  // The real run with the same choice, so the counts below come from tables it really wrote.
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JT"}).estado, 0);
  // The trial ends as the real run does, then counts.
  std::string esperado = prueba.out.substr(0, prueba.out.find('\n') + 1);
  EXPECT_THAT(esperado, StartsWith("Proceso finalizado — "));
  esperado += "Prueba en un directorio temporal: el directorio de trabajo no se ha tocado.\n";
  for (const std::string tabla : {"ASIGNOMT", "ASIGNOMT2", "PROFT", "AULAT", "CURSOST", "GRUPOST",
                                  "ASIGT", "DIASHORAST", "DIASHORAST2", "PERIODOS"}) {
    esperado += tabla + ": " + std::to_string(Registros(trabajo, tabla)) + " registros\n";
  }
  EXPECT_EQ(prueba.out, esperado);
  // This rules out a match where every count is zero.
  EXPECT_GT(Registros(trabajo, "PROFT"), 0);
}

// A run reads its document once: what the chooser offers is what the run
// carries over, and a document that changes meanwhile cannot split them.
TEST_F(LoteTest, EachRunReadsItsDocumentOnce) {
  // The test is skipped, with its reason, when openings of a file cannot be observed here.
  if (const char* razon = SinAvisosDeApertura())
    GTEST_SKIP() << razon;
  const fs::path archivo = documentos / "centro.xml";
  fs::copy_file(muestra, archivo);
  const std::vector<std::vector<std::string>> corridas = {
      {"exportar", PathText(archivo), "--marcos", "JM,JT"},
      {"exportar", PathText(archivo), "--marcos", "JT", "--prueba"},
      {"importar", PathText(archivo)},
  };
  // importar reads SOLUC, so an empty one is created for it to open.
  platform::CreateTable(trabajo, "SOLUC.DBF", tools::CamposSoluc());
  for (const auto& argumentos : corridas) {
    SCOPED_TRACE(::testing::PrintToString(argumentos));
    Salida s;
    // Aperturas counts how often archivo is opened while the run goes on. It must be one for a
    // real import, a trial and importar alike.
    EXPECT_EQ(Aperturas(archivo, [&] { s = Lote(argumentos); }), 1);
    EXPECT_EQ(s.estado, 0) << s.err;
  }
}

TEST_F(LoteTest, AnExportTrialWritesNothingAndCountsWhatTheRealRunWrites) {
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM"}).estado, 0);
  // The block closes PROFT before the runs below. abrev becomes a teacher PROFT knows.
  std::string abrev;
  {
    platform::Table proft(trabajo, "PROFT");
    proft.Open(platform::OpenMode::Shared);
    proft.First();
    abrev = proft.AsString("ABREV");
  }
  platform::CreateTable(trabajo, "SOLUC.DBF", tools::CamposSoluc());
  {
    platform::Table soluc(trabajo, "SOLUC.DBF");
    soluc.Open(platform::OpenMode::Exclusive);
    // Three records: the known teacher on DIA 1, the same teacher on DIA 0, and NADIE, who is not
    // in PROFT. The expected notices below concern records 2 and 3.
    for (const auto& [prof, dia] : {std::pair{abrev, 1}, {abrev, 0}, {std::string("NADIE"), 1}}) {
      soluc.Append();
      soluc.SetString("PROF", prof);
      soluc.SetInteger("DIA", dia);
      soluc.SetInteger("HORA", 1);
      soluc.SetString("MARCO", "0");
      soluc.SetString("TAREA", "48");
      soluc.Post();
    }
  }
  const fs::path archivo = documentos / "centro.xml";
  fs::copy_file(muestra, archivo);
  const Instantanea antes = Fotografiar(trabajo);
  // importar writes its document beside the input, so the input's folder is snapshot too.
  const Instantanea carpetaAntes = Fotografiar(documentos.path());

  Salida prueba = Lote({"importar", PathText(archivo), "--prueba", "--detalle"});
  ASSERT_EQ(prueba.estado, 0) << prueba.err;
  EXPECT_EQ(Fotografiar(trabajo), antes);
  EXPECT_EQ(Fotografiar(documentos.path()), carpetaAntes);
  EXPECT_THAT(prueba.err, HasSubstr("Aviso: SOLUC, registro 3, clave 'NADIE'"));
  EXPECT_THAT(prueba.err, HasSubstr("Aviso: SOLUC, registro 2, clave '" + abrev + "': DIA 0"));

  Salida real = Lote({"importar", PathText(archivo)});
  ASSERT_EQ(real.estado, 0) << real.err;
  platform::XmlDocument escrito;
  // The output name is ResultadoVelmos followed by the input's file name, here centro.xml.
  ASSERT_TRUE(escrito.Load(documentos / "ResultadoVelmoscentro.xml"));
  // Teachers and activities are counted by the prefix of each group's seq attribute.
  const size_t profesores =
      escrito.SelectNodes("//grupo_datos[starts-with(@seq,'HORARIO_REGULAR_PROFESOR_')]").Length();
  const size_t actividades =
      escrito.SelectNodes("//grupo_datos[starts-with(@seq,'ACTIVIDAD_')]").Length();
  EXPECT_EQ(actividades, 1u);
  // The trial's standard output states these counts exactly, so it must match what the real run
  // wrote.
  EXPECT_EQ(prueba.out, "Prueba: no se ha escrito ningún documento.\nProfesores: " +
                            std::to_string(profesores) +
                            "\nActividades: " + std::to_string(actividades) + "\n");
}

TEST_F(LoteTest, TheReportOverwritesNothingTheRunUsesAndCannotDriveTheTerminal) {
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM"}).estado, 0);
  platform::CreateTable(trabajo, "SOLUC.DBF", tools::CamposSoluc());
  {
    platform::Table soluc(trabajo, "SOLUC.DBF");
    soluc.Open(platform::OpenMode::Exclusive);
    // The literal is split after \x9D because a hex escape takes every hex digit that follows.
    // Written as one piece, the 1 of 1m would become part of the escape. The other two values
    // begin with = and @.
    for (const std::string prof : {"\x1B[2J\x9D"
                                   "1m",
                                   "=1+1", "@SUM(A1)"}) {
      soluc.Append();
      soluc.SetString("PROF", prof);
      soluc.SetInteger("DIA", 1);
      soluc.SetInteger("HORA", 1);
      soluc.Post();
    }
  }
  const fs::path archivo = documentos / "centro.xml";
  fs::copy_file(muestra, archivo);
  const fs::path salida = documentos / "ResultadoVelmoscentro.xml";
  // An old output file is already in place, so any overwrite would change the folder snapshot.
  WriteFile(salida, "<viejo/>");

  // Whatever the run reads or writes is refused as the report's path, before
  // anything runs.
  for (const fs::path& prohibido :
       {archivo, salida, trabajo / "SOLUC.DBF", trabajo / "informe.csv",
        documentos / ".." / fs::path(documentos.path()).filename() / "centro.xml"}) {
    SCOPED_TRACE(prohibido);
    const Instantanea antes = Fotografiar(trabajo);
    const Instantanea carpetaAntes = Fotografiar(documentos.path());
    Salida s = Lote({"importar", PathText(archivo), "--informe", PathText(prohibido)});
    // Refused as a usage error (exit 2), and both folders are unchanged, so nothing ran.
    EXPECT_EQ(s.estado, 2);
    EXPECT_THAT(s.err, HasSubstr("--informe no puede escribir"));
    EXPECT_THAT(s.out, IsEmpty());
    EXPECT_EQ(Fotografiar(trabajo), antes);
    EXPECT_EQ(Fotografiar(documentos.path()), carpetaAntes);
  }

  // Elsewhere it is written; a value's escape sequence reaches neither the
  // terminal nor the file raw, and a cell a spreadsheet would run is text.
  TempDir informes;
  const fs::path csv = informes / "informe.csv";
  Salida s = Lote({"importar", PathText(archivo), "--informe", PathText(csv)});
  ASSERT_EQ(s.estado, 0) << s.err;
  // Neither the raw escape byte nor the two-byte sequence checked next may appear in what reaches
  // the terminal.
  EXPECT_EQ(s.err.find('\x1B'), std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("\xC2\x9D"), std::string::npos) << s.err;
  EXPECT_THAT(s.err, HasSubstr("Aviso: SOLUC, registro 1, clave '\\x1B[2J\\u009D1m': DIA 1, "
                               "HORA 1: el profesor no está en PROFT"));
  EXPECT_THAT(s.err, HasSubstr("Aviso: SOLUC, registro 2, clave '=1+1': "));
  const std::string informe = ReadFile(csv);
  // The escaped value holds no comma or quote, so it stays unquoted. The motive holds a comma, so
  // it is quoted.
  EXPECT_THAT(informe, HasSubstr("\r\nSOLUC,1,\\x1B[2J\\u009D1m,\"DIA 1, HORA 1: el profesor"));
  // Cells starting with = or @ get a leading apostrophe, which turns them into text, and are
  // quoted.
  EXPECT_THAT(informe, HasSubstr("\r\nSOLUC,2,\"'=1+1\",\"DIA 1, HORA 1: el profesor"));
  EXPECT_THAT(informe, HasSubstr("\r\nSOLUC,3,\"'@SUM(A1)\",\"DIA 1, HORA 1: el profesor"));
  EXPECT_EQ(informe.find('\x1B'), std::string::npos);
}

TEST_F(LoteTest, RestoreBringsBackTheTablesAnImportReplaced) {
  // Two names is a usage error. With no copy at all, restaurar fails with exit 1.
  EXPECT_EQ(Lote({"restaurar", "a", "b"}).estado, 2);
  Salida ninguna = Lote({"restaurar"});
  EXPECT_EQ(ninguna.estado, 1);
  EXPECT_THAT(ninguna.err, HasSubstr("No hay ninguna copia"));

  // Three imports, asserted to leave two copies; the first found an empty working directory.
  ASSERT_EQ(Lote({"exportar", Documento("uno.xml", DocumentoConMarcos({"JM"}))}).estado, 0);
  const auto primera = Bytes(trabajo);
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM,JT"}).estado, 0);
  const auto segunda = Bytes(trabajo);
  ASSERT_NE(primera, segunda);
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM"}).estado, 0);
  std::vector<std::string> hechas;
  for (const auto& [nombre, contenido] : Fotografiar(copias))
    hechas.push_back(nombre);
  ASSERT_EQ(hechas.size(), 2u);

  // The newest copy: the tables before the last import.
  Salida s = Lote({"restaurar"});
  EXPECT_EQ(s.estado, 0) << s.err;
  // The last name in the copy listing is taken as the newest. Restoring it brings back segunda,
  // the tables as they were before the third import.
  EXPECT_THAT(s.out, HasSubstr(hechas[1]));
  EXPECT_EQ(Bytes(trabajo), segunda);
  // A copy by its name.
  s = Lote({"restaurar", hechas[0]});
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Bytes(trabajo), primera);
  // A well-formed name that matches no copy fails, and the message repeats the name.
  s = Lote({"restaurar", "20000101-000000"});
  EXPECT_EQ(s.estado, 1);
  EXPECT_THAT(s.err, HasSubstr("20000101-000000"));

  // Not while another program holds a table.
  const Instantanea antes = Fotografiar(trabajo);
  // GRUPOST is held open, as another program would hold it. restaurar must refuse, name the table,
  // and change nothing.
  TablaRetenida velmora(trabajo, "GRUPOST");
  ASSERT_TRUE(velmora.Abierta());
  s = Lote({"restaurar", hechas[1]});
  // Released straight after the run, before the checks.
  velmora.Soltar();
  EXPECT_EQ(s.estado, 1);
  EXPECT_THAT(s.err, HasSubstr("La tabla GRUPOST"));
  EXPECT_EQ(Fotografiar(trabajo), antes);
}

// While another run holds the working directory (its lock file taken as a
// run takes it), every command that reads or replaces the working tables is
// refused at once and touches nothing.
TEST_F(LoteTest, WhileAnotherRunHoldsTheWorkingDirectoryEveryRunIsRefused) {
  // Two imports first, so there are copies. That way the restaurar below is refused because of the
  // lock, not because there is no copy.
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM"}).estado, 0);
  ASSERT_EQ(Lote({"exportar", muestra, "--marcos", "JM,JT"}).estado, 0);
  const Instantanea antes = Fotografiar(trabajo);
  const Instantanea copiasAntes = Fotografiar(copias);
  // The lock file is held in the way a run takes it, so the runs below see another run in
  // progress.
  TablaRetenida otra(trabajo, ".trasvelo-en-uso", ComoOtraCorrida{});
  ASSERT_TRUE(otra.Abierta());
  const std::vector<std::vector<std::string>> ordenes = {
      {"exportar", muestra, "--marcos", "JM"},
      {"importar", Documento("centro.xml", ReadFile(muestra))},
      {"restaurar"}};
  for (const auto& orden : ordenes) {
    SCOPED_TRACE(orden[0]);
    const Salida s = Lote(orden);
    EXPECT_EQ(s.estado, 1);
    EXPECT_THAT(s.err,
                HasSubstr("Ya hay otra importación, exportación o restauración en curso en " +
                          PathText(trabajo)));
    EXPECT_EQ(Fotografiar(trabajo), antes);
    EXPECT_EQ(Fotografiar(copias), copiasAntes);
  }
  otra.Soltar();
  // Once the lock is released, restaurar goes ahead: the lock was the only obstacle.
  EXPECT_EQ(Lote({"restaurar"}).estado, 0);
}

// Two imports started together on one working directory: each either is
// refused at once or completes with a whole copy of the tables it replaced,
// and the tables left are those of one document, never a mix.
TEST_F(LoteTest, TwoImportsStartedTogetherNeverMixOrLoseTheirCopies) {
  const std::vector<std::vector<std::string>> ordenes = {
      {"exportar", Documento("uno.xml", DocumentoConMarcos({"JM"}))},
      {"exportar", muestra, "--marcos", "JM,JT"}};
  // The tables only: the list of changed codes beside them says when the
  // import began, and differs from run to run.
  const auto tablas = [&] {
    // A copy of the working directory without the list of changed codes.
    auto bytes = Bytes(trabajo);
    bytes.erase("TRASVELO_CODIGOS.TXT");
    return bytes;
  };
  std::vector<std::map<std::string, std::string>> solas;
  // Each order runs alone first, to record the tables it leaves. Those are the only two states
  // allowed after a race.
  for (const auto& orden : ordenes) {
    ASSERT_EQ(Lote(orden).estado, 0);
    solas.push_back(tablas());
  }
  // Eight tries, because which run wins, or whether both complete, can differ from one try to the
  // next.
  for (int vez = 0; vez < 8; ++vez) {
    SCOPED_TRACE("try " + std::to_string(vez));
    const auto antes = Bytes(trabajo);
    const size_t hechas = Fotografiar(copias).size();
    // Both processes are built before either is waited on, so the two commands run at the same
    // time.
    Proceso a(Programa(), ordenes[0], lugares.entorno);
    Proceso b(Programa(), ordenes[1], lugares.entorno);
    const Salida sa = a.Esperar();
    const Salida sb = b.Esperar();
    int completadas = 0;
    for (const Salida* s : {&sa, &sb}) {
      if (s->estado == 0) {
        ++completadas;
      } else {
        EXPECT_EQ(s->estado, 1);
        EXPECT_THAT(s->err, HasSubstr("Ya hay otra importación")) << s->err;
      }
    }
    EXPECT_GE(completadas, 1);
    const auto despues = tablas();
    // What is left must match one document exactly, never a mix of the two.
    EXPECT_TRUE(despues == solas[0] || despues == solas[1]);
    // A copy per completed run; the first one holds the tables as they were.
    const auto lista = Fotografiar(copias);
    // Each completed run adds one copy. The count is asserted never to pass 10.
    EXPECT_EQ(lista.size(), std::min<size_t>(hechas + completadas, 10));
    // Example: with 3 copies before the try and 2 completed runs, the listing has 5 entries and
    // std::prev(end, 2) is the fourth, the first copy made in this try.
    auto copia = Bytes(copias / std::prev(lista.end(), completadas)->first);
    auto esperada = antes;
    // The lock file is not part of a copy.
    esperada.erase(".trasvelo-en-uso");
    EXPECT_EQ(copia, esperada);
  }
}

// An import that would give codes in use another meaning lists them as a
// group of their own; --parar-si-cambian stops it with nothing changed, and a
// trial shows the same list.
TEST_F(LoteTest, CodesThatWouldChangeMeaningAreListedAndCanStopTheImport) {
  // A document with the given employees, the single frame JM and one slot.
  const auto centro = [&](const std::string& nombre, std::vector<Valores> empleados) {
    return Documento(nombre,
                     DocumentoXml({{"EMPLEADOS", std::move(empleados)},
                                   {"JORNADAS_ESCOLARES", {{"JM", "Mañana", "", ""}}},
                                   {"TRAMOS_HORARIOS", {{"1", "1ª", "480", "535", "JM"}}}}));
  };
  const Valores ana = {"E1", "", "", "García", "López", "Ana"};
  const Valores antonio = {"E2", "", "", "Gómez", "Luna", "Antonio"};
  const Valores andres = {"E3", "", "", "Gil", "Lara", "Andrés"};
  const std::string antes = centro("antes.xml", {ana, antonio});
  // The three employees share the letters G, L and A. Putting Andrés first changes which employee
  // holds each code, as the expected lines state.
  const std::string despues = centro("despues.xml", {andres, ana, antonio});
  ASSERT_EQ(Lote({"exportar", antes}).estado, 0);
  // The same document again changes no code: nothing to stop for.
  Salida igual = Lote({"exportar", antes, "--parar-si-cambian"});
  EXPECT_EQ(igual.estado, 0) << igual.err;
  EXPECT_THAT(igual.err, Not(HasSubstr("Código:")));

  const Instantanea tablas = Fotografiar(trabajo);
  const Instantanea copiasAntes = Fotografiar(copias);
  const std::string linea =
      "Código: PROFT, código 'GLA': era 'E1' (García López, Ana); pasa a ser 'E3' (Gil Lara, "
      "Andrés)\n";
  // The import is stopped with exit 1. It lists every code that changes, leaves the tables as they
  // were and makes no copy.
  Salida parada = Lote({"exportar", despues, "--parar-si-cambian"});
  EXPECT_EQ(parada.estado, 1);
  EXPECT_THAT(parada.out, IsEmpty());
  EXPECT_THAT(parada.err, HasSubstr("Estos códigos cambiarán de significado"));
  EXPECT_THAT(
      parada.err,
      HasSubstr("  PROFT: 2 códigos cambian de significado y 2 claves cambian de código\n"));
  EXPECT_THAT(parada.err, HasSubstr(linea));
  EXPECT_THAT(parada.err, HasSubstr("Error: La importación cambiaría el significado"));
  EXPECT_EQ(Fotografiar(trabajo), tablas);
  EXPECT_EQ(Fotografiar(copias), copiasAntes);

  // A trial lists the same changes with or without the flag. With the flag it also fails with exit
  // 1, and either way it leaves the tables untouched.
  for (const bool parar : {false, true}) {
    SCOPED_TRACE(parar);
    std::vector<std::string> argumentos = {"exportar", despues, "--prueba"};
    if (parar)
      argumentos.push_back("--parar-si-cambian");
    Salida prueba = Lote(argumentos);
    EXPECT_EQ(prueba.estado, parar ? 1 : 0) << prueba.err;
    EXPECT_THAT(prueba.err, HasSubstr(linea));
    EXPECT_EQ(Fotografiar(trabajo), tablas);
  }

  // Without the flag the import goes ahead, still reporting the changed code.
  Salida real = Lote({"exportar", despues});
  EXPECT_EQ(real.estado, 0) << real.err;
  EXPECT_THAT(real.out, StartsWith("Proceso finalizado"));
  EXPECT_THAT(real.err, HasSubstr(linea));
}

}  // namespace
}  // namespace trasvelo::test
