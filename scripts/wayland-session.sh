#!/usr/bin/env bash
# A headless Wayland desktop for tests and benchmarks: sway (with XWayland), PipeWire and
# the screenshot portal (xdg-desktop-portal with its wlroots backend) on a private session
# bus, all run as an unprivileged user, since sway refuses to run as root.
#
# Sourced:  start_wayland_session SIZE COLOUR  starts it with one output of SIZE (WxH)
#             showing the solid COLOUR (#rrggbb) and exports MORROWICK_WAYLAND_SESSION
#             (its folder, read by scripts/in-wayland-session.sh). When a program it needs
#             is missing or the desktop does not come up it says so, showing the session's
#             log, and fails. The session ends by itself when the shell that started it
#             exits; stop_wayland_session ends it sooner.
# The session itself is scripts/wayland-desktop.sh, run as that user.

source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
wayland_session_user=morrowick-test
wayland_session_leader=

wayland_session_missing_programs() {
  local program
  for program in sway swaybg grim pipewire dbus-daemon dbus-send Xwayland \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr; do
    command -v "$program" >/dev/null || printf '%s ' "${program##*/}"
  done
}

# The session's user runs the test programs from the build tree: it may pass through the
# folders above the tree that shut others out (a checkout under /root, say), and only
# pass through them.
wayland_session_reach_tree() {
  local uid=$1 gid=$2 tree folder=
  tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local -a parts
  IFS=/ read -r -a parts <<<"${tree#/}"
  for part in "${parts[@]}"; do
    folder=$folder/$part
    setpriv --reuid="$uid" --regid="$gid" --clear-groups test -x "$folder" ||
      setfacl -m "u:$uid:x" "$folder"
  done
}

start_wayland_session() {
  local size=$1 colour=$2 missing state uid gid
  missing=$(wayland_session_missing_programs)
  if [ -n "$missing" ]; then
    echo "Not up: the Wayland desktop (not installed: $missing)" >&2
    unset MORROWICK_WAYLAND_SESSION
    return 1
  fi
  state=$(mktemp -d "${TMPDIR:-/tmp}/morrowick-wayland.XXXXXX")
  if [ "$(id -u)" -eq 0 ]; then
    getent passwd "$wayland_session_user" >/dev/null ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$wayland_session_user"
    uid=$(id -u "$wayland_session_user")
    gid=$(id -g "$wayland_session_user")
    wayland_session_reach_tree "$uid" "$gid"
  else
    uid=$(id -u)
    gid=$(id -g)
  fi
  mkdir -m 0700 "$state/runtime" "$state/home"
  printf '%s\n' "$uid" >"$state/uid"
  printf '%s\n' "$gid" >"$state/gid"
  printf '%s %s\n' "$size" "$colour" >"$state/desktop"
  chown -R "$uid:$gid" "$state"
  # setsid: the session is one process group, stopped as a whole; it gets a TERM when
  # this shell goes.
  local as_user=(setpriv --pdeathsig TERM)
  [ "$(id -u)" -ne 0 ] || as_user+=(--reuid="$uid" --regid="$gid" --clear-groups)
  setsid "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    bash "$(dirname "${BASH_SOURCE[0]}")/wayland-desktop.sh" "$state" "$size" "$colour" \
    >"$state/session.log" 2>&1 &
  wayland_session_leader=$!
  MORROWICK_WAYLAND_SESSION=$state
  export MORROWICK_WAYLAND_SESSION
  wait_until 300 wayland_session_settled "$state" || true
  if [ ! -f "$state/ready" ]; then
    service_not_up "the Wayland desktop (sway, PipeWire, the screenshot portal)" \
      "$state/session.log" || true
    stop_wayland_session
    rm -rf "$state"
    return 1
  fi
}

# Ready, or given up.
wayland_session_settled() {
  [ -f "$1/ready" ] || ! kill -0 "$wayland_session_leader" 2>/dev/null
}

stop_wayland_session() {
  [ -n "$wayland_session_leader" ] || return 0
  kill -TERM "$wayland_session_leader" 2>/dev/null || true
  wait "$wayland_session_leader" 2>/dev/null || true
  wayland_session_leader=
  unset MORROWICK_WAYLAND_SESSION
}
