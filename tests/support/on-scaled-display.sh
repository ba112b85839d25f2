#!/usr/bin/env bash
# Runs a test program on a virtual display of its own, set up as a HiDPI or odd-DPI desktop.
# on-scaled-display.sh XFT-DPI [VARIABLE=VALUE...] -- TEST-PROGRAM [ARGUMENTS...]
# XFT-DPI "-" loads no X resources; the variables are set for the test program only.
set -euo pipefail
xft_dpi=$1
shift
settings=()
while [ "$1" != -- ]; do
  settings+=("$1")
  shift
done
shift
source "$(dirname "$0")/../../scripts/xvfb.sh"
trap stop_xvfbs EXIT
# Without -noreset the server forgets the resources when xrdb, its only client, leaves.
start_xvfb 24 1280x1024 -noreset
export DISPLAY=$XVFB_DISPLAY
if [ "$xft_dpi" != - ]; then
  printf 'Xft.dpi: %s\n' "$xft_dpi" | xrdb -merge
fi
env "${settings[@]}" "$@"
