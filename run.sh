#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a display it starts one of its own.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
scripts/build.sh --target Morrowick
if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  trap stop_xvfbs EXIT
  start_xvfb 24 1280x1024
  export DISPLAY=$XVFB_DISPLAY
  echo "No display found: running on the virtual X display $DISPLAY (Xvfb)."
  echo "Look at it with: DISPLAY=$DISPLAY import -window root shot.png"
fi
build/app/Morrowick
