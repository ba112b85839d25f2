#!/usr/bin/env bash
# Runs a test program on a virtual display of its own under a real window manager, one
# named in scripts/window-managers. A manager that does not start fails the run: the tests
# do not run on a bare server in its place.
# under-window-manager.sh MANAGER TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
manager=$1
shift
scripts=$(dirname "$0")/../../scripts
# shellcheck source=scripts/xvfb.sh
source "$scripts/xvfb.sh"
# shellcheck source=scripts/window-manager.sh
source "$scripts/window-manager.sh"
trap 'stop_window_manager; stop_xvfbs' EXIT
# -noreset: a server that resets when its last client leaves refuses the connections made
# meanwhile, and the checks that the manager is up come and go while its probe window
# connects. The display is this run's alone, so nothing else sees the state it keeps.
start_xvfb 24 1280x1024 -noreset
export DISPLAY=$XVFB_DISPLAY
start_window_manager "$manager"
export MORROWICK_TEST_WINDOW_MANAGER=$manager
"$@"
