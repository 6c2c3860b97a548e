// Folders that are missing, read-only, or hold a folder where a table
// should be.
#include <gmock/gmock.h>

#include <cstdio>
#include <functional>

#include "Fallos.h"
#include "core/MainForm.h"
#include "platform/Error.h"
#include "support/TablaRetenida.h"

namespace trasvelo::test {
namespace {

TEST_F(FallosTest, AMissingWorkingDirectoryIsNamedInEitherDirection) {
  UsarTrabajo(trabajo / "VTEMP");
  Importar();
  ComprobarFallo(estado->directorios.trabajo.string());
  EXPECT_FALSE(fs::exists(estado->directorios.trabajo));
  Exportar();
  ComprobarFallo(estado->directorios.trabajo.string());
  EXPECT_FALSE(fs::exists(Salida(muestra)));
}

// A folder where a table should be: it cannot be dropped nor opened.
TEST_F(FallosTest, AFolderInPlaceOfATable) {
  Preparar();
  for (const char* tabla : {"ASIGT", "PERIODOS"}) {
    SCOPED_TRACE(tabla);
    Importar();
    ASSERT_TRUE(Completada());
    const fs::path archivo = trabajo / (std::string(tabla) + ".DBF");
    fs::remove(archivo);
    fs::create_directories(archivo / "dentro");
    estado->resultado = 0;
    Importar();
    ComprobarFallo(archivo.string());
    fs::remove_all(archivo);
  }
  Preparar();
  fs::remove(trabajo / "SOLUC.DBF");
  fs::create_directories(trabajo / "SOLUC.DBF" / "dentro");
  Exportar();
  ComprobarFallo((trabajo / "SOLUC.DBF").string());
  EXPECT_FALSE(fs::exists(Salida(muestra)));
}

// What would stop the import part-way is found before anything is dropped:
// a level table that is no table, a working table that this user cannot
// replace or another program holds, a name that is no file at all. The run
// ends naming the file and every working table stays as it was.
TEST_F(FallosTest, WhatWouldStopTheImportPartWayStopsItBeforeAnyTableChanges) {
  const fs::path niveles = programa / "NIVELLARI.dbf";
  const std::string nivelesBuenos = ReadFile(niveles);
  const auto enLugarDe = [](const fs::path& archivo, const std::function<void()>& poner) {
    return [archivo, poner] {
      fs::remove(archivo);
      poner();
    };
  };
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    std::string nombra;
    std::string dice;
    bool especial = false;  // a FIFO or a device
  };
  const std::vector<Caso> casos = {
      {"an empty level table", [&] { WriteFile(niveles, ""); }, "NIVELLARI", "vacío"},
      {"a FIFO as the level table", enLugarDe(niveles, [&] { ASSERT_TRUE(CrearFifo(niveles)); }),
       "NIVELLARI", "FIFO", true},
      {"a folder as the level table", enLugarDe(niveles, [&] { fs::create_directory(niveles); }),
       "NIVELLARI", "carpeta"},
      {"/dev/zero as the level table",
       enLugarDe(niveles, [&] { fs::create_symlink("/dev/zero", niveles); }), "NIVELLARI",
       "dispositivo", true},
      {"a FIFO named like a working table",
       enLugarDe(trabajo / "ASIGT.DBF", [&] { ASSERT_TRUE(CrearFifo(trabajo / "ASIGT.DBF")); }),
       (trabajo / "ASIGT.DBF").string(), "FIFO", true},
      {"/dev/zero named like a working table",
       enLugarDe(trabajo / "PERIODOS.DBF",
                 [&] { fs::create_symlink("/dev/zero", trabajo / "PERIODOS.DBF"); }),
       (trabajo / "PERIODOS.DBF").string(), "dispositivo", true},
  };
  for (const Caso& caso : casos) {
    if (caso.especial && SinArchivosEspeciales()) {
      std::printf("[  SALTADO ] %s: %s\n", caso.nombre, SinArchivosEspeciales());
      continue;
    }
    SCOPED_TRACE(caso.nombre);
    fs::remove_all(niveles);
    WriteFile(niveles, nivelesBuenos);
    Importar();
    ASSERT_TRUE(Completada());
    caso.preparar();
    const Instantanea antes = Fotografiar(trabajo.path());
    estado->resultado = 0;
    Importar();
    ComprobarFallo(caso.nombra);
    EXPECT_THAT(ui.Errores(), ::testing::Contains(::testing::HasSubstr(caso.dice)));
    EXPECT_TRUE(Fotografiar(trabajo.path()) == antes) << "the working tables changed";
    fs::remove_all(trabajo / "ASIGT.DBF");
    fs::remove_all(trabajo / "PERIODOS.DBF");
  }
  fs::remove_all(niveles);
  WriteFile(niveles, nivelesBuenos);

  // Held by another program, and made read-only: neither can be replaced,
  // root or not.
  Importar();
  ASSERT_TRUE(Completada());
  {
    const Instantanea antes = Fotografiar(trabajo.path());
    TablaRetenida otro(trabajo.path(), "GRUPOST.DBF", platform::OpenMode::Shared);
    ASSERT_TRUE(otro.Abierta());
    estado->resultado = 0;
    Importar();
    ComprobarFallo((trabajo / "GRUPOST.DBF").string());
    EXPECT_TRUE(Fotografiar(trabajo.path()) == antes) << "the working tables changed";
  }
  ArchivoSoloLectura soloLectura(trabajo / "ASIGT.DBF");
  if (!soloLectura.Hecho()) {
    GTEST_SKIP() << "cannot make a file read-only here";
  }
  const Instantanea antes = Fotografiar(trabajo.path());
  estado->resultado = 0;
  Importar();
  ComprobarFallo((trabajo / "ASIGT.DBF").string());
  EXPECT_TRUE(Fotografiar(trabajo.path()) == antes) << "the working tables changed";
}

// A working directory on a file system mounted read-only: the import stops
// at its first table with nothing changed, the export cannot take its tables
// for itself; a read-only document folder gets no output.
TEST_F(FallosTest, ReadOnlyFileSystems) {
  if (const char* razon = SinMontajes())
    GTEST_SKIP() << razon;
  const fs::path punto = trabajo / "vtemp";
  fs::create_directories(punto);
  Montaje montaje(punto);
  if (!montaje.Montado()) {
    GTEST_SKIP() << "cannot mount a file system here";
  }
  UsarTrabajo(punto);
  Preparar();
  ASSERT_TRUE(montaje.SoloLectura());
  const Instantanea antes = Fotografiar(punto);

  Importar();
  ComprobarFallo(punto.string());
  Exportar();
  ComprobarFallo(punto.string());
  EXPECT_FALSE(fs::exists(Salida(muestra)));
  EXPECT_EQ(Fotografiar(punto), antes);
}

TEST_F(FallosTest, AReadOnlyDocumentFolderGetsNoOutput) {
  if (const char* razon = SinMontajes())
    GTEST_SKIP() << razon;
  Preparar();
  const fs::path carpeta = documentos / "solo-lectura";
  fs::create_directories(carpeta);
  Montaje montaje(carpeta);
  if (!montaje.Montado()) {
    GTEST_SKIP() << "cannot mount a file system here";
  }
  const fs::path documento = carpeta / "centro.xml";
  fs::copy_file(muestra, documento);
  ASSERT_TRUE(montaje.SoloLectura());
  Exportar(documento);
  ComprobarFallo(Salida(documento).string());
  EXPECT_FALSE(fs::exists(Salida(documento)));
}

// An older output that nobody can write, as one open in a program that lets
// others only read it: the export ends naming it, the older output stays and
// no temporary file is left beside it.
TEST_F(FallosTest, AnOlderOutputNobodyCanWriteStaysAsItWas) {
  Preparar();
  const std::string viejo = "<viejo/>";
  WriteFile(Salida(muestra), viejo);
  {
    ArchivoSoloLectura soloLectura(Salida(muestra));
    if (!soloLectura.Hecho()) {
      GTEST_SKIP() << "cannot make a file read-only here";
    }
    Exportar();
    ComprobarFallo(Salida(muestra).string());
  }
  EXPECT_EQ(ReadFile(Salida(muestra)), viejo);
  std::vector<std::string> archivos;
  for (const auto& e : fs::directory_iterator(documentos.path())) {
    archivos.push_back(e.path().filename().string());
  }
  EXPECT_THAT(archivos, ::testing::UnorderedElementsAre("centro.xml", "ResultadoVelmoscentro.xml"));
}

// The report to the host cannot be written: the window shows why.
TEST_F(FallosTest, TheHostReportCannotBeWritten) {
  estado->modoEjecucion = core::kModoHospedado;
  estado->resultado = 1;
  const auto falla = [&](const fs::path& programaDir) {
    estado->directorios.programa = programaDir;
    try {
      core::FormClose(*estado);
      return std::string("written");
    } catch (const platform::FileError& e) {
      return std::string(e.what());
    }
  };
  EXPECT_THAT(falla(programa / "no-existe"),
              ::testing::HasSubstr((programa / "no-existe" / "Velmora.ini").string()));

  // A report that nobody can write: it stays as it was.
  const fs::path ini = programa / "Velmora.ini";
  const std::string viejo = "[Transformadores]\r\nTransformado=0\r\n";
  WriteFile(ini, viejo);
  {
    ArchivoSoloLectura soloLectura(ini);
    if (!soloLectura.Hecho()) {
      GTEST_SKIP() << "cannot make a file read-only here";
    }
    EXPECT_THAT(falla(programa.path()), ::testing::HasSubstr(ini.string()));
  }
  EXPECT_EQ(ReadFile(ini), viejo);

  if (const char* razon = SinMontajes())
    GTEST_SKIP() << razon;
  const fs::path punto = programa / "ro";
  fs::create_directories(punto);
  Montaje montaje(punto);
  if (!montaje.Montado()) {
    GTEST_SKIP() << "cannot mount a file system here";
  }
  ASSERT_TRUE(montaje.SoloLectura());
  EXPECT_THAT(falla(punto), ::testing::HasSubstr((punto / "Velmora.ini").string()));
}

}  // namespace
}  // namespace trasvelo::test
