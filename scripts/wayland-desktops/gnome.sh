# shellcheck shell=bash disable=SC2154  # state, colour, outputs, scale: set by the caller
# GNOME Shell, headless, with XWayland and the portal's GNOME backend, for
# scripts/wayland-desktop.sh (which sets state, colour, outputs and scale).

prepare_desktop() {
  export XDG_CURRENT_DESKTOP=GNOME
  # Where a system's logind is, the shell asks it for a seat and ends when there is no
  # system bus; one of the session's own with nothing on it does.
  wayland_session_bus_config system "unix:path=$state/system-bus" >"$state/system-bus.conf"
  dbus-daemon --config-file="$state/system-bus.conf" --nofork &
  wayland_session_wait "the system bus" 100 test -S "$state/system-bus" || fail
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$state/system-bus
}

start_desktop() {
  # Nothing but the solid colour: no animation to catch half-way, no banner, no blank
  # screen or lock when no one types, no overview when the pointer reaches a corner.
  local setting
  for setting in "background picture-uri ''" "background picture-uri-dark ''" \
    "background picture-options none" "background color-shading-type solid" \
    "background primary-color $colour" "interface enable-animations false" \
    "interface enable-hot-corners false" "notifications show-banners false" \
    "session idle-delay 0" "screensaver lock-enabled false"; do
    read -r -a setting <<<"org.gnome.desktop.$setting"
    gsettings set "${setting[@]}" || fail
  done
  gsettings set org.gnome.shell enabled-extensions "['test-bed@morrowick']" || fail
  # The extension hides the top bar and the overview (see its extension.js).
  mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
  cp -r wayland-desktops/gnome-shell-extension \
    "$XDG_DATA_HOME/gnome-shell/extensions/test-bed@morrowick" || fail
  # Else a banner says the screen lock is off.
  touch "$XDG_DATA_HOME/gnome-shell/lock-warning-shown"
  # XWayland's sockets: mutter makes the folder with the umask's bits, then finds it
  # shut to others and starts no XWayland.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  if [ -O /tmp/.X11-unix ]; then chmod 1777 /tmp/.X11-unix; fi

  local monitors=() output
  for output in "${outputs[@]}"; do monitors+=(--virtual-monitor "${output%%+*}"); done
  [ "$scale" = 1 ] || scaled_monitors >"$XDG_CONFIG_HOME/monitors.xml"
  gnome-shell --headless --wayland "${monitors[@]}" &
  wayland_session_wait "GNOME Shell" 300 test -f "$XDG_RUNTIME_DIR/test-bed-settled" || fail
  # The overview, should it have opened after the extension closed it.
  dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
    org.freedesktop.DBus.Properties.Set string:org.gnome.Shell string:OverviewActive \
    variant:boolean:false >/dev/null || fail

  local wayland x11 authority
  wayland=$(sed -n "s/.*Using Wayland display name '\(.*\)'.*/\1/p" "$state/session.log")
  x11=$(sed -n 's/.*Using public X11 display \([^,]*\),.*/\1/p' "$state/session.log")
  authority=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
  if [ -z "$wayland" ] || [ -z "$x11" ] || [ -z "$authority" ]; then
    echo "wayland session: GNOME Shell named no displays" >&2
    fail
  fi
  export WAYLAND_DISPLAY=$wayland DISPLAY=$x11 XAUTHORITY=$authority
  printf '%s\n' "WAYLAND_DISPLAY=$wayland" "DISPLAY=$x11" "XAUTHORITY=$authority" \
    "XDG_CURRENT_DESKTOP=$XDG_CURRENT_DESKTOP" \
    "DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS" >"$state/environment"

  # The GNOME backend takes the screenshot; the GTK one holds the access dialog.
  mkdir -p "$state/portals"
  cp /usr/share/xdg-desktop-portal/portals/{gnome,gtk}.portal "$state/portals/"
  /usr/libexec/xdg-desktop-portal-gnome &
  wayland_session_wait "xdg-desktop-portal-gnome" 100 \
    bus_name_owned org.freedesktop.impl.portal.desktop.gnome || fail
}

# The outputs at their places with the session's scale, as mutter stores a layout the user
# chose. Its virtual monitors are Meta-0, Meta-1, ... in the order given, at 60 Hz; it offers
# a scale only where the output stays at least about 800 pixels wide at it.
scaled_monitors() {
  local index=0 output size place primary=yes
  echo '<monitors version="2"><configuration>'
  for output in "${outputs[@]}"; do
    size=${output%%+*} place=${output#*+}
    cat <<EOF
<logicalmonitor><x>${place%+*}</x><y>${place#*+}</y><scale>$scale</scale><primary>$primary</primary>
<monitor><monitorspec><connector>Meta-$index</connector><vendor>MetaVendor</vendor><product>MetaVirtualMonitor</product><serial>$(printf '0x%02x' "$index")</serial></monitorspec>
<mode><width>${size%x*}</width><height>${size#*x}</height><rate>60.000</rate></mode></monitor></logicalmonitor>
EOF
    index=$((index + 1)) primary=no
  done
  echo '</configuration></monitors>'
}
