# shellcheck shell=bash disable=SC2154  # state, colour, outputs, scale: set by the caller
# sway (with XWayland), PipeWire and the portal's wlroots backend, for
# scripts/wayland-desktop.sh (which sets state, colour, outputs and scale).

prepare_desktop() {
  export XDG_CURRENT_DESKTOP=sway
}

start_desktop() {
  pipewire &
  wayland_session_wait "PipeWire" 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail

  mkdir -p "$XDG_CONFIG_HOME/sway"
  local index=0 output scaled=
  [ "$scale" = 1 ] || scaled=" scale $scale"
  local place x y
  if [ -s "$state/layout" ]; then
    # MODE@SCALE+X+Y, placed in logical pixels already.
    while IFS=@ read -r mode place; do
      index=$((index + 1))
      IFS=+ read -r scaled x y <<<"$place"
      echo "output HEADLESS-$index mode --custom $mode position $x $y scale $scaled bg $colour solid_color"
    done <"$state/layout"
  else
    for output in "${outputs[@]}"; do
      index=$((index + 1))
      # WxH+X+Y in device pixels; sway places outputs in logical ones.
      place=${output#*+}
      x=$((${place%+*} / scale)) y=$((${place#*+} / scale))
      echo "output HEADLESS-$index mode --custom ${output%%+*} position $x $y$scaled bg $colour solid_color"
    done
  fi >"$XDG_CONFIG_HOME/sway/config"
  cat >>"$XDG_CONFIG_HOME/sway/config" <<EOF
xwayland enable
# Windows stand free, as on the common stacking desktops, not tiled (maximized).
for_window [title=".*"] floating enable
exec printf '%s\n' "\$WAYLAND_DISPLAY" "\$DISPLAY" "\$SWAYSOCK" > "$state/display.tmp" && mv "$state/display.tmp" "$state/display"
EOF
  WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=${#outputs[@]} WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$XDG_CONFIG_HOME/sway/config" &
  wayland_session_wait "sway" 200 test -s "$state/display" || fail
  if grep -q "Error(s) loading config" "$state/session.log"; then fail; fi
  local display
  mapfile -t display <"$state/display"
  export WAYLAND_DISPLAY=${display[0]} SWAYSOCK=${display[2]}
  printf '%s\n' "WAYLAND_DISPLAY=${display[0]}" "DISPLAY=${display[1]}" \
    "SWAYSOCK=${display[2]}" "XDG_CURRENT_DESKTOP=$XDG_CURRENT_DESKTOP" >"$state/environment"

  # xdg-desktop-portal 1.16 offers the screenshot portal only when some backend
  # declares the access dialog; the wlroots backend does not, so a stub declares it.
  mkdir -p "$state/portals"
  cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$state/portals/"
  printf '%s\n' '[portal]' 'DBusName=org.freedesktop.impl.portal.desktop.morrowicktest' \
    'Interfaces=org.freedesktop.impl.portal.Access;' 'UseIn=sway;' \
    >"$state/portals/access-stub.portal"
  /usr/libexec/xdg-desktop-portal-wlr &
  wayland_session_wait "xdg-desktop-portal-wlr" 100 \
    bus_name_owned org.freedesktop.impl.portal.desktop.wlr || fail
}
