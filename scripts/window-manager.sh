# Sourced by the test script: runs a window manager on $DISPLAY and stops it again.
# start_window_manager NAME [ARG...] -> waits until the manager has taken a first window in.
window_manager_pid=
window_manager_home=
stop_window_manager() {
  [ -n "$window_manager_pid" ] || return 0
  kill "$window_manager_pid" 2>/dev/null || true
  wait "$window_manager_pid" 2>/dev/null || true
  window_manager_pid=
  # A manager's helpers may still write below it while they exit.
  rm -rf "$window_manager_home" 2>/dev/null || true
  # A manager that left its check window behind would fool the next run.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}
start_window_manager() {
  window_manager_home=$(mktemp -d)
  # Each manager reads and writes its settings below a folder of this run alone.
  XDG_CONFIG_HOME=$window_manager_home HOME=$window_manager_home "$@" >/dev/null 2>&1 &
  window_manager_pid=$!
  # Managers announce themselves before their slow start (themes, fonts, a compositor) is
  # over; they list a window as a client only after it.
  local probe_pid ready=1
  xmessage -geometry +0+0 ready >/dev/null 2>&1 &
  probe_pid=$!
  for _ in $(seq 400); do
    if xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'; then
      ready=0
      break
    fi
    kill -0 "$window_manager_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" 2>/dev/null || true
  [ "$ready" = 0 ] || echo "The window manager $1 did not start on $DISPLAY" >&2
  return $ready
}
# under_each_window_manager CMD [ARG...]: runs the command once under each window manager
# the program is tried with (xfwm4 also with its compositor); fails when any run failed.
under_each_window_manager() {
  local status=0 manager
  local managers=("openbox" "xfwm4 --compositor=off" "xfwm4 --compositor=on")
  for manager in "${managers[@]}"; do
    echo "== under $manager"
    # shellcheck disable=SC2086
    start_window_manager $manager || { status=1; continue; }
    "$@" || status=1
    stop_window_manager
  done
  return $status
}
