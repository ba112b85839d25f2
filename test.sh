#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite on virtual X displays of its own.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# SANITIZE=1 ./test.sh runs the suite built with the address and undefined-behaviour sanitizers.
if [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=build-asan
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
  scripts/build.sh -DMORROWICK_SANITIZE=ON
else
  export BUILD_DIR=build
  scripts/build.sh
fi
source scripts/xvfb.sh
source scripts/window-manager.sh
trap 'stop_window_managers; stop_xvfbs' EXIT
# An 8-bit PseudoColor screen for the palette case, beside the ordinary 24-bit one.
start_xvfb 8 1024x768
export MORROWICK_TEST_DISPLAY_8BIT=$XVFB_DISPLAY
start_xvfb 24 1280x1024
export DISPLAY=$XVFB_DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
# One test at a time: capture tests grab the whole screen, so no other window may appear.
ctest --test-dir "$BUILD_DIR" --output-on-failure "$@"

# The frozen screen of a rectangle capture, the main window's activation and the crop tool,
# again under window managers, each on a display of its own. Left out there: the tests whose
# grab still catches the main window on its way off the screen under a manager, and under
# xfwm4's compositor, which paints no root background, those that look for the desktop pattern.
if [ $# -eq 0 ]; then
  for manager in openbox xfwm4; do
    left_out='WholeScreenDrag|StaysArmedAcrossACapture'
    [ "$manager" = xfwm4 ] && left_out+='|ReleaseHandsTheSelectedScreenPixels'
    start_xvfb 24 1280x1024
    export DISPLAY=$XVFB_DISPLAY
    start_window_manager "$manager"
    ctest --test-dir "$BUILD_DIR" --output-on-failure \
      -R 'RectangleOverlayTest|ActivationTest|CropToolTest' -E "$left_out"
    stop_window_managers
  done
fi
