#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined-behaviour
# sanitizers) and runs each for a bounded time. Exit code 0 when nothing was
# found. A finding is kept in fuzz/findings/.
#
#   bash fuzz/run.sh [--seconds N] [--build-dir DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=30
build_dir="$root/build-fuzz"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    *) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

cmake -S "$root/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >/dev/null

findings="$root/fuzz/findings"
mkdir -p "$findings"
work="$(mktemp -d "${TMPDIR:-/tmp}/dicewick-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The checked-in corpus is only read; what the run learns stays in $work.
cp -r "$root/fuzz/corpus/records/." "$work/"

echo "[fuzz] stored_records_fuzz for ${seconds}s"
status=0
"$build_dir/stored_records_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$work" 2>&1 | tail -n 25 || status=$?
if [ "$status" = 0 ]; then
  echo "fuzz: 1 passed, 0 failed"
else
  echo "[fuzz] finding kept in $findings"
  echo "fuzz: 0 passed, 1 failed"
fi
exit "$status"
