#!/usr/bin/env bash
# Runs a program as a client of the Wayland session of scripts/wayland-session.sh, as that
# session's user and with the environment its desktop gives its programs (XWayland's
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

environment=(
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8
  HOME="$state/home" XDG_RUNTIME_DIR="$state/runtime"
  XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$state/bus-address")"
  MORROWICK_TEST_DESKTOP="$(cat "$state/desktop")"
  MORROWICK_TEST_OUTPUTS="$(paste -s -d ' ' "$state/outputs")"
  MORROWICK_TEST_SCREENSHOTS="$(cat "$state/screenshots")"
)
# A session laid out output by output (sway): "MODE@SCALE+X+Y ...", HEADLESS-1 first.
if [ -f "$state/layout" ]; then
  environment+=(MORROWICK_TEST_LAYOUT="$(paste -s -d ' ' "$state/layout")")
fi
# What the desktop gives its programs, as the session wrote it; nothing else from there.
display=
while IFS= read -r line; do
  case "${line%%=*}" in
    WAYLAND_DISPLAY | XAUTHORITY | SWAYSOCK | XDG_CURRENT_DESKTOP | DBUS_SYSTEM_BUS_ADDRESS)
      environment+=("$line")
      ;;
    DISPLAY)
      environment+=("$line")
      display=${line#DISPLAY=}
      ;;
  esac
done <"$state/environment"
for argument in "$@"; do
  if [ "$argument" = xcb ] && [ -z "$display" ]; then
    echo "Skipped: the Wayland session has no XWayland."
    exit 77
  fi
done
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
