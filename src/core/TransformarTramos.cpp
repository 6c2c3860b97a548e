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
#include "core/PasosComunes.h"
#include "core/PasosImportacion.h"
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
  const auto& dir = estado.directorios.trabajo;
  const platform::XmlDocument& documento = *estado.DocumentoXML;

  platform::DropTable(dir, catalogo::kDiasHoras.nombre);
  platform::DropTable(dir, catalogo::kDiasHoras2.nombre);
  BorrarSiExiste(dir, std::string(catalogo::kJornadas) + ".DBF");

  platform::CreateTable(dir, catalogo::kDiasHoras.Archivo(), catalogo::kDiasHoras.Definicion());
  platform::Table diasHoras(dir, catalogo::kDiasHoras.Archivo());
  diasHoras.Open(platform::OpenMode::Shared);

  platform::CreateTable(dir, catalogo::kDiasHoras2.Archivo(), catalogo::kDiasHoras2.Definicion(),
                        catalogo::kDiasHoras2.Indices());
  platform::CreateTable(dir, catalogo::kPeriodos.Archivo(), catalogo::kPeriodos.Definicion());

  std::string codigo1;
  std::optional<std::string> codigo2;
  if (eleccion.size() == 20) {
    codigo1 = AllTrim(eleccion.substr(0, 10));
    codigo2 = AllTrim(eleccion.substr(10, 10));
  } else {
    codigo1 = AllTrim(Left(eleccion, 10));
  }
  auto esCodigo2 = [&](const std::string& f) { return codigo2 && f == *codigo2; };

  const std::vector<Registro> tramos =
      RegistrosDeGrupo(documento, "TRAMOS_HORARIOS", &estado.informe);
  Informe& informe = estado.informe;
  AnotarMarcosNoElegidos(informe,
                         RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES", &estado.informe), tramos,
                         [&](const std::string& f) { return f == codigo1 || esCodigo2(f); });
  // Each slot is read on the first day, in the same order as ever, and what
  // it gives is kept for the other six; slots of other frames keep nothing.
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
        if (marco != codigo1 && !esCodigo2(marco)) {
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
      const std::string& marco = leido->marco;
      const std::string& codigo = leido->codigo;
      const std::string& texto = leido->texto;
      const int desde = leido->desde;
      const int hasta = leido->hasta;
      const int orden = marco == codigo1 ? ++n1 : ++n2;

      diasHoras.Append();
      diasHoras.SetString("DIHO", std::to_string(dia) + std::to_string(orden));
      diasHoras.SetString("HORA", std::to_string(orden));
      diasHoras.SetString("DIA", std::to_string(dia));
      diasHoras.SetString("TEXTOHOR", texto);
      diasHoras.SetString("CODDIHO", codigo);
      diasHoras.SetString("HORADESDE", TextoHora(desde));
      diasHoras.SetString("HORAHASTA", TextoHora(hasta));
      diasHoras.SetString("MINUTOS", std::to_string(hasta - desde));
      diasHoras.SetString("MARCOXML", marco);
      diasHoras.Post();
      if (dia == 1) {  // the same values on every day: noted once
        pasos::AnotarSiSeCorta(informe, diasHoras, "TRAMOS_HORARIOS", posicion, codigo, "CODDIHO",
                               codigo);
        pasos::AnotarSiSeCorta(informe, diasHoras, "TRAMOS_HORARIOS", posicion, codigo, "TEXTOHOR",
                               texto);
      }
    }
  }

  // The frame whose first slot on day 1 starts earlier is number 0; on a tie
  // the one listed first.
  int inicio1 = 0;
  int inicio2 = 1440;
  if (diasHoras.Locate("DIHO;MARCOXML", {"11", codigo1})) {
    inicio1 = MinutosDeHora(diasHoras.AsString("HORADESDE"));
  }
  if (codigo2 && diasHoras.Locate("DIHO;MARCOXML", {"11", *codigo2})) {
    inicio2 = MinutosDeHora(diasHoras.AsString("HORADESDE"));
  }
  const int numero1 = inicio1 <= inicio2 ? 0 : 1;
  const int numero2 = 1 - numero1;
  for (diasHoras.First(); !diasHoras.Eof(); diasHoras.Next()) {
    const std::string marco = diasHoras.AsString("MARCOXML");
    if (marco == codigo1 || esCodigo2(marco)) {
      diasHoras.Edit();
      diasHoras.SetString("MARCO", std::to_string(marco == codigo1 ? numero1 : numero2));
      diasHoras.Post();
    }
  }
  diasHoras.Close();

  platform::Table periodos(dir, catalogo::kPeriodos.Archivo());
  periodos.Open(platform::OpenMode::Shared);
  int posicion = 0;
  for (const Registro& marco : RegistrosDeGrupo(documento, "JORNADAS_ESCOLARES", &estado.informe)) {
    ++posicion;
    const std::string codigo = AllTrim(marco.Valor(0));
    if (codigo != codigo1 && !esCodigo2(codigo))
      continue;
    periodos.Append();
    periodos.SetString("CJORNADA", codigo);
    periodos.SetString("JORNADA", AllTrim(marco.Valor(1)));
    periodos.SetString("FECINI", AllTrim(marco.Valor(2)));
    periodos.SetString("FECFIN", AllTrim(marco.Valor(3)));
    periodos.Post();
    for (const auto& [campo, k] : {std::pair{"JORNADA", 1}, {"FECINI", 2}, {"FECFIN", 3}}) {
      pasos::AnotarSiSeCorta(informe, periodos, "JORNADAS_ESCOLARES", posicion, codigo, campo,
                             AllTrim(marco.Valor(k)));
    }
  }
  periodos.Close();
}

}  // namespace trasvelo::core
