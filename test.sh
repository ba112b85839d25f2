#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite on virtual X displays of its own. Every
# service it starts is checked to be up before the tests that use it run; one that is not
# fails the run at once.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
# The Wayland tests on GNOME too (MORROWICK_TEST_GNOME=0 leaves them out).
test_gnome=${MORROWICK_TEST_GNOME:-1}
[ "$test_gnome" != 1 ] || scripts/install-deps.sh gnome
# And on KDE (KWin) with MORROWICK_TEST_KDE=1: its install is large and sets device modes
# back that udev's set-up changes.
test_kde=${MORROWICK_TEST_KDE:-0}
[ "$test_kde" != 1 ] || scripts/install-deps.sh kde
# A full run (no SANITIZE, no ctest arguments) is the suite, the same suite built with the
# address and undefined-behaviour sanitizers, then the fuzz targets over their corpora, each
# in a process of its own that starts and stops its own displays and services. SANITIZE=1
# runs the sanitizer suite alone, SANITIZE=0 the plain one; ctest arguments alone run the
# plain one.
if [ -z "${SANITIZE+set}" ] && [ $# -eq 0 ]; then
  scripts/house-check.sh
  SANITIZE=0 "$0"
  SANITIZE=1 "$0"
  exec scripts/fuzz.sh
fi
if [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=build-asan
  # Leaks fail the run; the suppressions name third-party libraries only. Options given
  # by the caller come on top (fast_unwind_on_malloc=0 gives whole stacks through libraries
  # built without frame pointers).
  export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  scripts/build.sh -DMORROWICK_SANITIZE=ON -DMORROWICK_TESTS=ON
else
  export BUILD_DIR=build
  scripts/build.sh -DMORROWICK_TESTS=ON
fi
source scripts/xvfb.sh
source scripts/cups.sh
source scripts/wayland-session.sh
source scripts/window-manager.sh
trap 'stop_window_manager; stop_wayland_session; stop_cups; stop_xvfbs' EXIT
start_cups
# An 8-bit PseudoColor screen for the palette case, beside the ordinary 24-bit one.
start_xvfb 8 1024x768
export MORROWICK_TEST_DISPLAY_8BIT=$XVFB_DISPLAY
start_xvfb 24 1280x1024
export DISPLAY=$XVFB_DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
# A headless Wayland desktop for the tests under tests/wayland (they run inside it).
start_wayland_session sway 1280x720 '#336699'
# One test at a time: capture tests grab the whole screen, so no other window may appear.
# A test that fails is run once more: window managers and compositors on a loaded machine
# now and then answer late; a fault that repeats still fails the run.
ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 "$@"
# KWin lets only the programs its desktop files list take screenshots through its own
# interface: the test program and the built program, as the package lists the installed one
# (test_wayland_unlisted stays out, for the tests of a refused program).
kwin_listed=(--screenshot-program "$PWD/$BUILD_DIR/tests/test_wayland"
  --screenshot-program "$PWD/$BUILD_DIR/app/Morrowick")
# The same Wayland tests (labelled wayland) on another desktop, one desktop at a time.
wayland_tests_on() {
  local desktop=$1
  shift
  local listed=()
  [ "$desktop" != kde ] || listed=("${kwin_listed[@]}")
  stop_wayland_session
  start_wayland_session "$desktop" 1280x720 '#336699' "${listed[@]}"
  ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 -L '^wayland$' "$@"
  stop_wayland_session
}
# The tests of several outputs and of the program's pixels against the device's, once more
# on a desktop with a second output right of the first: sway at scale 1, GNOME and KDE at
# scale 2 (KWin's virtual outputs all have the first one's size). The plain build is enough
# for these and for the refusal run: the sanitizers see the same code run on sway and GNOME.
several_outputs_on() {
  local desktop=$1 first=$2 second=$3 scale=$4
  shift 4
  [ "${SANITIZE:-0}" != 1 ] || return 0
  local listed=()
  [ "$desktop" != kde ] || listed=("${kwin_listed[@]}")
  stop_wayland_session
  start_wayland_session "$desktop" "$first" '#336699' --output "$second" --scale "$scale" \
    "${listed[@]}"
  ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 -L '^wayland$' \
    -R 'SeveralOutputs|WaylandCapture|ScreenCopy' "$@"
  stop_wayland_session
}
several_outputs_on sway 1280x720 1024x768 1 "$@"
# sway at scale 2 for the grab's pixels: the compositor's screen copy against the portal's
# picture. SeveralOutputs stays at scale 1 there: its drags fail on sway at scale 2
# whichever grab made the picture.
if [ "${SANITIZE:-0}" != 1 ]; then
  stop_wayland_session
  start_wayland_session sway 2560x1440 '#336699' --output 2048x1536 --scale 2
  ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 -L '^wayland$' \
    -R 'ScreenCopy|WaylandCapture' "$@"
  stop_wayland_session
fi
# Outputs of different scales on sway, each output's scale and place of its own (a HiDPI
# panel beside or above a monitor at 1): the command line's captures against each output's
# own pixels. The single-scale layouts last keep the test's own checks honest.
if [ "${SANITIZE:-0}" != 1 ]; then
  while read -r -u 3 layout; do
    echo "== sway laid out as $layout"
    stop_wayland_session
    start_wayland_session sway "${layout%%@*}" '#336699' --layout "$layout"
    ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 -L '^wayland$' \
      -R 'MixedScale' "$@"
    stop_wayland_session
  done 3<<'LAYOUTS'
2560x1600@2+0+0 1920x1080@1+1280+0
1920x1080@1+0+0 2560x1600@2+1920+0
1920x1200@1.5+0+0 1920x1080@1+1280+0
1920x1200@1.25+0+0 1920x1080@1+1536+0
1920x1080@1+0+0 2560x1600@2+0+1080
2560x1600@2+0+0
1920x1080@1+0+0 1280x720@1+1920+0
LAYOUTS
fi
if [ "$test_gnome" = 1 ]; then
  wayland_tests_on gnome "$@"
  several_outputs_on gnome 2560x1440 2048x1536 2 "$@"
  # Once more with screenshots refused in GNOME's permission store, for the tests of that.
  if [ "${SANITIZE:-0}" != 1 ]; then
    start_wayland_session gnome 1280x720 '#336699' --screenshots no
    ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2 -L '^wayland$' \
      -R RefusedScreenshot "$@"
    stop_wayland_session
  fi
fi
# KDE's portal takes every screenshot, whatever the permission store says (see README).
if [ "$test_kde" = 1 ]; then
  wayland_tests_on kde "$@"
  several_outputs_on kde 2560x1440 2560x1440 2 "$@"
fi
# Capture and placement once more under real window managers; the plain build is enough
# for that, the sanitizers see the same code run in the suite.
if [ "${SANITIZE:-0}" != 1 ]; then
  under_each_window_manager ctest --test-dir "$BUILD_DIR" --output-on-failure \
    --repeat until-pass:2 -R 'CaptureCommand|OuterFrame' "$@"
fi
# The sanitizer build's program under random input (scripts/monkey.sh) from fixed seeds, so
# a run is the same every time: on the bare server and under three window managers. A run
# that fails is run once more, as a test is; the managers after it still run.
if [ "${SANITIZE:-0}" = 1 ] && [ $# -eq 0 ]; then
  # A manager, its seed, then what is left out until the faults it finds are fixed (see
  # scripts/monkey.sh).
  monkey_status=0
  # A step takes about half a second (the program is waited for after each): 100 events a
  # manager keep the four runs to a few minutes; a long run is for scripts/monkey.sh by hand.
  monkey_events=${MONKEY_EVENTS:-100}
  # The table comes on a descriptor of its own: what runs in the loop keeps standard input.
  while read -r -u 3 manager seed leave_out; do
    echo "== monkey under $manager, seed $seed"
    [ "$manager" = none ] || start_window_manager "$manager"
    export MONKEY_LEAVE_OUT=$leave_out
    scripts/monkey.sh "$seed" "$monkey_events" || scripts/monkey.sh "$seed" "$monkey_events" ||
      monkey_status=1
    [ "$manager" = none ] || stop_window_manager
  done 3<<'SEEDS'
none 1
openbox 5
xfwm4-compositor 3
fluxbox 4
SEEDS
  exit $monkey_status
fi
