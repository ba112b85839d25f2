# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the test scripts: runs a window manager of scripts/window-managers on $DISPLAY,
# each run on a private session bus of its own (xfwm4 reads its settings over one), and
# stops it again.
#   window_manager_names             the names, one a line
#   start_window_manager NAME        returns once the manager has announced itself under its
#                                    own name and taken a first window in; fails, showing its
#                                    log, when it does not
#   stop_window_manager
#   under_each_window_manager CMD... runs the command under each manager in turn
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
window_manager_list=$(dirname "${BASH_SOURCE[0]}")/window-managers
window_manager_pid=
window_manager_bus_pid=
window_manager_home=

window_manager_names() {
  grep -v '^#' "$window_manager_list" | cut -d' ' -f1
}

window_manager_command() {
  grep "^$1 " "$window_manager_list" | cut -d' ' -f2-
}

stop_window_manager() {
  local pid tenths
  for pid in "$window_manager_pid" "$window_manager_bus_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    # A manager the signal catches inside its own X call may hang in its handler (fluxbox
    # takes the X lock there again): it gets three seconds, then it is killed.
    tenths=30
    while kill -0 "$pid" 2>/dev/null && [ $((tenths--)) -gt 0 ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  window_manager_pid='' window_manager_bus_pid=''
  # A manager's helpers may still write below it while they exit.
  [ -z "$window_manager_home" ] || rm -rf "$window_manager_home" 2>/dev/null || true
  window_manager_home=
  # A manager that left its check window behind would fool the next run.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

# The name the running manager gives itself on its check window, in lower case.
window_manager_announced() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p' | tr '[:upper:]' '[:lower:]'
}

window_manager_ready() {
  [ "$(window_manager_announced)" = "$1" ] &&
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'
}

start_window_manager() {
  local name=$1 command log program probe_pid
  command=$(window_manager_command "$name") || true
  [ -n "$command" ] || { echo "No window manager named $name in $window_manager_list" >&2; return 1; }
  program=${command%% *}
  window_manager_home=$(mktemp -d)
  # Settings a manager starts with, where its defaults would put something on the screen
  # (fluxbox: its toolbar, and a message box when it cannot set a wallpaper).
  local settings
  settings=$(dirname "${BASH_SOURCE[0]}")/window-manager-homes/$name
  [ ! -d "$settings" ] || cp -R "$settings/." "$window_manager_home"
  log=$window_manager_home/log
  dbus-daemon --session --nofork --print-address=3 3>"$window_manager_home/bus" >>"$log" 2>&1 &
  window_manager_bus_pid=$!
  if ! wait_until 100 test -s "$window_manager_home/bus"; then
    service_not_up "the session bus of $name on $DISPLAY" "$log"
    stop_window_manager
    return 1
  fi
  # Each manager reads and writes its settings below a folder of this run alone.
  # shellcheck disable=SC2086
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$window_manager_home/bus") \
    XDG_CONFIG_HOME=$window_manager_home HOME=$window_manager_home $command >>"$log" 2>&1 &
  window_manager_pid=$!
  # Managers announce themselves before their slow start (themes, fonts, a compositor) is
  # over; they list a window as a client only after it.
  xmessage -geometry +0+0 ready >/dev/null 2>&1 &
  probe_pid=$!
  local status=0
  wait_until 200 window_manager_ready "$program" || status=1
  kill "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" 2>/dev/null || true
  if [ "$status" != 0 ]; then
    service_not_up "the window manager $name ($command) on $DISPLAY" "$log"
    stop_window_manager
  fi
  return $status
}

# A manager that does not start ends it at once; a command that fails under one still
# runs under the others.
under_each_window_manager() {
  local name status=0
  for name in $(window_manager_names); do
    echo "== under $name"
    start_window_manager "$name" || return 1
    "$@" || status=1
    stop_window_manager
  done
  return $status
}
