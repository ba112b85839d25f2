#!/usr/bin/env bash
# Builds and runs the Wine round-trip test of the store files (ctest label wine) in
# build-wine/: store files of ours go through Wine's regedit and back. Installs Wine and what
# the build needs first. ctest arguments are passed on.
#   scripts/wine-round-trip.sh [CTEST-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh wine
# A build tree of its own, so the suite's trees are never reconfigured for it; niced, as
# the machine is shared with other builds.
export BUILD_DIR=build-wine
nice -n 10 scripts/build.sh -DMORROWICK_TESTS=ON -DMORROWICK_WINE_TESTS=ON --target test_wine
# The test program needs no display, nor does Wine's regedit.
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
ctest --test-dir "$BUILD_DIR" --output-on-failure -L '^wine$' "$@"
