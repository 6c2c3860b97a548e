#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace trasvelo::fuzz {

// Runs a whole import of `data` as the exchange document, in scratch working
// and program folders of this process (the program folder holds a copy of
// the level table found at `niveles`), answering the time-frame chooser with
// its first two frames. Whatever the document, the run ends in a message or
// an error box, never a crash or an escaping exception, and every table it
// leaves behind opens and reads to its end.
void ExerciseImport(const uint8_t* data, size_t size, const std::filesystem::path& niveles);

}  // namespace trasvelo::fuzz
