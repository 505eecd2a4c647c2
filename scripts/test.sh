#!/usr/bin/env bash
# Installs what is missing, makes the test build and runs every suite, in this
# order: lint (clang-format --dry-run over the tracked C and C++ files, one case
# a file, and ESLint over the page and the JavaScript around it, npm run lint
# in ui/), the layer check of src/ (scripts/check_layers.py), the native tests
# (ctest), the native tests again built with AddressSanitizer +
# UndefinedBehaviorSanitizer (asan, in DIR-asan) and the cases that use threads
# built with ThreadSanitizer (tsan, in DIR-tsan), the page's unit tests
# (vitest), the page's browser tests, the end-to-end tests of the real program
# and a bounded fuzzing run of every libFuzzer target (fuzz/run.sh,
# DICEWICK_FUZZ_SECONDS per target, default 20). lint and layers come first and
# need no build (lint only the installed packages); asan and tsan make builds
# of their own. Ends with one line "N passed, N failed, N skipped" over all
# suites and a non-zero exit code when anything failed.
#
#   bash scripts/test.sh [--build-dir DIR] [--only lint|layers|native|asan|tsan|page|browser|e2e|fuzz]
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-test"
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

logs="$(mktemp -d "${TMPDIR:-/tmp}/dicewick-test.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

total_passed=0
total_failed=0
total_skipped=0
report=()

# Adds one suite's counts. A suite that exited non-zero without reporting a
# failure still counts as one failure, so a crash never reads as green.
count() {
  local suite="$1" passed="$2" failed="$3" skipped="$4" code="$5"
  if [ "$code" != 0 ] && [ "$failed" = 0 ]; then
    failed=1
    echo "[test] $suite exited with code $code"
  fi
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
  report+=("$(printf 'suite %-8s %s passed / %s failed / %s skipped' "$suite" "$passed" "$failed" "$skipped")")
}

# Reads the last "N passed, N failed[, N skipped]" line of a log (an optional
# "word: " may stand before it) into the variables passed, failed, skipped.
summary_of() {
  local line
  line="$(grep -E '^([A-Za-z0-9_-]+: )?[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$' "$1" | tail -n 1)"
  line="${line#*: }"
  passed="$(sed -nE 's/^([0-9]+) passed.*/\1/p' <<<"$line")"
  failed="$(sed -nE 's/.* ([0-9]+) failed.*/\1/p' <<<"$line")"
  skipped="$(sed -nE 's/.* ([0-9]+) skipped$/\1/p' <<<"$line")"
  passed="${passed:-0}" failed="${failed:-0}" skipped="${skipped:-0}"
}

wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

# Runs ctest in build folder `dir` (further arguments go to ctest) and counts
# its cases as suite `suite`.
run_ctest() {
  local suite="$1" dir="$2"
  shift 2
  local log="$logs/$suite.log" code line all failed skipped
  timeout 1200 ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 300 "$@" </dev/null 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)"
  all="$(sed -nE 's/.*out of ([0-9]+).*/\1/p' <<<"$line")"
  failed="$(sed -nE 's/.* ([0-9]+) tests failed out of.*/\1/p' <<<"$line")"
  all="${all:-0}" failed="${failed:-0}"
  skipped="$(grep -cE '\*\*\*Skipped|\*\*\*Not Run \(Disabled\)' "$log" || true)"
  if grep -q 'No tests were found' "$log"; then all=0 failed=0; code=0; fi
  count "$suite" $((all - failed - skipped)) "$failed" "$skipped" "$code"
}

# Builds only the test programs, with the sanitizers `kinds`, into build
# folder `dir` (cmake/Sanitizers.cmake), then runs ctest there as suite `suite`.
run_sanitized() {
  local suite="$1" kinds="$2" dir="$3"
  shift 3
  echo "[test] setting up the $kinds build in $dir"
  if ! DICEWICK_CMAKE_ARGS="${DICEWICK_CMAKE_ARGS:-} -DDICEWICK_SANITIZE=$kinds" bash "$root/scripts/setup.sh" \
      --test --build-dir "$dir" --target dicewick_tests --target dicewick_gtk_tests \
      --target dicewick_keyring_tests </dev/null; then
    echo "[test] the $kinds build failed"
    count "$suite" 0 1 0 1
    return
  fi
  run_ctest "$suite" "$dir" "$@"
}

if wanted lint; then
  echo "[test] lint: clang-format over the C and C++ files, ESLint over the JavaScript"
  if ! bash "$root/scripts/setup.sh" --no-build </dev/null; then
    echo "[test] set-up failed"
    count lint 0 1 0 1
  else
    # One line a file: "ok FILE", or the lines clang-format would change
    # ("FILE:LINE: not formatted") and then "not formatted FILE".
    log="$logs/format.log"
    # shellcheck disable=SC2016 # the inner sh expands them
    git -C "$root" ls-files '*.c' '*.cpp' '*.h' '*.hpp' | (cd "$root" && xargs -d '\n' -n 1 -P "$(nproc)" sh -c '
      out="$(clang-format --dry-run --Werror "$1" 2>&1)" && { echo "ok $1"; exit 0; }
      places="$(printf "%s\n" "$out" | grep -oE "^$1:[0-9]+:" | uniq)"
      if [ -n "$places" ]; then printf "%s\n" "$places" | sed "s/:\$/: not formatted/"; else printf "%s\n" "$out"; fi
      echo "not formatted $1"' sh) >"$log" 2>&1
    grep -v '^ok ' "$log"
    passed="$(grep -c '^ok ' "$log")"
    failed="$(grep -c '^not formatted ' "$log")"
    echo "[test] clang-format: $passed files formatted, $failed not"
    # No file checked at all (git failing) fails the suite too.
    code=0
    [ "$((passed + failed))" -gt 0 ] || code=1
    if (cd "$root/ui" && npm run --silent lint </dev/null) 2>&1; then
      echo "[test] ESLint: no problem"
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
    count lint "$passed" "$failed" 0 "$code"
  fi
fi

if wanted layers; then
  echo "[test] layer check of src/ (no include from a lower layer into a higher one)"
  log="$logs/layers.log"
  python3 "$root/tests/layers/check_layers_test.py" </dev/null 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  summary_of "$log"
  count layers "$passed" "$failed" "$skipped" "$code"
fi

# lint and layers need no build; the sanitized suites make builds of their own.
if [ -z "$only" ] || [[ "$only" =~ ^(native|page|browser|e2e|fuzz)$ ]]; then
  echo "[test] setting up the test build in $build_dir"
  if ! bash "$root/scripts/setup.sh" --test --build-dir "$build_dir" </dev/null; then
    echo "[test] set-up or build failed"
    count build 0 1 0 1
    printf '%s\n' "${report[@]}"
    echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
    exit 1
  fi
fi

if wanted native; then
  echo "[test] native tests (ctest)"
  run_ctest native "$build_dir"
fi

if wanted asan; then
  echo "[test] native tests built with AddressSanitizer + UndefinedBehaviorSanitizer"
  run_sanitized asan address,undefined "$build_dir-asan"
fi

# The cases that run work on other threads: the sharing worker, the command
# pool (GLib's and the fake loop's threads), the picker watchdogs, the updater,
# the single-instance server and the start-up thread.
tsan_cases='^(GtkEventLoop|FakeEventLoopTest|CommandTableTest|DispatchTest|ProgramCommandsTest|SharingTest|ShareCommands'
tsan_cases+='|HttpsPosting|HttpsProxy|WebhookPoster|PickerGuard|UpdaterTest|UpdaterConfigTest|UpdateCommandsTest|HttpsUpdatesTest'
tsan_cases+='|UnixSingleInstance|LargeStackThreadTest|StartupTest)\.'
if wanted tsan; then
  echo "[test] the cases that use threads, built with ThreadSanitizer"
  run_sanitized tsan thread "$build_dir-tsan" -R "$tsan_cases"
fi

if wanted page; then
  echo "[test] page unit tests (vitest)"
  log="$logs/page.log"
  json="$logs/vitest.json"
  (cd "$root/ui" && CI=true timeout 900 npx vitest run --passWithNoTests \
      --reporter=default --reporter=json --outputFile.json="$json" </dev/null) 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  if [ -s "$json" ]; then
    read -r passed failed skipped < <(node -e '
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      const failedSuites = (r.testResults || []).filter(s => s.status === "failed" && !(s.assertionResults || []).length).length;
      console.log(r.numPassedTests, r.numFailedTests + failedSuites, (r.numPendingTests || 0) + (r.numTodoTests || 0));
    ' "$json")
  else
    passed=0 failed=0 skipped=0
  fi
  count page "$passed" "$failed" "$skipped" "$code"
fi

if wanted browser; then
  echo "[test] page browser tests"
  log="$logs/browser.log"
  (cd "$root/ui" && CI=true timeout 900 npm run --silent test:browser </dev/null) 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  summary_of "$log"
  count browser "$passed" "$failed" "$skipped" "$code"
fi

if wanted e2e; then
  echo "[test] end-to-end tests of the real program"
  log="$logs/e2e.log"
  timeout 1500 python3 "$root/tests/e2e/run.py" --binary "$build_dir/dicewick" </dev/null 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  summary_of "$log"
  count e2e "$passed" "$failed" "$skipped" "$code"
fi

if wanted fuzz; then
  echo "[test] fuzzing the stored-record readers, the link grammar, the dice expression check and the command road"
  log="$logs/fuzz.log"
  timeout 900 bash "$root/fuzz/run.sh" --seconds "${DICEWICK_FUZZ_SECONDS:-20}" --build-dir "$build_dir-fuzz" </dev/null 2>&1 | tee "$log"
  code="${PIPESTATUS[0]}"
  summary_of "$log"
  count fuzz "$passed" "$failed" "$skipped" "$code"
fi

echo
printf '%s\n' "${report[@]}"
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" = 0 ]
