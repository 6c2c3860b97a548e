#pragma once

#include <filesystem>

namespace trasvelo::test {

// Whether a run let go of every table it used: each working table of the
// catalogue and the solved timetable found in `trabajo`, and the level table
// in `programa`, can be opened for exclusive use now. A table the run left
// open keeps it from that, on both systems, even within this process.
bool TablasLibres(const std::filesystem::path& trabajo, const std::filesystem::path& programa);

}  // namespace trasvelo::test
