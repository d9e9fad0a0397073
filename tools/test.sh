#!/usr/bin/env bash
# Installs what is missing, builds, generates the media and runs every test.
# Usage: tools/test.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
bash "$root/tools/build.sh" "$build" "$@"
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
