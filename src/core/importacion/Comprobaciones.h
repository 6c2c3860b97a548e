#pragma once

#include "core/EstadoPrograma.h"

// What an import checks before it drops anything, so that what can be known
// to stop it part-way is found while every working table is as it was.
namespace trasvelo::core {

// The working folder takes new files; the level table opens and reads as a
// table; every working file that the import replaces is a regular file that
// this user can write and that no other program holds. Throws
// platform::Error naming the folder or the file and saying what is wrong.
void ComprobarAntesDeImportar(EstadoPrograma& estado);

}  // namespace trasvelo::core
