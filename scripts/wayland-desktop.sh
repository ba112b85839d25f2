#!/usr/bin/env bash
# A headless Wayland desktop with its screenshot portal on a private session bus. Started by
# start_wayland_session of scripts/wayland-session.sh, as the session's user and with an
# empty environment: wayland-desktop.sh STATE-FOLDER DESKTOP. What to show comes in the
# folder (written by start_wayland_session): desktop ("SIZE COLOUR", the whole picture),
# outputs (one "WxH+X+Y" a line), scale, screenshots (yes or no: the portal's answer to a
# program asking for a screenshot without a dialog) and screenshot-programs (KDE: one full
# path a line, the programs KWin lets use its own screenshot interface). Each desktop's own
# part is in scripts/wayland-desktops/; it writes STATE/environment, what its programs are
# given. This writes STATE/ready once the portal answers; a TERM ends every program of the
# session and removes the folder.
# shellcheck source-path=SCRIPTDIR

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

# A bus of the session's own: TYPE (session or system), then where it listens.
wayland_session_bus_config() {
  local servicedirs=
  [ "$1" = system ] || servicedirs='<standard_session_servicedirs/>'
  cat <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>$2</listen>
  <auth>EXTERNAL</auth>
  $servicedirs
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# The session, run as its user with an empty environment.
run_wayland_session() {
  state=$1 desktop=$2
  # Stopped: ends every program of the session (its process group) and removes its
  # folder. Failed: the same, but the folder and its log stay for the one who started it.
  trap 'end_session; rm -rf "$state"; exit 0' TERM INT
  read -r _ colour <"$state/desktop"
  mapfile -t outputs <"$state/outputs"
  scale=$(cat "$state/scale")
  export XDG_RUNTIME_DIR=$state/runtime HOME=$state/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_SESSION_TYPE=wayland

  case "$desktop" in
    sway) source wayland-desktops/sway.sh ;;
    gnome) source wayland-desktops/gnome.sh ;;
    kde) source wayland-desktops/kde.sh ;;
    *) echo "wayland session: no desktop $desktop" >&2; exit 1 ;;
  esac
  # Before the session bus: what it starts on demand (the portals) inherits it.
  prepare_desktop

  wayland_session_bus_config session "unix:dir=$XDG_RUNTIME_DIR" >"$state/bus.conf"
  dbus-daemon --config-file="$state/bus.conf" --nofork --print-address=3 \
    3>"$state/bus-address" &
  wayland_session_wait "the session bus" 100 test -s "$state/bus-address" || fail
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$state/bus-address")
  export DBUS_SESSION_BUS_ADDRESS

  # The portal asks the user before its first screenshot without a dialog, unless the
  # permission store holds the answer already.
  dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.PermissionStore \
    /org/freedesktop/impl/portal/PermissionStore \
    org.freedesktop.impl.portal.PermissionStore.SetPermission string:screenshot boolean:true \
    string:screenshot string: "array:string:$(cat "$state/screenshots")" >/dev/null || fail

  # Starts the compositor and the portal's backends and writes STATE/environment.
  start_desktop

  # Only this session's portal backends, whatever else is installed.
  export XDG_DESKTOP_PORTAL_DIR=$state/portals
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

cd "$(dirname "${BASH_SOURCE[0]}")" || exit 1
run_wayland_session "$@"
