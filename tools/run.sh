#!/usr/bin/env bash
# Installs what is missing, builds, generates the media and starts the program.
# build/ is shared with tools/test.sh: each names every build option it relies on, so neither
# runs with what the other left in the CMake cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" "$root/build" -DVT_TESTS=OFF -DVT_BENCH=OFF -DVT_SANITIZE=OFF -DVT_FUZZ=OFF
exe="$root/build/bin/vocky-tappit"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting on a virtual X server (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$exe"
fi
exec "$exe"
