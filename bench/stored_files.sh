#!/usr/bin/env bash
# Stored-file benchmark: reading large and deep settings and favourites
# files, and the cost of an atomic save. Prints figures; it is not a test.
#
#   bash bench/stored_files.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/dicewick-bench.XXXXXX")"
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -I"$root/src" -o "$out/stored_files" "$root/bench/stored_files.cpp" \
  "$root"/src/persist/{records,settings_file,favorites_file,files}.cpp \
  "$root"/src/base/{json,json_fields,posix_io}.cpp "$root/src/base/text/utf8.cpp"
"$out/stored_files" "$out/folder"
