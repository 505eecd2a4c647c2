#!/usr/bin/env bash
# Start-up benchmark: Dicewick's time to its tray icon and to its page, and
# the memory of all its processes, beside a bare GtkStatusIcon program and a
# bare WebKitGTK window loading an empty page, in the same run. Prints each
# figure as a ratio against its baseline; it is not a test.
#
#   bash bench/startup.sh [--runs N] [--build-dir DIR] [--compare OTHER_DICEWICK] [--profile]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
runs=3
compare=()
profile=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    --compare) compare=(--compare "$2"); shift ;;
    --profile) profile=(--profile) ;;
    *) echo "startup.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

bash "$root/scripts/setup.sh" --build-dir "$build_dir" >/dev/null
bash "$root/bench/build.sh" "$build_dir" bare_webview bare_status_icon tray_watch page_probe
exec python3 "$root/bench/startup.py" --binary "$build_dir/dicewick" --runs "$runs" "${compare[@]}" "${profile[@]}" \
  --bare "$build_dir/bench/bare_webview" --bare-icon "$build_dir/bench/bare_status_icon" \
  --watch "$build_dir/bench/tray_watch" --probe "$build_dir/bench/page_probe.so" --icon "$root/packaging/icons/hicolor/64x64/apps/dicewick.png"
