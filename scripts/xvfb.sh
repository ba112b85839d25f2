# Sourced by the run and test scripts: starts a virtual X display and stops it on exit.
# start_xvfb DEPTH SIZE [XVFB-ARGUMENTS...] -> sets XVFB_DISPLAY (":N") and remembers the
# server to stop.
xvfb_pids=()
stop_xvfbs() {
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
start_xvfb() {
  local depth=$1 size=$2 fifo number
  shift 2
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -dpi 96 -nolisten tcp +extension MIT-SHM "$@" \
    3>"$fifo" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  read -r -t 20 number <"$fifo" || { rm -f "$fifo"; echo "Xvfb did not start" >&2; return 1; }
  rm -f "$fifo"
  XVFB_DISPLAY=":$number"
}
