#pragma once
// Restarting into an installed update: the entry point remembers how the
// program was started, and after the loop ended with the restart code the
// program file is started again in this process with the same arguments.
#include "base/result.hpp"

namespace dicewick::updates {

// Called first thing by the entry point: the program file (before any
// update replaces it) and the full argument list.
void remember_program_start(int argc, char** argv);

// Starts the remembered program file with the remembered arguments in
// place of this process. Returns only when that failed.
Status restart_program();

}  // namespace dicewick::updates
