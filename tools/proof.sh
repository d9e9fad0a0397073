#!/usr/bin/env bash
# The long fault runs, by hand: what the suite runs a few rounds of, run until the figures mean
# something. Each harness prints lines starting with "figures:"; this script collects them.
# Everything runs under nice, one harness at a time: the machine is shared.
#
# Usage: tools/proof.sh [build-dir] [kill|disc|shared|fuzz|soak|all]...
#   kill    1,000 SIGKILLs during player saves           (VT_KILL_ROUNDS, default 1000)
#   disc    saving and exporting on a full disc          (file size limit and a small tmpfs)
#   shared  two machines and an export on one folder     (VT_SHARED_ROUNDS, default 3000), first
#           on one local folder, then each machine on its own sshfs mount of one folder served
#           by a private SSH server on 127.0.0.1 (skipped with the reason where FUSE is missing);
#           either machine is stopped (SIGSTOP) at random moments for up to 15 s, longer than a
#           lock is waited for (VT_SHARED_PAUSES, default 1; set it empty for none)
#   fuzz    every fuzz target, one at a time in one process, to VT_FUZZ_RUNS inputs (default
#           1000000), then the corpus is
#           merged down to a minimal set in fuzz/corpus/<target>/ and crash inputs are copied
#           to fuzz/regressions/<target>/; built in build-fuzz with clang
#   soak    500 spelling tests in one process            (VT_SOAK_TESTS, default 500), under
#           LeakSanitizer when the build directory is a sanitizer build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
[ $# -gt 0 ] || set -- kill disc shared fuzz soak
[ "$1" = all ] && set -- kill disc shared fuzz soak
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null VT_RESOURCE_DIR="$build/bin/resource"

figures() { grep -h '^figures:' || true; }

run_players() {
  cmake --build "$build" -j2 --target test_players >/dev/null
  nice "$build/tests/test_players" --gtest_filter="$1" | tee /dev/stderr | figures
}

fuzz_all() {
  local fuzzbuild=$root/build-fuzz runs=${VT_FUZZ_RUNS:-1000000}
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DVT_FUZZ=ON -DVT_SANITIZE=OFF \
    -DVT_TESTS=OFF -DVT_BENCH=OFF >/dev/null
  nice cmake --build "$fuzzbuild" -j2 >/dev/null
  # The libraries' one-time allocations would be blamed on the first input; leaks are looked
  # for by test_fuzz under the sanitizer build instead.
  export ASAN_OPTIONS=detect_leaks=0
  # VT_FUZZ_TARGETS chooses and orders the targets; VT_FUZZ_SEEDS names a folder of extra seeds
  # per target (<folder>/<target>/), such as the corpus of an earlier run that was cut short.
  local targets=${VT_FUZZ_TARGETS:-$(cd "$fuzzbuild/fuzz" && ls fuzz_* | sed 's/^fuzz_//')}
  for name in $targets; do
    local exe=$fuzzbuild/fuzz/fuzz_$name work merged crashes
    work=$(mktemp -d) merged=$(mktemp -d) crashes=$(mktemp -d)
    cp "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
    [ -z "${VT_FUZZ_SEEDS:-}" ] || cp "$VT_FUZZ_SEEDS/$name"/* "$work"/ 2>/dev/null || true
    local started=$SECONDS status=0
    nice "$exe" -runs="$runs" -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$work" >"$crashes/log" 2>&1 || status=$?
    local took=$((SECONDS - started))
    local execs rate
    execs=$(grep -m1 'stat::number_of_executed_units' "$crashes/log" | awk '{print $2}')
    rate=$(grep -m1 'stat::average_exec_per_sec' "$crashes/log" | awk '{print $2}')
    nice "$exe" -merge=1 "$merged" "$work" "$root/fuzz/corpus/$name" >/dev/null 2>&1
    rm -rf "${root:?}/fuzz/corpus/$name"
    mkdir -p "$root/fuzz/corpus/$name"
    for f in "$merged"/*; do cp "$f" "$root/fuzz/corpus/$name/"; done
    local found=0
    for f in "$crashes"/crash-* "$crashes"/leak-* "$crashes"/timeout-* "$crashes"/oom-*; do
      [ -e "$f" ] || continue
      mkdir -p "$root/fuzz/regressions/$name"
      cp "$f" "$root/fuzz/regressions/$name/"
      found=$((found + 1))
    done
    echo "figures: fuzz $name: ${execs:-?} inputs in ${took}s (${rate:-?}/s), exit $status, $found crash inputs kept, corpus $(ls "$root/fuzz/corpus/$name" | wc -l) files"
    [ "$found" -eq 0 ] || tail -n 40 "$crashes/log" >&2
    rm -rf "$work" "$merged" "$crashes"
  done
}

for what in "$@"; do
  case $what in
    kill) VT_KILL_ROUNDS=${VT_KILL_ROUNDS:-1000} run_players 'KillDuringSaveTest.*' ;;
    disc) run_players 'FullDiscTest.*' ;;
    shared)
      pauses=${VT_SHARED_PAUSES-1}
      if [ -n "$pauses" ]; then export VT_SHARED_PAUSES=$pauses; else unset VT_SHARED_PAUSES; fi
      VT_SHARED_ROUNDS=${VT_SHARED_ROUNDS:-3000} run_players 'SharedFolderTest.*'
      ;;
    fuzz) fuzz_all ;;
    soak)
      cmake --build "$build" -j2 --target test_scenes >/dev/null
      VT_SOAK_TESTS=${VT_SOAK_TESTS:-500} ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
        nice "$build/tests/test_scenes" --gtest_filter='LongDaySoakTest.*' | tee /dev/stderr |
        figures
      ;;
    *) echo "unknown harness: $what" >&2; exit 2 ;;
  esac
done
