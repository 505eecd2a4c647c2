#!/usr/bin/env bash
# Builds benchmark programs of bench/CMakeLists.txt into BUILD_DIR/bench/:
# the main project with DICEWICK_BENCH, in an existing build folder or a new
# release build (after the setup script has installed what is missing).
#
#   bash bench/build.sh BUILD_DIR TARGET...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$1"
shift
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  bash "$root/scripts/setup.sh" --no-build >/dev/null
fi
if ! grep -qx 'DICEWICK_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$root" -B "$build_dir" -DDICEWICK_BENCH=ON >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)" --target "$@" >/dev/null
