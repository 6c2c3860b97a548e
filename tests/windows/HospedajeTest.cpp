// The window program as the timetabling program starts it: with a direction
// and the handle of one of the host's windows, on the Windows API (under
// Wine on Linux, on a private X server). The driver works the program's
// windows by their class and control identifiers.
//
// Under Wine a window embedded into another process's window is parented,
// sized and takes input, but is never painted: these tests check what the
// system reports (parent, styles, size and place, owners of the dialogs)
// and the runs' results, not pixels.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Catalogo.h"
#include "core/Mensajes.h"
#include "core/copias/CopiasSeguridad.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/Text1252.h"
#include "support/TableDump.h"
#include "support/TempDir.h"
#include "ui/win32/Comun.h"
#include "ui/win32/Identificadores.h"
#include "windows/Conductor.h"

namespace trasvelo::test {
namespace {

using namespace win32;
namespace fs = std::filesystem;

std::wstring W(const char* utf8) {
  return ui::win32::Ancho(utf8);
}

const std::wstring kTituloArchivo = L"Archivo XML";
const std::wstring kTituloCaja = L"Trasvelo";

// One program directory for the suite: a copy of the program with the level
// table, so that Velmora.ini lands there and nowhere else.
class Hospedaje : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new TempDir();
    const fs::path bin = platform::ProgramDirectory();
    fs::copy_file(bin / "trasvelo.exe", carpeta_->path() / "trasvelo.exe");
    fs::copy_file(bin / "NIVELLARI.dbf", carpeta_->path() / "NIVELLARI.dbf");
  }
  static void TearDownTestSuite() {
    delete carpeta_;
    carpeta_ = nullptr;
  }
  void SetUp() override {
    fs::remove(Ini());
    fs::remove(carpeta_->path() / "RACIMA.chm");
  }

  static fs::path Exe() { return carpeta_->path() / "trasvelo.exe"; }
  static fs::path Ini() { return carpeta_->path() / "Velmora.ini"; }

  // The main window inside the host, once the program has put it there.
  static HWND Incrustada(const Anfitrion& anfitrion) {
    HWND ventana = nullptr;
    Esperar([&] {
      ventana = FindWindowExW(anfitrion.Ventana(), nullptr, CLASE_TMFORM, nullptr);
      return ventana != nullptr && IsWindowVisible(ventana);
    });
    return ventana;
  }

  // Dismisses the next message box of `programa` and returns its text.
  static std::wstring Aceptar(const Programa& programa, HWND* propietario = nullptr) {
    HWND caja = EsperarVentana(programa.Id(), L"#32770", kTituloCaja.c_str());
    if (!caja) {
      return L"(no message box)";
    }
    const std::wstring texto = TextoCaja(caja);
    if (propietario) {
      *propietario = GetWindow(caja, GW_OWNER);
    }
    PostMessageW(caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Esperar([&] { return !IsWindow(caja); }, 5s);
    return texto;
  }

  // What followed the chooser: a box of the program's, or its message at
  // the end of a run with notices.
  struct TrasElegir {
    HWND caja = nullptr;
    HWND mensaje = nullptr;
  };

  // The next box or end message of `programa`, waited for as long as a run
  // of the sample may take; neither when none came.
  static TrasElegir Siguiente(const Programa& programa) {
    TrasElegir tras;
    Esperar(
        [&] {
          tras.caja = EsperarVentana(programa.Id(), L"#32770", kTituloCaja.c_str(), 0ms);
          tras.mensaje = EsperarVentana(programa.Id(), CLASE_MENSAJE, nullptr, 0ms);
          return tras.caja || tras.mensaje;
        },
        120s);
    return tras;
  }

  // Chooses both frames of the sample in the chooser `plantillas`, and in a
  // fresh one as long as the choice does not hold: a window activated again
  // refills its list, so the choice is made again until it holds when the
  // button is pressed. What came after it, or nothing.
  static TrasElegir ElegirAmbosMarcos(const Programa& programa, HWND plantillas) {
    const std::wstring titulo = W("Planillas, Marcos o Jornadas Horarias");
    for (int intento = 0; intento < 3; ++intento) {
      if (intento > 0) {
        if (!Esperar([&] { return !IsWindow(plantillas); }, 10s))
          return {};
        plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, titulo.c_str());
        if (!plantillas)
          return {};
      }
      HWND marcos = GetDlgItem(plantillas, ID_LISTBOX2);
      if (!Esperar([&] { return SendMessageW(marcos, LB_GETCOUNT, 0, 0) == 2; }))
        return {};
      Sleep(300);
      SendMessageW(marcos, LB_SETSEL, TRUE, 0);
      SendMessageW(marcos, LB_SETSEL, TRUE, 1);
      PostMessageW(plantillas, WM_COMMAND, MAKEWPARAM(ID_LISTBOX2, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(marcos));
      Pulsar(plantillas, ID_BITBTNCONTINUAR);
      const TrasElegir tras = Siguiente(programa);
      if (!tras.caja && !tras.mensaje)
        return {};
      if (tras.mensaje || TextoCaja(tras.caja) != W(core::mensajes::kNingunMarco))
        return tras;
      PostMessageW(tras.caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return {};
  }

  // The working folder without the lock file of the runs, which stays.
  static Instantanea Tablas() {
    Instantanea foto = Fotografiar(platform::WorkingDirectory());
    foto.erase(core::kArchivoReserva);
    return foto;
  }

  static TempDir* carpeta_;
};

TempDir* Hospedaje::carpeta_ = nullptr;

// The window's place, styles and dialogs while hosted, and the report of a
// run that found no file: the host reads -1.
TEST_F(Hospedaje, CancelledFileDialogReportsMinusOne) {
  Anfitrion anfitrion;
  Programa programa(Exe(), {L"exportar", anfitrion.Hexadecimal(true)});

  HWND ventana = Incrustada(anfitrion);
  ASSERT_NE(ventana, nullptr) << "the main window is not a child of the host";
  EXPECT_EQ(GetParent(ventana), anfitrion.Ventana());
  const LONG_PTR estilo = GetWindowLongPtrW(ventana, GWL_STYLE);
  EXPECT_TRUE(estilo & WS_CHILD);
  EXPECT_FALSE(estilo & (WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER));
  EXPECT_FALSE(GetWindowLongPtrW(ventana, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  const SIZE cliente = TamanoCliente(ventana);
  EXPECT_EQ(cliente.cx, 632);
  EXPECT_EQ(cliente.cy, 266);
  // Centred in the host's 800 x 480 client area.
  const POINT lugar = PosicionEnPadre(ventana);
  EXPECT_EQ(lugar.x, 84);
  EXPECT_EQ(lugar.y, 107);

  HWND dialogo = EsperarVentana(programa.Id(), L"#32770", kTituloArchivo.c_str());
  ASSERT_NE(dialogo, nullptr) << "the file dialog did not appear";
  // Owned by the host's window, so that it stays in front of it.
  EXPECT_EQ(GetWindow(dialogo, GW_OWNER), anfitrion.Ventana());
  PostMessageW(dialogo, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);

  HWND propietario = nullptr;
  EXPECT_EQ(Aceptar(programa, &propietario), W(core::mensajes::kNoExisteArchivo));
  EXPECT_EQ(propietario, anfitrion.Ventana());
  ASSERT_TRUE(programa.Terminado(20s)) << "the program did not close";
  EXPECT_EQ(programa.CodigoSalida(), 0u);
  EXPECT_EQ(Transformado(Ini()), -1);
}

// Start-ups that start no run, closed with the Salir button: where the
// window goes and what the host reads. The host handle is written as the
// case says (hexadecimal in either case; not hexadecimal; no window).
TEST_F(Hospedaje, StartUpsWithoutARun) {
  struct Caso {
    const char* nombre;
    std::vector<std::wstring> argumentos;  // {HWND}: the host's handle
    bool cajaError;                        // the conversion error first
    bool incrustada;
    std::optional<int> informe;
  };
  const std::vector<Caso> casos = {
      {"unknown word, lower-case handle", {L"xyz", L"{hwnd}"}, false, true, 0},
      {"no window has the handle", {L"xyz", L"7FFFFFF0"}, false, false, 0},
      {"handle not hexadecimal", {L"xyz", L"0x1G"}, true, false, std::nullopt},
      {"three arguments", {L"exportar", L"{HWND}", L"otro"}, false, false, std::nullopt},
      {"no arguments", {}, false, false, std::nullopt},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    fs::remove(Ini());
    Anfitrion anfitrion;
    std::vector<std::wstring> argumentos;
    for (const std::wstring& a : caso.argumentos) {
      argumentos.push_back(a == L"{hwnd}"   ? anfitrion.Hexadecimal(false)
                           : a == L"{HWND}" ? anfitrion.Hexadecimal(true)
                                            : a);
    }
    Programa programa(Exe(), argumentos);
    if (caso.cajaError) {
      HWND caja = EsperarVentana(programa.Id(), L"#32770", kTituloCaja.c_str());
      ASSERT_NE(caja, nullptr) << "no error box";
      PostMessageW(caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    HWND ventana = nullptr;
    if (caso.incrustada) {
      ventana = Incrustada(anfitrion);
      ASSERT_NE(ventana, nullptr);
      // It follows the host's size.
      anfitrion.CambiarTamanoCliente(1000, 600);
      EXPECT_TRUE(Esperar(
          [&] {
            const POINT p = PosicionEnPadre(ventana);
            return p.x == 184 && p.y == 167;
          },
          5s))
          << "at " << PosicionEnPadre(ventana).x << "," << PosicionEnPadre(ventana).y;
    } else {
      ventana = EsperarVentana(programa.Id(), CLASE_TMFORM,
                               W("Exportar e importar datos entre Velmora y Racima").c_str());
      ASSERT_NE(ventana, nullptr);
      EXPECT_EQ(GetParent(ventana), nullptr);
      EXPECT_TRUE(GetWindowLongPtrW(ventana, GWL_STYLE) & WS_CAPTION);
      EXPECT_EQ(FindWindowExW(anfitrion.Ventana(), nullptr, CLASE_TMFORM, nullptr), nullptr);
    }
    Sleep(300);
    EXPECT_EQ(EsperarVentana(programa.Id(), L"#32770", kTituloArchivo.c_str(), 0ms), nullptr)
        << "a run started";
    Pulsar(ventana, ID_BCLOSE);
    ASSERT_TRUE(programa.Terminado(20s)) << "the program did not close";
    EXPECT_EQ(programa.CodigoSalida(), 0u);
    EXPECT_EQ(Transformado(Ini()), caso.informe);
  }
}

// The sample school imported through the chooser: an empty choice is
// refused and a fresh chooser follows; both frames chosen, the run
// completes, the window closes by itself, the host reads 1 and the ten
// working tables hold the reviewed contents.
TEST_F(Hospedaje, ImportOfTheSampleReportsOne) {
  TempDir datos;
  fs::copy_file(SourceDir() / "data/muestra/centro.xml", datos / "centro.xml");
  // The import starts from no tables: tables another test left in C:\VTEMP
  // would have codes that change meaning, and the run would ask about them.
  fs::remove_all(platform::WorkingDirectory());
  fs::create_directories(platform::WorkingDirectory());
  Anfitrion anfitrion;
  Programa programa(Exe(), {L"EXPORTAR", anfitrion.Hexadecimal(false)});

  HWND dialogo = EsperarVentana(programa.Id(), L"#32770", kTituloArchivo.c_str());
  ASSERT_NE(dialogo, nullptr);
  ElegirEnDialogoArchivo(dialogo, datos / "centro.xml");

  const std::wstring tituloPlantillas = W("Planillas, Marcos o Jornadas Horarias");
  HWND plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, tituloPlantillas.c_str(), 60s);
  ASSERT_NE(plantillas, nullptr) << "the chooser did not appear";
  EXPECT_EQ(GetWindow(plantillas, GW_OWNER), anfitrion.Ventana());
  HWND marcos = GetDlgItem(plantillas, ID_LISTBOX2);
  ASSERT_TRUE(Esperar([&] { return SendMessageW(marcos, LB_GETCOUNT, 0, 0) == 2; }));
  EXPECT_TRUE(GetWindowLongPtrW(marcos, GWL_STYLE) & LBS_EXTENDEDSEL);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(plantillas, ID_COMBOBOXPLANTILLA)));
  // The first frame is on show.
  EXPECT_NE(Texto(GetDlgItem(plantillas, ID_LABELNOMBRE)), L"-");
  EXPECT_GT(SendMessageW(GetDlgItem(plantillas, ID_LISTBOX1), LB_GETCOUNT, 0, 0), 0);

  // F1 in the chooser asks for the help file, which this program folder
  // lacks: the message says so and the chooser stays.
  PostMessageW(marcos, WM_KEYDOWN, VK_F1, 0);
  EXPECT_NE(Aceptar(programa).find(L"RACIMA.chm"), std::wstring::npos);
  EXPECT_TRUE(IsWindowVisible(plantillas));

  Pulsar(plantillas, ID_BITBTNCONTINUAR);
  EXPECT_EQ(Aceptar(programa), W(core::mensajes::kNingunMarco));

  // A fresh chooser: both frames.
  ASSERT_TRUE(Esperar([&] { return !IsWindow(plantillas); }, 10s));
  plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, tituloPlantillas.c_str());
  ASSERT_NE(plantillas, nullptr) << "no fresh chooser";
  const TrasElegir tras = ElegirAmbosMarcos(programa, plantillas);
  ASSERT_TRUE(tras.caja || tras.mensaje) << "no message after the choice";
  if (tras.mensaje) {
    // The end with notices: the report on demand, in a window of its own
    // owned by the host, one line per group.
    const std::wstring texto = Texto(GetDlgItem(tras.mensaje, ID_INFORME_MENSAJE));
    EXPECT_EQ(texto.rfind(W(core::mensajes::kProcesoFinalizado), 0), 0u) << ui::win32::Utf8(texto);
    Pulsar(tras.mensaje, ID_INFORME_VER);
    HWND informe = EsperarVentana(programa.Id(), CLASE_INFORME, nullptr);
    ASSERT_NE(informe, nullptr) << "the report did not open";
    EXPECT_EQ(GetWindow(informe, GW_OWNER), anfitrion.Ventana());
    EXPECT_EQ(Texto(informe).rfind(L"Informe del proceso", 0), 0u);
    EXPECT_GT(SendMessageW(GetDlgItem(informe, ID_INFORME_ARBOL), TVM_GETCOUNT, 0, 0), 0);
    Pulsar(informe, ID_INFORME_CERRAR);
  } else {
    const std::wstring texto = TextoCaja(tras.caja);
    PostMessageW(tras.caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(texto.rfind(W(core::mensajes::kProcesoFinalizado), 0), 0u) << ui::win32::Utf8(texto);
  }
  ASSERT_TRUE(programa.Terminado(20s)) << "the window did not close after the run";
  EXPECT_EQ(programa.CodigoSalida(), 0u);
  EXPECT_EQ(Transformado(Ini()), 1);

  const fs::path trabajo = platform::WorkingDirectory();
  for (const std::string tabla : {"ASIGNOMT", "ASIGNOMT2", "ASIGT", "AULAT", "CURSOST", "GRUPOST",
                                  "PROFT", "DIASHORAST2", "ambos/DIASHORAST", "ambos/PERIODOS"}) {
    const std::string nombre = fs::path(tabla).filename().string();
    EXPECT_TRUE(IgualAlArchivo(VolcarTabla(trabajo, nombre),
                               SourceDir() / "tests/data/expected" / (tabla + ".txt")))
        << tabla;
  }
}

// Codes that the import would give to someone else: the question owned by
// the host, the details listing the code. Cancelar leaves every working
// table as it was and the window open; pressed again, Continuar imports,
// and the host reads 1.
TEST_F(Hospedaje, CodesThatChangeMeaningAreAskedAbout) {
  TempDir datos;
  fs::copy_file(SourceDir() / "data/muestra/centro.xml", datos / "centro.xml");
  const fs::path trabajo = platform::WorkingDirectory();
  fs::remove_all(trabajo);
  fs::create_directories(trabajo);
  // A timetable whose GLA is another teacher than the sample's GLA.
  platform::CreateTable(trabajo, core::catalogo::kProft.Archivo(),
                        core::catalogo::kProft.Definicion());
  {
    platform::Table proft(trabajo, core::catalogo::kProft.Archivo());
    proft.Open(platform::OpenMode::Exclusive);
    proft.Append();
    proft.SetString("ABREV", "GLA");
    proft.SetString("X_EMPLEADO", "E3");
    proft.SetString("NOMBRE", platform::Utf8To1252("Gil Lara, Andrés"));
    proft.Post();
    proft.Close();
  }
  const Instantanea antes = Tablas();

  Anfitrion anfitrion;
  Programa programa(Exe(), {L"EXPORTAR", anfitrion.Hexadecimal(false)});
  const auto pregunta = [&] {
    HWND dialogo = EsperarVentana(programa.Id(), L"#32770", kTituloArchivo.c_str());
    if (!dialogo)
      return TrasElegir{};
    ElegirEnDialogoArchivo(dialogo, datos / "centro.xml");
    HWND plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, nullptr, 60s);
    return plantillas ? ElegirAmbosMarcos(programa, plantillas) : TrasElegir{};
  };
  TrasElegir tras = pregunta();
  ASSERT_NE(tras.caja, nullptr) << "no question";
  std::wstring texto = TextoCaja(tras.caja);
  EXPECT_EQ(texto.rfind(W(core::mensajes::kCodigosCambian), 0), 0u) << ui::win32::Utf8(texto);
  EXPECT_NE(texto.find(L"'GLA'"), std::wstring::npos) << ui::win32::Utf8(texto);
  EXPECT_EQ(GetWindow(tras.caja, GW_OWNER), anfitrion.Ventana());
  PostMessageW(tras.caja, TDM_CLICK_BUTTON, ID_PREGUNTA_NO, 0);
  ASSERT_TRUE(Esperar([&] { return !IsWindow(tras.caja); }, 10s));
  Sleep(500);
  EXPECT_FALSE(programa.Terminado()) << "the window closed after a cancelled run";
  EXPECT_EQ(Tablas(), antes);

  HWND ventana = Incrustada(anfitrion);
  ASSERT_NE(ventana, nullptr);
  Pulsar(ventana, ID_BEXPORTAR);
  tras = pregunta();
  ASSERT_NE(tras.caja, nullptr) << "no question the second time";
  PostMessageW(tras.caja, TDM_CLICK_BUTTON, ID_PREGUNTA_SI, 0);
  ASSERT_TRUE(Esperar([&] { return !IsWindow(tras.caja); }, 10s));
  const TrasElegir fin = Siguiente(programa);
  ASSERT_TRUE(fin.caja || fin.mensaje) << "no end of the run";
  texto = fin.mensaje ? Texto(GetDlgItem(fin.mensaje, ID_INFORME_MENSAJE)) : TextoCaja(fin.caja);
  EXPECT_EQ(texto.rfind(W(core::mensajes::kProcesoFinalizado), 0), 0u) << ui::win32::Utf8(texto);
  if (fin.mensaje)
    Pulsar(fin.mensaje, ID_INFORME_ACEPTAR);
  else
    PostMessageW(fin.caja, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(programa.Terminado(20s)) << "the window did not close after the run";
  EXPECT_EQ(Transformado(Ini()), 1);
  EXPECT_NE(Tablas(), antes);
}

// The host window destroyed while the chooser is open: the program ends by
// itself, reports what it had (0), and the working tables stay as they
// were, since the frames are chosen before any table is touched.
TEST_F(Hospedaje, HostDestroyedUnderTheChooserEndsTheProgram) {
  TempDir datos;
  fs::copy_file(SourceDir() / "data/muestra/centro.xml", datos / "centro.xml");
  const fs::path trabajo = platform::WorkingDirectory();
  fs::create_directories(trabajo);
  const Instantanea antes = Tablas();
  Anfitrion anfitrion;
  Programa programa(Exe(), {L"exportar", anfitrion.Hexadecimal(true)});

  HWND dialogo = EsperarVentana(programa.Id(), L"#32770", kTituloArchivo.c_str());
  ASSERT_NE(dialogo, nullptr);
  ElegirEnDialogoArchivo(dialogo, datos / "centro.xml");
  HWND plantillas = EsperarVentana(programa.Id(), CLASE_TPLANTILLAS, nullptr, 60s);
  ASSERT_NE(plantillas, nullptr) << "the chooser did not appear";

  anfitrion.Destruir();
  EXPECT_TRUE(programa.Terminado(10s)) << "the program still runs after its host went";
  EXPECT_EQ(Transformado(Ini()), 0);
  EXPECT_EQ(Tablas(), antes);
}

// Help from the help button and from F1 on a button without the help file
// beside the program: a message names the missing file each time; with the
// file, F1 opens the system's viewer (which Wine shows without its pages).
// The program carries on either way and closes as usual.
TEST_F(Hospedaje, HelpOpensTheViewerOrSaysTheFileIsMissing) {
  for (const bool conArchivo : {false, true}) {
    SCOPED_TRACE(conArchivo ? "with RACIMA.chm" : "without RACIMA.chm");
    fs::remove(carpeta_->path() / "RACIMA.chm");
    if (conArchivo) {
      fs::copy_file(platform::ProgramDirectory() / "RACIMA.chm", carpeta_->path() / "RACIMA.chm");
    }
    Programa programa(Exe(), {});
    HWND ventana = EsperarVentana(programa.Id(), CLASE_TMFORM, nullptr);
    ASSERT_NE(ventana, nullptr);
    const std::vector<std::function<void()>> peticiones = {
        [&] { Pulsar(ventana, ID_BUTTON1); },
        [&] { PostMessageW(GetDlgItem(ventana, ID_BCLOSE), WM_KEYDOWN, VK_F1, 0); },
    };
    for (size_t i = conArchivo ? 1 : 0; i < peticiones.size(); ++i) {
      peticiones[i]();
      if (conArchivo) {
        HWND visor = EsperarVentana(programa.Id(), L"HH Parent", L"Ayuda de Trasvelo");
        ASSERT_NE(visor, nullptr) << "the help viewer did not open";
        PostMessageW(visor, WM_CLOSE, 0, 0);
        ASSERT_TRUE(Esperar([&] { return !IsWindow(visor); }, 10s));
      } else {
        const std::wstring texto = Aceptar(programa);
        EXPECT_NE(texto.find(L"RACIMA.chm"), std::wstring::npos) << ui::win32::Utf8(texto);
      }
    }
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ventana, ID_BEXPORTAR)));
    Pulsar(ventana, ID_BCLOSE);
    ASSERT_TRUE(programa.Terminado(20s)) << "the program did not close";
    EXPECT_EQ(programa.CodigoSalida(), 0u);
    EXPECT_EQ(Transformado(Ini()), std::nullopt);
  }
}

}  // namespace
}  // namespace trasvelo::test
