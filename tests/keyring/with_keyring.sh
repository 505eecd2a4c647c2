#!/bin/sh
# Runs a test program with a fresh home and no display, either inside a
# private D-Bus session with an unlocked GNOME Keyring (the default), or with
# no session bus at all (--no-keyring). With --no-keyring it also fails when
# anything was written under that home.
#   with_keyring.sh [--no-keyring] PROGRAM [ARGS...]
set -eu
mode=keyring
if [ "${1:-}" = "--no-keyring" ]; then
  mode=none
  shift
fi
home="$(mktemp -d /tmp/dicewick-keyring-XXXXXX)"
trap 'rm -rf "$home"' EXIT INT TERM
if [ "$mode" = keyring ]; then
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" \
    dbus-run-session -- sh -c '
      printf %s "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
      exec "$@"' sh "$@"
else
  status=0
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$@" || status=$?
  left="$(find "$home" -mindepth 1 | head -5)"
  if [ -n "$left" ]; then
    echo "written without a keyring: $left" >&2
    exit 1
  fi
  exit "$status"
fi
