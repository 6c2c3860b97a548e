#pragma once

#include <filesystem>

namespace trasvelo::tools {

// Writes a plausible solved timetable SOLUC.DBF for the working tables of an
// import in `dir`, standing in for the host program's solver: every lesson
// of ASIGT is placed, HORAS times, into free slots of frame "0", with a
// teacher of PROFT taken in turn who is free at that slot; each teacher also
// gets a guard (an activity of ASIGNOMT) and a few entries on day 0 are
// added, as the host writes for lessons it could not place. Returns the
// entries written; throws when the tables cannot be read or give nothing to
// place.
long ResolverDemo(const std::filesystem::path& dir);

}  // namespace trasvelo::tools
