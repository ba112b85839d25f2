#!/usr/bin/env bash
# Runs a test program on a virtual display of its own under a real window manager.
# under-window-manager.sh MANAGER TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
manager=$1
shift
scripts=$(dirname "$0")/../../scripts
source "$scripts/xvfb.sh"
source "$scripts/window-manager.sh"
trap 'stop_window_manager; stop_xvfbs' EXIT
start_xvfb 24 1280x1024
export DISPLAY=$XVFB_DISPLAY
# A manager slow to take windows in still gets the tests run; they say what is missing.
start_window_manager "$manager" || true
export MORROWICK_TEST_WINDOW_MANAGER=$manager
"$@"
