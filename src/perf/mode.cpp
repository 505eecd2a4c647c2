#include "perf/mode.hpp"

#include <cstdlib>
#include <cstring>

namespace dicewick::perf {

bool perf_enabled() {
  // A function-local static is initialised once, safely against concurrent
  // first use.
  static const bool enabled = [] {
    const char* value = std::getenv("DICEWICK_PERF");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

}  // namespace dicewick::perf
