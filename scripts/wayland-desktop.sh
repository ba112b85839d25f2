#!/usr/bin/env bash
# A headless Wayland desktop: sway (with XWayland), PipeWire and the screenshot portal
# (xdg-desktop-portal with its wlroots backend) on a private session bus. Started by
# start_wayland_session of scripts/wayland-session.sh, as the session's user and with an
# empty environment: wayland-desktop.sh STATE-FOLDER SIZE COLOUR. It writes STATE/ready once
# the portal answers; a TERM ends every program of the session and removes the folder.

# Waits up to $2 tenths of a second for the command in $3... to succeed.
wayland_session_wait() {
  local what=$1 tenths=$2
  shift 2
  while ! "$@" 2>/dev/null; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || { echo "wayland session: $what did not come up" >&2; return 1; }
    sleep 0.1
  done
}

# The session, run as its user with an empty environment.
run_wayland_session() {
  local state=$1 size=$2 colour=$3 portals
  # Stopped: ends every program of the session (its process group) and removes its
  # folder. Failed: the same, but the folder and its log stay for the one who started it.
  trap 'end_session; rm -rf "$state"; exit 0' TERM INT
  export XDG_RUNTIME_DIR=$state/runtime HOME=$state/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway

  cat >"$state/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$state/bus.conf" --nofork --print-address=3 \
    3>"$state/bus-address" &
  wayland_session_wait "the session bus" 100 test -s "$state/bus-address" || fail
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$state/bus-address")
  export DBUS_SESSION_BUS_ADDRESS

  pipewire &
  wayland_session_wait "PipeWire" 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail

  mkdir -p "$XDG_CONFIG_HOME/sway"
  cat >"$XDG_CONFIG_HOME/sway/config" <<EOF
output HEADLESS-1 mode --custom $size position 0 0 bg $colour solid_color
xwayland enable
# Windows stand free, as on the common stacking desktops, not tiled (maximized).
for_window [title=".*"] floating enable
exec printf '%s\n' "\$WAYLAND_DISPLAY" "\$DISPLAY" "\$SWAYSOCK" > "$state/display.tmp" && mv "$state/display.tmp" "$state/display"
EOF
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$XDG_CONFIG_HOME/sway/config" &
  wayland_session_wait "sway" 200 test -s "$state/display" || fail
  if grep -q "Error(s) loading config" "$state/session.log"; then fail; fi
  WAYLAND_DISPLAY=$(sed -n 1p "$state/display")
  SWAYSOCK=$(sed -n 3p "$state/display")
  export WAYLAND_DISPLAY SWAYSOCK

  # xdg-desktop-portal 1.16 offers the screenshot portal only when some backend
  # declares the access dialog; the wlroots backend does not, so a stub declares it.
  portals=$state/portals
  mkdir -p "$portals"
  cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$portals/"
  printf '%s\n' '[portal]' 'DBusName=org.freedesktop.impl.portal.desktop.morrowicktest' \
    'Interfaces=org.freedesktop.impl.portal.Access;' 'UseIn=sway;' >"$portals/access-stub.portal"
  export XDG_DESKTOP_PORTAL_DIR=$portals

  /usr/libexec/xdg-desktop-portal-wlr &
  wayland_session_wait "xdg-desktop-portal-wlr" 100 bus_name_owned org.freedesktop.impl.portal.desktop.wlr ||
    fail
  /usr/libexec/xdg-desktop-portal -r &
  wayland_session_wait "xdg-desktop-portal" 100 bus_name_owned org.freedesktop.portal.Desktop ||
    fail
  touch "$state/ready"
  wait
}

end_session() {
  trap '' TERM
  kill -TERM 0
  wait
}

fail() {
  end_session
  exit 1
}

bus_name_owned() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q true
}

run_wayland_session "$@"
