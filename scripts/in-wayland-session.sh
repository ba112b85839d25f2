#!/usr/bin/env bash
# Runs a program as a client of the Wayland session of scripts/wayland-session.sh, as that
# session's user and with the environment a sway session gives its programs (XWayland's
# DISPLAY included). Exits 77 (skipped) when there is no session, or when the program asks
# for XWayland (-platform xcb) and the session has none. Listing a test program's tests
# needs no session and runs it as it is.
set -euo pipefail

if [ "${2:-}" = --gtest_list_tests ]; then QT_QPA_PLATFORM=offscreen exec "$@"; fi

state=${MORROWICK_WAYLAND_SESSION:-}
if [ -z "$state" ] || [ ! -f "$state/ready" ]; then
  echo "Skipped: no Wayland session (start one with scripts/wayland-session.sh)."
  exit 77
fi
mapfile -t display <"$state/display"
for argument in "$@"; do
  if [ "$argument" = xcb ] && [ -z "${display[1]}" ]; then
    echo "Skipped: the Wayland session has no XWayland."
    exit 77
  fi
done

environment=(
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8
  HOME="$state/home" XDG_RUNTIME_DIR="$state/runtime"
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway QT_QPA_PLATFORM=wayland
  WAYLAND_DISPLAY="${display[0]}" DISPLAY="${display[1]}" SWAYSOCK="${display[2]}"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$state/bus-address")"
  MORROWICK_TEST_DESKTOP="$(cat "$state/desktop")"
)
for passed in LSAN_OPTIONS UBSAN_OPTIONS ASAN_OPTIONS MORROWICK_GRAB; do
  if [ -n "${!passed:-}" ]; then environment+=("$passed=${!passed}"); fi
done

# xdg-desktop-portal-wlr writes every screenshot to one fixed file in /tmp: one client
# at a time on this machine. The lock is not handed down (-o): a server the client leaves
# behind, such as wl-copy holding its clipboard, must not hold it.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid="$(cat "$state/uid")" --regid="$(cat "$state/gid")" --clear-groups)
fi
exec flock -o /tmp/morrowick-portal-screenshot.lock "${as_user[@]}" env -i "${environment[@]}" "$@"
