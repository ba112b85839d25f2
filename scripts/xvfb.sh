# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the run and test scripts: starts a virtual X display and stops it on exit.
# start_xvfb DEPTH SIZE [XVFB-ARGUMENTS...] -> sets XVFB_DISPLAY (":N") and remembers the
# server to stop; fails, showing its log, when the server does not come up.
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
xvfb_pids=()
xvfb_logs=()
stop_xvfbs() {
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "${xvfb_logs[@]}"
  xvfb_pids=() xvfb_logs=()
}
start_xvfb() {
  local depth=$1 size=$2 fifo log number=
  shift 2
  fifo=$(mktemp -u)
  log=$(mktemp)
  xvfb_logs+=("$log")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -dpi 96 -nolisten tcp +extension MIT-SHM "$@" \
    3>"$fifo" >"$log" 2>&1 &
  xvfb_pids+=($!)
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  # The server writes its number once it takes connections.
  if [ -z "$number" ] || ! kill -0 "${xvfb_pids[-1]}" 2>/dev/null; then
    service_not_up "Xvfb ${size}x$depth" "$log"
    return 1
  fi
  export XVFB_DISPLAY=":$number"
}
