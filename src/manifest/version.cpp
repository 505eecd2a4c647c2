/*
 * Defines the version text from a build macro, with no fallback here.
 */
#include "manifest/manifest.hpp"

namespace dicewick::manifest {

const std::string_view kVersion = DICEWICK_VERSION_TEXT;

}  // namespace dicewick::manifest
