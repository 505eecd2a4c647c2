#pragma once
// Restarting into an installed update: the loop ends with this exit code,
// and the entry point then starts the program file again in this process,
// with the arguments it was started with.
#include <string>
#include <vector>

#include "core/result.hpp"

namespace dicewick::platform {

inline constexpr int kRestartExitCode = 85;

// Called first thing by the entry point: the program file (before any
// update replaces it) and the full argument list.
void remember_program_start(int argc, char** argv);

// Starts the remembered program file with the remembered arguments in
// place of this process. Returns only when that failed.
Status restart_program();

}  // namespace dicewick::platform
