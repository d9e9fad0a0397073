#!/usr/bin/env bash
# Shared set-up of the two README commands: install what is missing, configure, build and
# generate the default media set. Usage: tools/build.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

bash "$root/tools/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --build "$build" --target media
