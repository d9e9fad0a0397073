#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus
# (fuzz/corpus/<target>/) and the inputs that once crashed it (fuzz/regressions/<target>/).
# A new crash input is left in the folder printed for the target; keep it under
# fuzz/regressions/<target>/, where the test suite (test_fuzz) runs it from then on.
# Usage: tools/fuzz.sh [build-dir] [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
bash "$root/tools/setup-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVT_FUZZ=ON -DVT_SANITIZE=OFF -DVT_TESTS=OFF -DVT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# Leaks are looked for by the test suite under AddressSanitizer (test_fuzz runs every target over
# its inputs); here the one-time allocations of the libraries would be reported as leaks of
# whichever input ran first.
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0
shopt -s nullglob
failed=0
for exe in "$build"/fuzz/fuzz_*; do
  name=$(basename "$exe"); name=${name#fuzz_}
  work=$(mktemp -d)
  crashes=$(mktemp -d "${TMPDIR:-/tmp}/vt-fuzz-$name-XXXXXX")
  seeds=()
  for kind in corpus regressions; do
    [ -d "$root/fuzz/$kind/$name" ] && seeds+=("$root/fuzz/$kind/$name")
  done
  echo "-- fuzzing $name for ${seconds}s (crash inputs go to $crashes)"
  status=0
  "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$work" "${seeds[@]}" 2>&1 | tail -n 12 || status=$?
  rm -rf "$work"
  if [ "$status" -ne 0 ] || ! rmdir "$crashes" 2>/dev/null; then
    echo "!! $name failed: crash inputs kept in $crashes"
    failed=1
  fi
done
exit "$failed"
