#!/usr/bin/env bash
# Installs what is missing (Debian packages, the page's npm packages), then
# configures and builds Dicewick.
#
#   bash scripts/setup.sh [--test] [--build-dir DIR] [--no-build] [--target NAME]...
#
# --test builds the test build (WebDriver automation allowed) into build-test/;
# the default is the ordinary build in build/. --target builds only the targets
# named. Extra CMake settings can be passed in DICEWICK_CMAKE_ARGS.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
test_build=0
build_dir=""
do_build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --test) test_build=1 ;;
    --build-dir) build_dir="$2"; shift ;;
    --no-build) do_build=0 ;;
    --target) targets+=(--target "$2"); shift ;;
    *) echo "setup.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$build_dir" ]; then
  if [ "$test_build" = 1 ]; then build_dir="$root/build-test"; else build_dir="$root/build"; fi
fi

say() { printf '[setup] %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages: building and checking, then running and testing under a
# virtual X server. dbus-x11 is left out on purpose: it starts stray session
# buses.
build_packages=(
  cmake g++ make pkg-config git python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libx11-dev
  libxext-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libbrotli-dev libicu-dev
  libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format
)
run_packages=(
  xvfb trayer openbox xdotool x11-utils imagemagick xclip dbus gnome-keyring
  libsecret-tools webkit2gtk-driver chromium
  minisign lame sox gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  pulseaudio pulseaudio-utils
)

missing=()
for pkg in "${build_packages[@]}" "${run_packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
# Node.js may come from another Debian source than the distribution's; only
# install it when there is none at all.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ "${#missing[@]}" -gt 0 ]; then
  say "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
else
  say "Debian packages present"
fi

node_major="$(node -p 'process.versions.node.split(".")[0]')"
if [ "$node_major" -lt 20 ]; then
  echo "[setup] Node.js 20 or newer is needed (found $(node --version))" >&2
  exit 1
fi

# The page's packages: npm ci when node_modules is missing or was installed
# from another lock file.
ui="$root/ui"
if [ -f "$ui/package-lock.json" ]; then
  stamp="$ui/node_modules/.dicewick-lock.sha256"
  want="$(sha256sum "$ui/package-lock.json" | cut -d' ' -f1)"
  have="$(cat "$stamp" 2>/dev/null || true)"
  if [ ! -d "$ui/node_modules" ] || [ "$want" != "$have" ]; then
    say "npm ci in ui/"
    (cd "$ui" && npm ci --no-audit --no-fund </dev/null)
    printf '%s\n' "$want" >"$stamp"
  else
    say "ui/node_modules up to date"
  fi
fi

[ "$do_build" = 1 ] || exit 0

cmake_args=(-S "$root" -B "$build_dir")
if [ "$test_build" = 1 ]; then
  cmake_args+=(-DDICEWICK_TEST_BUILD=ON)
fi
# shellcheck disable=SC2206
cmake_args+=(${DICEWICK_CMAKE_ARGS:-})
say "configuring $build_dir"
cmake "${cmake_args[@]}" >/dev/null
say "building"
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
say "built into $build_dir"
