#!/bin/sh
# Builds the libFuzzer targets of the link grammar and the dice expression
# check with AddressSanitizer and UBSan, and runs each for a bounded time.
# Ends with "fuzz: N passed, N failed" and a non-zero code on any finding.
#   scripts/fuzz_links.sh [seconds per target, default 20] [work folder]
set -u
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-"$root/build/fuzz"}
mkdir -p "$work"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"
common="$root/src/links/expression.cpp $root/src/text/utf8.cpp"
passed=0
failed=0

build() {
  clang++ $flags -o "$work/$1" "$root/tests/fuzz/$1.cpp" $2 $common
}

for target in parse_dice_expression_fuzz parse_link_request_fuzz; do
  extra=""
  [ "$target" = parse_link_request_fuzz ] && extra="$root/src/links/link_request.cpp"
  if ! build "$target" "$extra"; then
    echo "FAIL $target: does not build"
    failed=$((failed + 1))
    continue
  fi
  corpus="$work/$target.corpus"
  mkdir -p "$corpus"
  cp "$root"/tests/fuzz/seeds/"${target%_fuzz}"/* "$corpus"/ 2>/dev/null || true
  if "$work/$target" -max_total_time="$seconds" -max_len=2048 -timeout=5 \
      -artifact_prefix="$work/$target-" "$corpus" 2>"$work/$target.log"; then
    echo "PASS $target ($(grep -E '^Done' "$work/$target.log" | tail -n 1))"
    passed=$((passed + 1))
  else
    tail -n 40 "$work/$target.log"
    echo "FAIL $target (log $work/$target.log, input $work/$target-*)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
