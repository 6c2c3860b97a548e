#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/ListaCodigos.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

// The subjects step: ASIGNOMT holds one record per distinct subject name with
// its short code; ASIGNOMT2 links each short code to the subject and course
// keys of every record that carries that name.
namespace trasvelo::core {

namespace {

bool EsMayuscula(char c) {
  return c >= 'A' && c <= 'Z';
}

struct Codigos {
  std::string corto;  // at most ten characters, before it is made unique
  std::string largo;
};

// The short and long code of a subject, from its (trimmed, non-empty) name.
Codigos CodigosDeNombre(const std::string& nombre) {
  std::string codigo;
  if (!EsMayuscula(nombre.front())) {
    codigo = nombre.front();
  }
  codigo += SoloMayusculas(nombre);
  if (codigo.size() == 1) {
    if (nombre.find(' ') != std::string::npos) {
      codigo = nombre.front() + Iniciales(nombre);
    } else {
      codigo = Left(nombre, 6);
    }
  }
  Codigos codigos;
  codigos.largo = codigo.size() <= 4 ? Left(nombre, 10) : codigo;
  codigos.corto = Left(codigo, 10);
  return codigos;
}

// The engine's Locate compares whole values and ignores trailing blanks on
// both sides; these keys are built from what a field reads back (AsString,
// already without trailing blanks) and from the searched value.
std::string ClaveBusqueda(std::string_view a, std::string_view b) {
  std::string clave = RTrim(std::string(a));
  clave += '\0';  // never part of a value read from XML
  clave += RTrim(std::string(b));
  return clave;
}

using catalogo::kAsignomt;
using catalogo::kAsignomt2;

// The step's two tables, and what the engine's two Locate calls would find
// in them, kept up to date as rows are posted: the (MATERIA, OFERTAMATRI)
// pairs of ASIGNOMT2, and the first COD of ASIGNOMT for each (CODLARGO,
// NOMBRE).
class TablasMaterias {
 public:
  TablasMaterias(const std::filesystem::path& dir, Informe& informe)
      : asignomt_(kAsignomt, dir, informe), asignomt2_(kAsignomt2, dir, informe) {}

  // A subject of a name not coded yet: its code into both tables.
  void NuevaMateria(const Origen& origen, const std::string& cod, const Codigos& codigos,
                    const std::string& nombre, const std::string& oferta) {
    static constexpr auto kCod = catalogo::Resolver(kAsignomt, "COD");
    static constexpr auto kCodLargo = catalogo::Resolver(kAsignomt, "CODLARGO");
    static constexpr auto kNombre = catalogo::Resolver(kAsignomt, "NOMBRE");
    static constexpr auto kEsTarea = catalogo::Resolver(kAsignomt, "ESTAREA");
    asignomt_.Nueva(origen);
    asignomt_.Texto(kCod, cod);
    asignomt_.TextoSinAviso(kCodLargo, codigos.largo);  // cut as it always was
    asignomt_.TextoSinAviso(kNombre, nombre);           // noted in ASIGNOMT2
    asignomt_.Logico(kEsTarea, false);
    asignomt_.Guardar();
    codPorCodLargoNombre_.try_emplace(
        ClaveBusqueda(asignomt_.Leido(kCodLargo), asignomt_.Leido(kNombre)), asignomt_.Leido(kCod));
    AnadirAsignomt2(origen, cod, codigos.largo, nombre, oferta);
  }

  // One more subject and course for a name already coded, unless the pair
  // is there already.
  void OtraMateria(const Origen& origen, const Codigos& codigos, const std::string& nombre,
                   const std::string& oferta) {
    if (clavesAsignomt2_.contains(ClaveBusqueda(origen.clave, oferta)))
      return;
    auto encontrado =
        codPorCodLargoNombre_.find(ClaveBusqueda(Left(codigos.largo, 10), Left(nombre, 80)));
    if (encontrado != codPorCodLargoNombre_.end())
      AnadirAsignomt2(origen, encontrado->second, codigos.largo, nombre, oferta);
  }

  void Cerrar() {
    asignomt_.Cerrar();
    asignomt2_.Cerrar();
  }

 private:
  void AnadirAsignomt2(const Origen& origen, const std::string& cod, const std::string& largo,
                       const std::string& nombre, const std::string& oferta) {
    static constexpr auto kCod = catalogo::Resolver(kAsignomt2, "COD");
    static constexpr auto kCodLargo = catalogo::Resolver(kAsignomt2, "CODLARGO");
    static constexpr auto kNombre = catalogo::Resolver(kAsignomt2, "NOMBRE");
    static constexpr auto kMateria = catalogo::Resolver(kAsignomt2, "MATERIA");
    static constexpr auto kOferta = catalogo::Resolver(kAsignomt2, "OFERTAMATRI");
    static constexpr auto kEsTarea = catalogo::Resolver(kAsignomt2, "ESTAREA");
    asignomt2_.Nueva(origen);
    asignomt2_.Texto(kCod, cod);
    asignomt2_.TextoSinAviso(kCodLargo, largo);  // cut as it always was
    asignomt2_.Texto(kNombre, nombre);
    asignomt2_.Texto(kMateria, origen.clave);
    asignomt2_.Texto(kOferta, oferta);
    asignomt2_.Logico(kEsTarea, false);
    asignomt2_.Guardar();
    clavesAsignomt2_.insert(ClaveBusqueda(asignomt2_.Leido(kMateria), asignomt2_.Leido(kOferta)));
  }

  EscritorTabla asignomt_;
  EscritorTabla asignomt2_;
  std::unordered_set<std::string> clavesAsignomt2_;
  std::unordered_map<std::string, std::string> codPorCodLargoNombre_;
};

}  // namespace

void TransformarMaterias(EstadoPrograma& estado) {
  // A run that failed part-way must not lend its codes to this one.
  estado.ListaCod.clear();
  estado.ListaCodLargo.clear();
  estado.ListaNombre.clear();
  estado.ListaCodLargoNombre.clear();

  const auto& dir = estado.directorios.trabajo;
  for (const catalogo::Tabla* tabla : {&kAsignomt, &kAsignomt2}) {
    platform::DropTable(dir, tabla->nombre);
    platform::CreateTable(dir, tabla->Archivo(), tabla->Definicion());
  }
  const auto registros = pasos::Registros(estado, "MATERIAS");
  Informe& informe = estado.informe;
  TablasMaterias tablas(dir, informe);
  ListaCodigos listaCod(estado.ListaCod, /*acortar=*/true);
  int posicion = 0;
  for (const Registro& registro : registros) {
    ++posicion;
    if (!pasos::SeLee(registro)) {
      pasos::AnotarOmitido(informe, "MATERIAS", posicion, registro);
      continue;
    }
    const std::string nombre = AllTrim(registro.Valor(2));
    const Origen origen{"MATERIAS", posicion, AllTrim(registro.Valor(1))};
    const std::string oferta = AllTrim(registro.Valor(0));
    if (nombre.empty()) {
      // Nothing to build a code from, nor to match by name later.
      informe.Anotar("MATERIAS", posicion, pasos::Utf8(origen.clave),
                     "se omite: la materia no tiene nombre",
                     {"materia de MATERIAS sin nombre: se omite",
                      "materias de MATERIAS sin nombre: se omiten"});
      continue;
    }
    const Codigos codigos = CodigosDeNombre(nombre);
    const std::string nombreMayusculas = platform::UpperAscii(nombre);
    const std::string largoNombre = codigos.largo + nombre;
    if (estado.ListaNombre.contains(nombreMayusculas) &&
        estado.ListaCodLargo.contains(codigos.largo) &&
        estado.ListaCodLargoNombre.contains(largoNombre)) {
      tablas.OtraMateria(origen, codigos, nombre, oferta);
      continue;
    }
    estado.ListaNombre.insert(nombreMayusculas);
    estado.ListaCodLargo.insert(codigos.largo);
    estado.ListaCodLargoNombre.insert(largoNombre);
    const std::string corto = listaCod.Asignar(codigos.corto);
    if (listaCod.Numerado()) {
      pasos::AnotarNumerado(informe, "MATERIAS", posicion, origen.clave, "el código de materia",
                            codigos.corto, corto);
    }
    tablas.NuevaMateria(origen, corto, codigos, nombre, oferta);
  }
  tablas.Cerrar();
}

}  // namespace trasvelo::core
