#!/usr/bin/env bash
# Sharing benchmark: posts per second through the HTTPS client and the
# sharing worker to a local HTTPS server, and share_roll's answer time when a
# roll is refused. Prints figures; it is not a test.
#
#   bash bench/share_posting.sh [POSTS] [--build-dir DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-test"
posts=200
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="$2"; shift ;;
    *) posts="$1" ;;
  esac
  shift
done
[ -f "$build_dir/CMakeCache.txt" ] || cmake -S "$root" -B "$build_dir" -DDICEWICK_TEST_BUILD=ON >/dev/null
bash "$root/bench/build.sh" "$build_dir" share_posting_bench
"$build_dir/bench/share_posting_bench" "$posts"
