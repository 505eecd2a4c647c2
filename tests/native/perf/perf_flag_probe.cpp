// Prints whether performance mode is on in a fresh process.
#include <cstdio>

#include "perf/mode.hpp"

int main() {
  std::printf("%d", dicewick::perf::perf_enabled() ? 1 : 0);
  return 0;
}
