#!/usr/bin/env bash
# Installs what is missing, builds, generates the media and runs every test.
# Usage: tools/test.sh [build-dir] [extra cmake args...]
# Every build option is named here (extra arguments come after and win): the build folder may
# have been configured by tools/run.sh, which turns the tests off, and tests that are not
# rebuilt would run as they were.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
bash "$root/tools/build.sh" "$build" -DVT_TESTS=ON -DVT_BENCH=ON -DVT_SANITIZE=OFF -DVT_FUZZ=OFF "$@"
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
