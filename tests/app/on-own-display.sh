#!/usr/bin/env bash
# Runs a test program on a virtual display of its own, set up like a user's desktop.
# on-own-display.sh DEPTH SIZE [--two-monitors] TEST-PROGRAM [ARGUMENTS...]
# --two-monitors splits the screen into two RandR monitors side by side, the right one
# primary, so that a test can tell the primary monitor from the first one.
set -euo pipefail
depth=$1 size=$2
shift 2
scripts=$(dirname "$0")/../../scripts
source "$scripts/xvfb.sh"
trap stop_xvfbs EXIT
# Without -noreset the server forgets the monitors when xrandr, its only client, leaves.
start_xvfb "$depth" "$size" -noreset
export DISPLAY=$XVFB_DISPLAY
if [ "${1:-}" = --two-monitors ]; then
  shift
  width=${size%x*} height=${size#*x}
  half=$((width / 2))
  xrandr --setmonitor left "$half/300x$height/240+0+0" none >/dev/null
  xrandr --setmonitor '*right' "$((width - half))/300x$height/240+$half+0" screen >/dev/null
fi
export MORROWICK_TEST_OWN_DISPLAY=${depth}x$size
"$@"
