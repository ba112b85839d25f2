#!/usr/bin/env bash
# Runs a test program on a virtual display of its own under a real window manager.
# under-window-manager.sh MANAGER TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
manager=$1
shift
source "$(dirname "$0")/../../scripts/xvfb.sh"
manager_pid=
stop_all() {
  if [ -n "$manager_pid" ]; then kill "$manager_pid" 2>/dev/null || true; wait "$manager_pid" 2>/dev/null || true; fi
  stop_xvfbs
}
trap stop_all EXIT
start_xvfb 24 1280x1024
export DISPLAY=$XVFB_DISPLAY
config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
"$manager" >/dev/null 2>&1 &
manager_pid=$!
# The manager is ready once it has announced itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export MORROWICK_TEST_WINDOW_MANAGER=$manager
status=0
"$@" || status=$?
rm -rf "$config"
exit $status
