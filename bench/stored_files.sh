#!/usr/bin/env bash
# Stored-file benchmark: reading large and deep settings and favourites
# files, and the cost of an atomic save. Prints figures; it is not a test.
#
#   bash bench/stored_files.sh [--build-dir DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="$2"; shift ;;
    *) echo "stored_files.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
out="$(mktemp -d "${TMPDIR:-/tmp}/dicewick-bench.XXXXXX")"
trap 'rm -rf "$out"' EXIT
bash "$root/bench/build.sh" "$build_dir" stored_files_bench
"$build_dir/bench/stored_files_bench" "$out/folder"
