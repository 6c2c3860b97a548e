/*
 * Builds a demonstration solution in the import's working tables: it reads the frame-0 slots of
 * days 1 to 5 from DIASHORAST, the teachers from PROFT and the activities marked as tasks from
 * ASIGNOMT. Each lesson row of ASIGT then takes its HORAS in the first slots where both its group
 * and its teacher are free, tracked in one busy set. Hours that find no slot leave a single day-0
 * entry. Finally each teacher gets one guard in their first free slot, and every entry is appended
 * to a newly created SOLUC.DBF.
 */
#include "ResolverDemo.h"

#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "CamposSoluc.h"
#include "platform/Table.h"

namespace trasvelo::tools {

using platform::OpenMode;
using platform::Table;

namespace {

struct Hueco {
  int dia;
  int hora;
};

}  // namespace

long ResolverDemo(const std::filesystem::path& dir) {
  std::vector<Hueco> huecos;  // the slots of frame 0, days 1 to 5
  {
    Table t(dir, "DIASHORAST");
    t.Open(OpenMode::Shared);
    for (t.First(); !t.Eof(); t.Next()) {
      // DIA is parsed with std::stoi, so a non-numeric value throws; MARCO is compared as the text
      // "0".
      const int dia = std::stoi(t.AsString("DIA"));
      if (t.AsString("MARCO") == "0" && dia <= 5)
        huecos.push_back({dia, std::stoi(t.AsString("HORA"))});
    }
  }
  std::vector<std::string> profesores;
  {
    Table t(dir, "PROFT");
    t.Open(OpenMode::Shared);
    for (t.First(); !t.Eof(); t.Next())
      profesores.push_back(t.AsString("ABREV"));
  }
  std::vector<std::string> guardias;
  {
    Table t(dir, "ASIGNOMT");
    t.Open(OpenMode::Shared);
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.AsString("ESTAREA") == "T")
        guardias.push_back(t.AsString("COD"));
    }
  }
  if (huecos.empty() || profesores.empty())
    throw std::runtime_error("no hay tramos del marco 0 o no hay profesores");

  platform::CreateTable(dir, "SOLUC.DBF", CamposSoluc());
  Table soluc(dir, "SOLUC.DBF");
  soluc.Open(OpenMode::Shared);
  auto escribir = [&](const std::string& prof, int dia, int hora, const std::string& asig,
                      const std::string& grupo, const std::string& tarea, const std::string& aula) {
    soluc.Append();
    soluc.SetString("PROF", prof);
    soluc.SetInteger("DIA", dia);
    soluc.SetInteger("HORA", hora);
    soluc.SetString("MARCO", "0");
    soluc.SetString("ASIG", asig);
    soluc.SetString("CODGRUPO", grupo);
    soluc.SetString("TAREA", tarea);
    soluc.SetString("AULA", aula);
    soluc.Post();
  };

  // Group codes and teacher abbreviations share this set, each marking the slots it already fills.
  std::set<std::tuple<std::string, int, int>> ocupado;  // (who, day, slot)
  size_t turno = 0;
  long lecciones = 0;
  Table asig(dir, "ASIGT");
  asig.Open(OpenMode::Shared);
  for (asig.First(); !asig.Eof(); asig.Next()) {
    const std::string grupo = asig.AsString("CGRUP");
    // HORAS is truncated, e.g. 2.5 places two hours.
    const int horas = static_cast<int>(asig.AsFloat("HORAS"));
    // Teachers go in turn per lesson row, so with three teachers the rows get the first, second,
    // third, first and so on.
    const std::string& prof = profesores[turno++ % profesores.size()];
    int puestas = 0;
    for (const Hueco& h : huecos) {
      if (puestas == horas)
        break;
      if (ocupado.count({grupo, h.dia, h.hora}) || ocupado.count({prof, h.dia, h.hora}))
        continue;
      ocupado.insert({grupo, h.dia, h.hora});
      ocupado.insert({prof, h.dia, h.hora});
      // Every seventh row (0, 7, 14…) gets no room, the others A1 to A30, e.g. row 8 gives 8 % 30
      // + 1, "A9"; all hours of one row share it.
      escribir(prof, h.dia, h.hora, asig.AsString("CASIG"), grupo, "",
               lecciones % 7 == 0 ? "" : "A" + std::to_string(lecciones % 30 + 1));
      ++puestas;
    }
    // One day-0 entry, however many hours were left over.
    if (puestas < horas) {  // what found no room goes to day 0
      escribir(prof, 0, 0, asig.AsString("CASIG"), grupo, "", "");
    }
    ++lecciones;
  }
  // Each teacher gets at most one guard, the activities taken by index in turn; teachers 0, 3, 6…
  // get an empty TAREA.
  for (size_t i = 0; i < profesores.size() && !guardias.empty(); ++i) {
    for (const Hueco& h : huecos) {
      if (ocupado.count({profesores[i], h.dia, h.hora}))
        continue;
      ocupado.insert({profesores[i], h.dia, h.hora});
      const std::string& g = guardias[i % guardias.size()];
      escribir(profesores[i], h.dia, h.hora, g, "", i % 3 == 0 ? "" : g, "");
      break;
    }
  }
  // The count includes the day-0 entries and the guards.
  return soluc.RecordCount();
}

}  // namespace trasvelo::tools
