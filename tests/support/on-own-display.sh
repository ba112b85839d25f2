#!/usr/bin/env bash
# Runs a test program on a virtual display of its own, set up like a user's desktop.
# on-own-display.sh DEPTH SIZE [--two-monitors|--two-monitors-no-primary] TEST-PROGRAM [ARGUMENTS...]
# --two-monitors splits the screen into two RandR monitors side by side, the right one
# primary, so that a test can tell the primary monitor from the first one; the other form
# marks neither primary. MORROWICK_TEST_MONITORS then says which (primary-right or
# no-primary).
set -euo pipefail
depth=$1 size=$2
shift 2
scripts=$(dirname "$0")/../../scripts
# shellcheck source=scripts/xvfb.sh
source "$scripts/xvfb.sh"
trap stop_xvfbs EXIT
# Without -noreset the server forgets the monitors when xrandr, its only client, leaves.
start_xvfb "$depth" "$size" -noreset
export DISPLAY=$XVFB_DISPLAY
case "${1:-}" in
  --two-monitors | --two-monitors-no-primary)
    primary='*' layout=primary-right
    if [ "$1" = --two-monitors-no-primary ]; then primary='' layout=no-primary; fi
    shift
    width=${size%x*} height=${size#*x}
    half=$((width / 2))
    xrandr --setmonitor left "$half/300x$height/240+0+0" none >/dev/null
    xrandr --setmonitor "${primary}right" "$((width - half))/300x$height/240+$half+0" screen >/dev/null
    export MORROWICK_TEST_MONITORS=$layout
    ;;
esac
export MORROWICK_TEST_OWN_DISPLAY=${depth}x$size
"$@"
