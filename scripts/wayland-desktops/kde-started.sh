#!/usr/bin/env bash
# Started by KWin once its displays are up, with them in its environment: writes them to the
# file it is given, for scripts/wayland-desktops/kde.sh.
printf '%s\n' "$WAYLAND_DISPLAY" "$DISPLAY" >"$1.tmp" && mv "$1.tmp" "$1"
