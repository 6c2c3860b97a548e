// School days and time slots: DIASHORAST, DIASHORAST2 and PERIODOS from the
// time frames (JORNADAS_ESCOLARES) and time slots (TRAMOS_HORARIOS).
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Catalogo.h"
#include "core/Clipper.h"
#include "core/DocumentoIntercambio.h"
#include "core/importacion/EscritorTabla.h"
#include "core/importacion/PasosComunes.h"
#include "core/importacion/PasosImportacion.h"
#include "platform/Paths.h"
#include "platform/Table.h"
#include "platform/Text1252.h"

namespace trasvelo::core {
namespace {

// "hh:mm" for minutes since midnight; each part gets one leading zero when
// it has a single digit.
std::string TextoHora(int minutos) {
  auto dos = [](int n) {
    std::string s = std::to_string(n);
    return s.size() == 1 ? "0" + s : s;
  };
  return dos(minutos / 60) + ":" + dos(minutos % 60);
}

// A start or end text of fewer than four characters gets one "0" in front,
// so a blank time counts as 0 minutes.
int Minutos(std::string texto) {
  if (texto.size() < 4)
    texto = "0" + texto;
  return platform::StrToInt(texto);
}

// Minutes of a stored "hh:mm": hours from characters 1-2, minutes from 4-5.
int MinutosDeHora(const std::string& hora) {
  return platform::StrToInt(hora.substr(0, 2)) * 60 +
         platform::StrToInt(hora.size() > 3 ? hora.substr(3, 2) : std::string());
}

void BorrarSiExiste(const std::filesystem::path& dir, std::string_view nombre) {
  if (auto f = platform::FindIgnoreCase(dir, nombre)) {
    std::error_code ec;
    std::filesystem::remove(*f, ec);  // a failed delete is ignored
  }
}

// Notes every time frame whose slots are left out: a frame not chosen, with
// its slot count, and a chosen one whose code is longer than ten characters
// (its slots are taken on the first ten, but PERIODOS compares the whole
// code and gets no row for it).
void AnotarMarcosNoElegidos(Informe& informe, const std::vector<Registro>& marcos,
                            const std::vector<Registro>& tramos,
                            const std::function<bool(const std::string&)>& elegido) {
  // The slots of each frame code, counted in one pass: a school has as many
  // frames as it likes, and each would otherwise walk all the slots.
  std::unordered_map<std::string, int> tramosPorMarco;
  bool contados = false;
  int posicion = 0;
  for (const Registro& marco : marcos) {
    ++posicion;
    const std::string codigo = AllTrim(marco.Valor(0));
    const std::string corto = Left(codigo, 10);
    if (elegido(corto)) {
      if (codigo != corto) {
        informe.Anotar("JORNADAS_ESCOLARES", posicion, pasos::Utf8(codigo),
                       "el código del marco elegido tiene más de 10 caracteres: sus tramos pasan "
                       "a DIASHORAST, pero el marco no pasa a PERIODOS",
                       {"marco elegido de JORNADAS_ESCOLARES con código de más de 10 "
                        "caracteres: no pasa a PERIODOS",
                        "marcos elegidos de JORNADAS_ESCOLARES con código de más de 10 "
                        "caracteres: no pasan a PERIODOS"});
      }
      continue;
    }
    if (!contados) {
      for (const Registro& tramo : tramos) {
        ++tramosPorMarco[Left(AllTrim(tramo.Valor(4)), 10)];
      }
      contados = true;
    }
    const auto contado = tramosPorMarco.find(corto);
    const int n = contado == tramosPorMarco.end() ? 0 : contado->second;
    informe.Anotar("JORNADAS_ESCOLARES", posicion, pasos::Utf8(codigo),
                   "marco horario no elegido: sus " + std::to_string(n) +
                       " tramo(s) no pasan a DIASHORAST ni el marco a PERIODOS",
                   {"marco de JORNADAS_ESCOLARES no elegido: no pasa a las tablas",
                    "marcos de JORNADAS_ESCOLARES no elegidos: no pasan a las tablas"});
  }
}

// The one or two frames chosen: ten characters each, trimmed.
struct MarcosElegidos {
  explicit MarcosElegidos(const std::string& eleccion) {
    if (eleccion.size() == 20) {
      primero = AllTrim(eleccion.substr(0, 10));
      segundo = AllTrim(eleccion.substr(10, 10));
    } else {
      primero = AllTrim(Left(eleccion, 10));
    }
  }
  bool EsSegundo(const std::string& codigo) const { return segundo && codigo == *segundo; }
  bool Elegido(const std::string& codigo) const { return codigo == primero || EsSegundo(codigo); }

  std::string primero;
  std::optional<std::string> segundo;
};

using catalogo::kDiasHoras;
constexpr auto kDiho = catalogo::Resolver(kDiasHoras, "DIHO");
constexpr auto kCodDiho = catalogo::Resolver(kDiasHoras, "CODDIHO");
constexpr auto kDia = catalogo::Resolver(kDiasHoras, "DIA");
constexpr auto kHora = catalogo::Resolver(kDiasHoras, "HORA");
constexpr auto kTextoHor = catalogo::Resolver(kDiasHoras, "TEXTOHOR");
constexpr auto kHoraDesde = catalogo::Resolver(kDiasHoras, "HORADESDE");
constexpr auto kHoraHasta = catalogo::Resolver(kDiasHoras, "HORAHASTA");
constexpr auto kMinutos = catalogo::Resolver(kDiasHoras, "MINUTOS");
constexpr auto kMarco = catalogo::Resolver(kDiasHoras, "MARCO");
constexpr auto kMarcoXml = catalogo::Resolver(kDiasHoras, "MARCOXML");

// DIASHORAST: every slot of the chosen frames on each of the seven days,
// numbered in its frame's order. Each slot is read on the first day, in
// the order of the document, and what it gives is kept for the other six;
// slots of other frames keep nothing.
void EscribirDiasHoras(EscritorTabla& diasHoras, const std::vector<Registro>& tramos,
                       const MarcosElegidos& marcos) {
  struct Tramo {
    std::string marco;
    std::string codigo;
    std::string texto;
    int desde;
    int hasta;
  };
  std::vector<std::optional<Tramo>> leidos;
  leidos.reserve(tramos.size());
  for (int dia = 1; dia <= 7; ++dia) {
    int n1 = 0;
    int n2 = 0;
    int posicion = 0;
    for (const Registro& tramo : tramos) {
      ++posicion;
      if (dia == 1) {
        std::string marco = Left(AllTrim(tramo.Valor(4)), 10);
        if (!marcos.Elegido(marco)) {
          leidos.emplace_back();
          continue;
        }
        const int desde = tramo.Convertir(2, [&] { return Minutos(AllTrim(tramo.Valor(2))); });
        const int hasta = tramo.Convertir(3, [&] { return Minutos(AllTrim(tramo.Valor(3))); });
        leidos.push_back(Tramo{std::move(marco), AllTrim(tramo.Valor(0)), AllTrim(tramo.Valor(1)),
                               desde, hasta});
      }
      const std::optional<Tramo>& leido = leidos[static_cast<size_t>(posicion - 1)];
      if (!leido)
        continue;
      const int orden = leido->marco == marcos.primero ? ++n1 : ++n2;
      // The same values on every day: a cut is noted once.
      diasHoras.Nueva({"TRAMOS_HORARIOS", posicion, leido->codigo});
      diasHoras.Texto(kDiho, std::to_string(dia) + std::to_string(orden));
      diasHoras.Texto(kHora, std::to_string(orden));
      diasHoras.Texto(kDia, std::to_string(dia));
      diasHoras.Texto(kCodDiho, leido->codigo);
      diasHoras.Texto(kTextoHor, leido->texto);
      diasHoras.Texto(kHoraDesde, TextoHora(leido->desde));
      diasHoras.Texto(kHoraHasta, TextoHora(leido->hasta));
      diasHoras.Texto(kMinutos, std::to_string(leido->hasta - leido->desde));
      diasHoras.Texto(kMarcoXml, leido->marco);
      diasHoras.Guardar();
    }
  }
}

// MARCO of every slot: 0 for the frame whose first slot on day 1 starts
// earlier, 1 for the other; on a tie the one listed first is 0.
void NumerarMarcos(EscritorTabla& diasHoras, const MarcosElegidos& marcos) {
  platform::Table& tabla = diasHoras.tabla();
  int inicio1 = 0;
  int inicio2 = 1440;
  if (tabla.Locate("DIHO;MARCOXML", {"11", marcos.primero})) {
    inicio1 = MinutosDeHora(diasHoras.Leido(kHoraDesde));
  }
  if (marcos.segundo && tabla.Locate("DIHO;MARCOXML", {"11", *marcos.segundo})) {
    inicio2 = MinutosDeHora(diasHoras.Leido(kHoraDesde));
  }
  const int numero1 = inicio1 <= inicio2 ? 0 : 1;
  const int numero2 = 1 - numero1;
  for (tabla.First(); !tabla.Eof(); tabla.Next()) {
    const std::string marco = diasHoras.Leido(kMarcoXml);
    if (marcos.Elegido(marco)) {
      diasHoras.Editar();
      diasHoras.Texto(kMarco, std::to_string(marco == marcos.primero ? numero1 : numero2));
      diasHoras.Guardar();
    }
  }
}

// PERIODOS: each chosen frame with its name and dates.
void EscribirPeriodos(EscritorTabla& periodos, const std::vector<Registro>& jornadas,
                      const MarcosElegidos& marcos) {
  using catalogo::kPeriodos;
  static constexpr auto kCjornada = catalogo::Resolver(kPeriodos, "CJORNADA");
  static constexpr auto kJornada = catalogo::Resolver(kPeriodos, "JORNADA");
  static constexpr auto kFecIni = catalogo::Resolver(kPeriodos, "FECINI");
  static constexpr auto kFecFin = catalogo::Resolver(kPeriodos, "FECFIN");
  int posicion = 0;
  for (const Registro& marco : jornadas) {
    ++posicion;
    const std::string codigo = AllTrim(marco.Valor(0));
    if (!marcos.Elegido(codigo))
      continue;
    periodos.Nueva({"JORNADAS_ESCOLARES", posicion, codigo});
    periodos.Texto(kCjornada, codigo);
    periodos.Texto(kJornada, AllTrim(marco.Valor(1)));
    periodos.Texto(kFecIni, AllTrim(marco.Valor(2)));
    periodos.Texto(kFecFin, AllTrim(marco.Valor(3)));
    periodos.Guardar();
  }
}

}  // namespace

std::optional<std::string> ElegirMarcosDelRecorrido(EstadoPrograma& estado, InterfazUsuario& ui) {
  const std::vector<Registro> marcos =
      RegistrosDeGrupo(*estado.DocumentoXML, "JORNADAS_ESCOLARES", &estado.informe);
  if (marcos.size() < 2) {
    return marcos.empty() ? std::string() : AllTrim(marcos.front().Valor(0));
  }
  // The user cannot cancel here: a new chooser until a valid choice, unless
  // the window or the application goes away under it.
  for (;;) {
    EleccionMarcos eleccion =
        ui.ElegirMarcos(*estado.DocumentoXML, estado.ArchivoXML, marcos.size());
    if (eleccion.Abandonada)
      return std::nullopt;
    if (eleccion.SeleccionValida)
      return eleccion.MarcosSeleccionados;
  }
}

void TransformarTramos(EstadoPrograma& estado, const std::string& eleccion) {
  using catalogo::kDiasHoras2;
  using catalogo::kPeriodos;
  const auto& dir = estado.directorios.trabajo;
  const platform::XmlDocument& documento = *estado.DocumentoXML;
  Informe& informe = estado.informe;

  platform::DropTable(dir, kDiasHoras.nombre);
  platform::DropTable(dir, kDiasHoras2.nombre);
  BorrarSiExiste(dir, std::string(catalogo::kJornadas) + ".DBF");
  platform::CreateTable(dir, kDiasHoras.Archivo(), kDiasHoras.Definicion());
  EscritorTabla diasHoras(kDiasHoras, dir, informe);
  platform::CreateTable(dir, kDiasHoras2.Archivo(), kDiasHoras2.Definicion(),
                        kDiasHoras2.Indices());
  platform::CreateTable(dir, kPeriodos.Archivo(), kPeriodos.Definicion());

  const MarcosElegidos marcos(eleccion);
  const std::vector<Registro> tramos = RegistrosDeGrupo(documento, "TRAMOS_HORARIOS", &informe);
  AnotarMarcosNoElegidos(informe, RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES", &informe),
                         tramos, [&](const std::string& f) { return marcos.Elegido(f); });
  EscribirDiasHoras(diasHoras, tramos, marcos);
  NumerarMarcos(diasHoras, marcos);
  diasHoras.Cerrar();

  EscritorTabla periodos(kPeriodos, dir, informe);
  EscribirPeriodos(periodos, RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES", &informe), marcos);
  periodos.Cerrar();
}

}  // namespace trasvelo::core
