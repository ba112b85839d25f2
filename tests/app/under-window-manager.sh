#!/usr/bin/env bash
# Runs a test program on a virtual display of its own under a real window manager.
# under-window-manager.sh MANAGER TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
manager=$1
shift
source "$(dirname "$0")/../../scripts/xvfb.sh"
manager_pid=
config=$(mktemp -d)
stop_all() {
  if [ -n "$manager_pid" ]; then kill "$manager_pid" 2>/dev/null || true; wait "$manager_pid" 2>/dev/null || true; fi
  stop_xvfbs
  # A manager's helpers may still write below it while they exit.
  rm -rf "$config" 2>/dev/null || true
}
trap stop_all EXIT
start_xvfb 24 1280x1024
export DISPLAY=$XVFB_DISPLAY
# The manager reads no configuration of the user's.
export XDG_CONFIG_HOME=$config
"$manager" >/dev/null 2>&1 &
manager_pid=$!
# The manager is ready once it has taken a first window in, which it does only after its
# slow start (themes, fonts) is over.
xmessage -geometry +0+0 ready >/dev/null 2>&1 &
probe_pid=$!
for _ in $(seq 400); do
  xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
kill "$probe_pid" 2>/dev/null || true
wait "$probe_pid" 2>/dev/null || true
export MORROWICK_TEST_WINDOW_MANAGER=$manager
"$@"
