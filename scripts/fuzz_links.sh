#!/bin/sh
# Builds the libFuzzer targets of the link grammar and the dice expression
# check with AddressSanitizer and UBSan, and runs each for a bounded time.
#   scripts/fuzz_links.sh [seconds per target, default 20] [work folder]
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-"$root/build/fuzz"}
mkdir -p "$work"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"
common="$root/src/links/expression.cpp $root/src/text/utf8.cpp"

clang++ $flags -o "$work/parse_dice_expression_fuzz" \
  "$root/tests/fuzz/parse_dice_expression_fuzz.cpp" $common
clang++ $flags -o "$work/parse_link_request_fuzz" \
  "$root/tests/fuzz/parse_link_request_fuzz.cpp" "$root/src/links/link_request.cpp" $common

for target in parse_dice_expression_fuzz parse_link_request_fuzz; do
  corpus="$work/$target.corpus"
  mkdir -p "$corpus"
  cp "$root"/tests/fuzz/seeds/"${target%_fuzz}"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  "$work/$target" -max_total_time="$seconds" -max_len=2048 -timeout=5 \
    -artifact_prefix="$work/$target-" "$corpus" 2>"$work/$target.log" || {
    tail -n 40 "$work/$target.log"
    echo "FAILED: $target (see $work/$target.log)"
    exit 1
  }
  tail -n 1 "$work/$target.log"
done
