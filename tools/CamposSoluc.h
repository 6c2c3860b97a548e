#pragma once

// The layout of the solved timetable SOLUC as our own tables of it have it:
// the demonstration solver, the benchmarks and the tests' fixtures. The
// host's table may differ (DIA and HORA as characters, other widths); the
// export reads it whatever its layout.

#include <vector>

#include "platform/Table.h"

namespace trasvelo::tools {

inline std::vector<platform::FieldDef> CamposSoluc() {
  using platform::FieldType;
  return {{"PROF", FieldType::Text, 10},   {"DIA", FieldType::Integer, 0},
          {"HORA", FieldType::Integer, 0}, {"MARCO", FieldType::Text, 1},
          {"ASIG", FieldType::Text, 10},   {"CODGRUPO", FieldType::Text, 10},
          {"TAREA", FieldType::Text, 10},  {"AULA", FieldType::Text, 10}};
}

}  // namespace trasvelo::tools
