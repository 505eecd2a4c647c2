#!/usr/bin/env bash
# Builds the libFuzzer targets (the main project with DICEWICK_FUZZ: clang,
# address + undefined-behaviour sanitizers) and runs each for a bounded time:
# the stored-record readers, the roll link grammar, the dice expression check,
# the update server's manifest and signatures, the webhook link check, the
# shared roll's reader, and the argument road of every registered command
# (body bytes and command name to the command). A finding is kept in
# fuzz/findings/. Ends with "fuzz: N passed, N failed" and a non-zero exit
# code when anything was found or a target does not build.
#
#   bash fuzz/run.sh [--seconds N] [--build-dir DIR]
# Seconds per target: --seconds, else DICEWICK_FUZZ_SECONDS, else 20.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${DICEWICK_FUZZ_SECONDS:-20}"
build_dir="$root/build-fuzz"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    *) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# Each target with the libFuzzer limits that suit its input.
targets=(
  "stored_records -timeout=10 -rss_limit_mb=2048 -max_len=65536"
  "parse_dice_expression -timeout=5 -max_len=2048"
  "parse_link_request -timeout=5 -max_len=2048"
  "webhook_link -timeout=5 -max_len=1024"
  "rolled_dice -timeout=5 -max_len=8192"
  "channel_calls -timeout=10 -rss_limit_mb=2048 -max_len=262144"
  "update_readers -timeout=5 -max_len=16384"
)

findings="$root/fuzz/findings"
mkdir -p "$findings"
work="$(mktemp -d "${TMPDIR:-/tmp}/dicewick-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
built=1
# The main project with DICEWICK_FUZZ: the targets of fuzz/CMakeLists.txt on the program's own
# libraries, instrumented; only the targets run here are built.
# A folder configured from another source (fuzz/ was once a project of its own) starts afresh.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
build_targets=()
for entry in "${targets[@]}"; do
  build_targets+=("${entry%% *}_fuzz")
done
if ! cmake -S "$root" -B "$build_dir" -DDICEWICK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDICEWICK_BUILD_ENVIRONMENT=sandbox -DBUILD_TESTING=OFF \
    >"$work/build.log" 2>&1 ||
  ! cmake --build "$build_dir" -j "$(nproc)" --target "${build_targets[@]}" >>"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  built=0
fi

for entry in "${targets[@]}"; do
  read -r name limits <<<"$entry"
  target="${name}_fuzz"
  if [ "$built" = 0 ] || [ ! -x "$build_dir/fuzz/$target" ]; then
    echo "FAIL $target: does not build"
    failed=$((failed + 1))
    continue
  fi
  # The checked-in corpus is only read; what the run learns stays in $work.
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp -r "$root/fuzz/corpus/$name/." "$corpus/"
  echo "[fuzz] $target for ${seconds}s"
  # shellcheck disable=SC2086 # the limits are separate words
  if "$build_dir/fuzz/$target" -max_total_time="$seconds" $limits -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$corpus" >"$work/$target.log" 2>&1; then
    echo "PASS $target ($(grep -E '^Done' "$work/$target.log" | tail -n 1))"
    passed=$((passed + 1))
  else
    tail -n 40 "$work/$target.log"
    echo "FAIL $target (finding kept in $findings)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
