#!/usr/bin/env bash
# The stage scaled to the screen against the plain window: bench/startup.sh on a 1920 x 1080
# screen with the program in its window (unscaled), then full screen on 1920 x 1080 (scaled
# smoothly, 1.8 times) and on 3840 x 2160 (whole pixels, 3 times). Run by hand.
#
#   bench/fullscreen.sh [-n RUNS] [-b BUILD_DIR] [-p PROGRAM]
#
# The options go to bench/startup.sh as they are (-p: an older program for the window run; an
# older program that has no full screen runs the full-screen rows as a window).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for config in "-s 1920x1080" "-s 1920x1080 -f" "-s 3840x2160 -f"; do
  echo "==== $config"
  # shellcheck disable=SC2086
  bash "$here/startup.sh" "$@" $config
  echo
done
