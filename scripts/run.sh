#!/usr/bin/env bash
# Installs what is missing, builds, and starts Dicewick (its icon appears in
# the notification area). Arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
exec "$root/build/dicewick" "$@"
