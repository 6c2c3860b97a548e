#include "FuzzImportacion.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/EstadoPrograma.h"
#include "core/InterfazUsuario.h"
#include "core/ModeloPlantillas.h"
#include "core/importacion/Importacion.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

namespace trasvelo::fuzz {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// The user: picks the document, and in the chooser its first two frames, as
// the chooser's own logic judges them.
class Usuario : public core::InterfazUsuario {
 public:
  explicit Usuario(fs::path documento) : documento_(std::move(documento)) {}
  std::optional<fs::path> ElegirArchivo(const core::DialogoArchivo&) override { return documento_; }
  void MostrarMensaje(const std::string&) override {}
  void MostrarError(const std::string&) override {}
  void CursorEspera(bool) override {}
  core::EleccionMarcos ElegirMarcos(const platform::XmlDocument& documento, const fs::path& archivo,
                                    size_t marcosDelRecorrido) override {
    if (++elecciones_ > 1) {
      Fault("the chooser was shown again after a valid choice", archivo.string());
    }
    core::ModeloPlantillas modelo;
    // Throws when it cannot offer a choice: the run's error.
    modelo.Cargar(documento, archivo, marcosDelRecorrido);
    core::Validacion v = modelo.Validar({0, 1});
    if (!v.eleccion.SeleccionValida) {
      Fault("two frames were not a valid choice", v.mensaje);
    }
    return v.eleccion;
  }
  bool ConfirmarCambiosCodigos(const core::CambiosCodigos&) override { return true; }
  void DesactivarBotones() override {}
  void CerrarVentana() override {}

 private:
  fs::path documento_;
  int elecciones_ = 0;
};

// The folder of this process's folders, in memory where the system has a RAM
// disk. A new one each run: process ids come back (under Wine each prefix
// counts them from a few hundred), and a folder left by an earlier run would
// mix its tables into this one. Removed when the process ends normally.
class Raiz {
 public:
  Raiz() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string prefijo = "trasvelo-fuzz-" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 1000 && path_.empty(); ++n) {
      if (fs::create_directory(base / (prefijo + std::to_string(n))))
        path_ = base / (prefijo + std::to_string(n));
    }
    if (path_.empty())
      Fault("no folder of its own could be made in", base.string());
  }
  ~Raiz() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Raiz(const Raiz&) = delete;
  Raiz& operator=(const Raiz&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A folder of this process.
fs::path Carpeta(const char* nombre) {
  static const Raiz raiz;
  const fs::path dir = raiz.path() / nombre;
  fs::create_directories(dir);
  return dir;
}

void LeerTablas(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (platform::UpperAscii(e.path().extension().string()) != ".DBF") {
      continue;
    }
    try {
      platform::Table t(dir, e.path().filename().string());
      t.Open(platform::OpenMode::Shared);
      for (t.First(); !t.Eof(); t.Next()) {
        for (const auto& campo : t.Fields()) {
          (void)t.AsString(campo.name);
        }
      }
    } catch (const platform::Error& error) {
      Fault("the import left a table that does not read", error.what());
    }
  }
}

}  // namespace

void ExerciseImport(const uint8_t* data, size_t size, const fs::path& niveles) {
  static const fs::path trabajo = Carpeta("trabajo");
  static const fs::path programa = [&] {
    const fs::path dir = Carpeta("programa");
    // Into a new folder: libstdc++ for Windows takes any existing target
    // for the source itself and refuses to overwrite it.
    fs::copy_file(niveles, dir / "NIVELLARI.dbf");
    return dir;
  }();
  static const fs::path documento = Carpeta("documentos") / "centro.xml";
  {
    std::ofstream salida(documento, std::ios::binary | std::ios::trunc);
    salida.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  core::EstadoPrograma estado(core::Directorios{trabajo, programa});
  Usuario ui(documento);
  try {
    core::Importar(estado, ui);
  } catch (const std::exception& e) {
    Fault("an exception escaped the import", e.what());
  }
  LeerTablas(trabajo);
}

}  // namespace trasvelo::fuzz
