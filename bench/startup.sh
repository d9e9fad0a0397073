#!/usr/bin/env bash
# Start-up figures of the program beside a bare Qt window (the floor for this toolkit), run by
# hand: both are started several times, interleaved, each with a fresh home folder, on a virtual
# X server with a window manager, and the medians are printed:
#
#   first lit frame   exec to the first frame showing the program's picture (the title; the bare
#                     window's one picture), seen on the screen by bench/startup/probe.cpp
#   PSS               proportional set size 10 s after exec, on the sign-in panel
#                     (/proc/PID/smaps_rollup); for the program also on the lesson map, whose
#                     movies once loaded the decoding libraries; whether FFmpeg's libraries
#                     are mapped there and on the sign-in panel is counted over the runs
#   CPU               share of one core over still screens: the title (1 s), the sign-in panel
#                     with its caret (10 s) and the lesson map (10 s); the bare window 10 s, and
#                     the bare window blinking a caret as the sign-in panel's does (10 s): the
#                     toolkit's own floor for a screen with a caret
#   typing            lesson 1 is started from the map; once its first word is asked, 200 keys
#                     at 20 a second ("a" and BackSpace in turn) go into the answer field:
#                     the share of a core meanwhile, and from each key to the first changed
#                     pixels of the field on the screen (median, 90th percentile; "missed" keys
#                     changed nothing within 500 ms), timed by the probe
#
# Processor time is read from the threads' scheduler statistics (nanoseconds); the clock ticks
# of /proc/PID/stat are printed beside it as a check.
#
#   bench/startup.sh [-n RUNS] [-b BUILD_DIR] [-p PROGRAM] [-d DISPLAY] [-s WxH] [-f]
#
# -p measures another build of the program (an older one, to compare) with this build's probe,
# bare window and media set. -s sets the size of the private screen (1024x768 unless told);
# -f starts the program full screen (--fullscreen), the stage scaled to the screen.
# bench/fullscreen.sh runs the sizes and modes to compare.
# Without -d a private Xvfb with IceWM is started and stopped again. Needs xvfb, icewm, xdotool
# and the targets vocky-tappit, startup-probe and bare-window (built with VT_BENCH=ON), plus the
# media set. Timings on a shared machine are noisy: the load average is printed with each run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build=$root/build
display=
program=
screen=1024x768
full=()
while getopts "n:b:p:d:s:f" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    p) program=$(realpath "$OPTARG") ;;
    d) display=$OPTARG ;;
    s) screen=$OPTARG ;;
    f) full=(--fullscreen) ;;
    *) sed -n '2,34p' "$0"; exit 2 ;;
  esac
done

program=${program:-$build/bin/vocky-tappit}
probe=$build/bench/startup-probe
bare=$build/bench/bare-window
picture=$build/bin/resource/Intro/VT\ Title.jpg
for f in "$program" "$probe" "$bare" "$picture"; do
  [ -e "$f" ] || { echo "missing: $f (build with -DVT_BENCH=ON, libx11-dev and libxext-dev, and the media target)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/vt-startup.XXXXXX)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$display" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
  done
  Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  started+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  mkdir -p "$work/wm-home"
  HOME=$work/wm-home DISPLAY=$display icewm >"$work/icewm.log" 2>&1 &
  started+=($!)
  sleep 2
fi
export DISPLAY=$display

# Nanoseconds of processor time used so far by the live threads of a process.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'
}
# Whether FFmpeg's libraries are mapped into a process: 1 or 0.
ffmpeg_mapped() {
  if grep -qE 'libav(codec|format|util)\.so' /proc/"$1"/maps; then echo 1; else echo 0; fi
}
# Clock ticks of user and system time of the whole process.
cpu_ticks() {
  awk '{print $14 + $15}' /proc/"$1"/stat
}
# Percent of one core over `seconds`, from both sources: "<schedstat %> <ticks %>".
cpu_over() {
  local pid=$1 seconds=$2 n0 t0 n1 t1 hz
  hz=$(getconf CLK_TCK)
  n0=$(cpu_ns "$pid"); t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  n1=$(cpu_ns "$pid"); t1=$(cpu_ticks "$pid")
  awk -v n="$((n1 - n0))" -v t="$((t1 - t0))" -v s="$seconds" -v hz="$hz" \
    'BEGIN {printf "%.3f %.2f", n / (s * 1e7), t * 100 / (hz * s)}'
}
pss_kib() {
  awk '/^Pss:/ {print $2}' /proc/"$1"/smaps_rollup
}
field() { # field NAME "a=1 b=2"
  sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}
# Sleeps until `ms` milliseconds after the start stamp (seconds.nanoseconds).
sleep_until() {
  local start=$1 ms=$2
  local left
  left=$(awk -v s="$start" -v now="$(date +%s.%N)" -v ms="$ms" \
    'BEGIN {l = s + ms / 1000 - now; printf "%.3f", (l > 0 ? l : 0)}')
  sleep "$left"
}

# Where a stage position shows in a window of the program (tests/e2e/scaledscreen.py):
# stage_at WID X Y prints "X Y" of the middle of its pixels; stage_at WID X Y W H prints
# "X,Y,W,H" of the window pixels of that stage area.
stage_at() {
  local w h
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  /usr/bin/python3 "$root/tests/e2e/scaledscreen.py" "$WIDTH" "$HEIGHT" "${@:2}"
}

# One start of the program: the probe's figures, then memory and processor time on the still
# screens and while typing. Prints "lit=.. settled=.. mapped=.. pss=.. cpu_title=..
# cpu_signin=.. cpu_map=.. cpu_typing=.. key_median=.. key_p90=.. key_missed=..".
run_program() {
  local home start out pid title signin map pss pss_map wid typing keys ff_signin ff_map
  home=$(mktemp -d "$work/home.XXXXXX")
  start=$(date +%s.%N)
  out=$(cd "$work" && HOME=$home "$probe" --private-net --settle 1500 --log "$work/program.log" -- "$program" "${full[@]}")
  pid=$(field pid "$out")
  started+=("$pid")
  if [ -n "$(field failed "$out")" ]; then
    echo "failed=$(field failed "$out")"
    return
  fi
  # The title stays 2.5 s from its first frame.
  title=$(cpu_over "$pid" 1)
  sleep_until "$start" 10000
  pss=$(pss_kib "$pid")
  ff_signin=$(ffmpeg_mapped "$pid")
  signin=$(cpu_over "$pid" 10)
  # Sign in as a new child: the lesson map follows.
  wid=$(xdotool search --pid "$pid" --name "Vocky Tappit Assessment" | head -1)
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool type --delay 30 "Bench"
  xdotool key Return
  sleep 3
  map=$(cpu_over "$pid" 10)
  pss_map=$(pss_kib "$pid")
  ff_map=$(ffmpeg_mapped "$pid")
  # Lesson 1; its first word is said after a pause, then the answer field opens.
  # shellcheck disable=SC2046
  xdotool mousemove --window "$wid" $(stage_at "$wid" 453 582) click 1
  sleep 6
  "$probe" --attach "$pid" --keys 200 --rate 20 --region "$(stage_at "$wid" 312 300 180 36)" \
    >"$work/keys.txt" 2>&1 &
  local typist=$!
  typing=$(cpu_over "$pid" 9)
  wait "$typist" || true
  keys=$(cat "$work/keys.txt")
  kill "$pid" 2>/dev/null || true
  echo "mapped=$(field mapped_ms "$out") lit=$(field lit_ms "$out")" \
    "settled=$(field settled_ms "$out") pss=$pss pss_map=$pss_map cpu_title=${title// /,}" \
    "cpu_signin=${signin// /,} cpu_map=${map// /,} cpu_typing=${typing// /,}" \
    "key_median=$(field median_ms "$keys") key_p90=$(field p90_ms "$keys")" \
    "key_missed=$(field missed "$keys") ffmpeg_signin=$ff_signin ffmpeg_map=$ff_map"
}

run_bare() {
  local home start out pid pss idle
  home=$(mktemp -d "$work/home.XXXXXX")
  start=$(date +%s.%N)
  out=$(cd "$work" && HOME=$home "$probe" --private-net --settle 1500 --log "$work/bare.log" -- "$bare" "$picture")
  pid=$(field pid "$out")
  started+=("$pid")
  if [ -n "$(field failed "$out")" ]; then
    echo "failed=$(field failed "$out")"
    return
  fi
  sleep_until "$start" 10000
  pss=$(pss_kib "$pid")
  idle=$(cpu_over "$pid" 10)
  kill "$pid" 2>/dev/null || true
  echo "mapped=$(field mapped_ms "$out") lit=$(field lit_ms "$out")" \
    "settled=$(field settled_ms "$out") pss=$pss cpu_idle=${idle// /,}"
}

# The bare window with a blinking caret: processor time only.
run_caret() {
  local home pid idle
  home=$(mktemp -d "$work/home.XXXXXX")
  (cd "$work" && HOME=$home exec "$bare" --caret "$picture" >/dev/null 2>&1) &
  pid=$!
  started+=("$pid")
  sleep 2
  idle=$(cpu_over "$pid" 10)
  kill "$pid" 2>/dev/null || true
  echo "cpu_caret=${idle// /,}"
}

median() { # values on stdin, one a line
  sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                  else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

echo "display $DISPLAY ($screen${full:+, program full screen}), $runs runs each, interleaved; $(nproc) cores"
: >"$work/program.txt"
: >"$work/bare.txt"
: >"$work/caret.txt"
for i in $(seq "$runs"); do
  # Alternate which goes first, so neither always meets the other's after-effects.
  for who in $( ((i % 2)) && echo "bare program" || echo "program bare"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    if [ "$who" = program ]; then line=$(run_program); else line=$(run_bare); fi
    printf 'run %d %-8s load %-5s %s\n' "$i" "$who" "$load" "$line"
    echo "$line" >>"$work/$who.txt"
  done
  line=$(run_caret)
  printf 'run %d %-8s load %-5s %s\n' "$i" caret "$(cut -d' ' -f1 /proc/loadavg)" "$line"
  echo "$line" >>"$work/caret.txt"
done

# Column NAME of a results file, the first of comma-separated pairs unless told otherwise.
column() { # column FILE NAME [index]
  local idx=${3:-1}
  sed -n "s/.*\b$2=\([^ ]*\).*/\1/p" "$1" | cut -d, -f"$idx"
}
m() { column "$@" | median; }

p_lit=$(m "$work/program.txt" lit)
b_lit=$(m "$work/bare.txt" lit)
p_pss=$(m "$work/program.txt" pss)
b_pss=$(m "$work/bare.txt" pss)
echo
echo "medians                     program       bare window"
printf 'window mapped (ms)          %-13s %s\n' "$(m "$work/program.txt" mapped)" "$(m "$work/bare.txt" mapped)"
printf 'first lit frame (ms)        %-13s %s\n' "$p_lit" "$b_lit"
printf 'finished first screen (ms)  %-13s %s\n' "$(m "$work/program.txt" settled)" "$(m "$work/bare.txt" settled)"
printf 'PSS at 10 s (MiB)           %-13s %s\n' "$(awk -v k="$p_pss" 'BEGIN {printf "%.1f", k / 1024}')" \
  "$(awk -v k="$b_pss" 'BEGIN {printf "%.1f", k / 1024}')"
printf 'PSS on the map (MiB)        %s\n' "$(awk -v k="$(m "$work/program.txt" pss_map)" 'BEGIN {printf "%.1f", k / 1024}')"
printf 'CPU still, %% of a core      title %s, sign-in %s, map %s   idle %s, caret %s\n' \
  "$(m "$work/program.txt" cpu_title)" "$(m "$work/program.txt" cpu_signin)" \
  "$(m "$work/program.txt" cpu_map)" "$(m "$work/bare.txt" cpu_idle)" \
  "$(m "$work/caret.txt" cpu_caret)"
printf '  (clock ticks, 10 ms steps) title %s, sign-in %s, map %s   idle %s, caret %s\n' \
  "$(m "$work/program.txt" cpu_title 2)" "$(m "$work/program.txt" cpu_signin 2)" \
  "$(m "$work/program.txt" cpu_map 2)" "$(m "$work/bare.txt" cpu_idle 2)" \
  "$(m "$work/caret.txt" cpu_caret 2)"
printf 'typing 20 keys/s            CPU %s %% of a core; key to pixels median %s ms, p90 %s ms, missed %s\n' \
  "$(m "$work/program.txt" cpu_typing)" "$(m "$work/program.txt" key_median)" \
  "$(m "$work/program.txt" key_p90)" "$(m "$work/program.txt" key_missed)"
printf 'FFmpeg mapped (runs of %s)  sign-in %s, map %s\n' "$(column "$work/program.txt" lit | wc -l)" \
  "$(column "$work/program.txt" ffmpeg_signin | awk '{s += $1} END {print s + 0}')" \
  "$(column "$work/program.txt" ffmpeg_map | awk '{s += $1} END {print s + 0}')"
awk -v p="$p_lit" -v b="$b_lit" -v pp="$p_pss" -v bp="$b_pss" 'BEGIN {
  if (b > 0) printf "first lit frame ratio       %.2f\n", p / b
  printf "PSS above the bare window  %.1f MiB\n", (pp - bp) / 1024 }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
