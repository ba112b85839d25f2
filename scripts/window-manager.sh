# Sourced by the test script: runs a window manager on the current display.
# start_window_manager NAME -> starts it, waits until it manages the display; stop_window_managers
wm_pids=()
stop_window_managers() {
  for pid in "${wm_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${wm_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  wm_pids=()
}
start_window_manager() {
  case $1 in
    xfwm4) xfwm4 --compositor=on --replace >/dev/null 2>&1 & ;;
    *) "$1" >/dev/null 2>&1 & ;;
  esac
  wm_pids+=($!)
  local tries
  for tries in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "$1 did not start" >&2
  return 1
}
