#!/usr/bin/env bash
# Start-up benchmark: Dicewick's time to its tray icon and to its page, and
# the memory of all its processes, beside a bare WebKitGTK window loading an
# empty page, in the same run. Prints figures; it is not a test.
#
#   bash bench/startup.sh [--runs N] [--build-dir DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-test"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    *) echo "startup.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# The test build (WebDriver allowed) gives the page's load time as well.
bash "$root/scripts/setup.sh" --test --build-dir "$build_dir" >/dev/null
mkdir -p "$build_dir/bench"
bare="$build_dir/bench/bare_webview"
if [ ! -x "$bare" ] || [ "$root/bench/bare_webview.c" -nt "$bare" ]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$bare" "$root/bench/bare_webview.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
exec python3 "$root/bench/startup.py" --binary "$build_dir/dicewick" --bare "$bare" --runs "$runs"
