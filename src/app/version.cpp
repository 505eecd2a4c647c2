/*
 * Fixes the program's version text at compile time from a macro.
 */
#include "app/manifest.hpp"

namespace dicewick::app::manifest {

const std::string_view kVersion = DICEWICK_VERSION_TEXT;

}  // namespace dicewick::app::manifest
