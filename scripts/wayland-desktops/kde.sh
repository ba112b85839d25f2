# shellcheck shell=bash disable=SC2154  # state, colour, outputs, scale: set by the caller
# KWin (KDE Plasma's compositor), headless with XWayland, and the portal's KDE backend, for
# scripts/wayland-desktop.sh (which sets state, colour, outputs and scale). KWin alone draws
# no background: swaybg draws the colour under every window, as for sway.

prepare_desktop() {
  export XDG_CURRENT_DESKTOP=KDE
  # The portal saves each screenshot in the user's Pictures folder, and fails without one;
  # a Plasma login has it.
  mkdir -p "$HOME/Pictures"
  clear_cursor_theme "$HOME/.icons/test-bed-clear"
}

start_desktop() {
  # KWin's virtual outputs all have the first one's size.
  local output
  for output in "${outputs[@]}"; do
    if [ "${output%%+*}" != "${outputs[0]%%+*}" ]; then
      echo "wayland session: KWin's outputs all have one size" >&2
      fail
    fi
  done
  # KWin lets only the programs its desktop files name take screenshots (the portal's
  # backend among them): it looks them up in the service cache, built here for this home.
  kbuildsycoca5 --noincremental >/dev/null 2>&1 || fail

  # The packaged KWin carries a file capability (raising its limits) that a container may
  # refuse to start; a copy has none.
  cp "$(command -v kwin_wayland)" "$state/kwin_wayland" || fail
  # XWayland's sockets, as for GNOME: a folder open to all.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  if [ -O /tmp/.X11-unix ]; then chmod 1777 /tmp/.X11-unix; fi

  # KWin starts the program it is given once XWayland is up, with the displays in its
  # environment: that writes them down.
  local size=${outputs[0]%%+*} started
  started=$(kwin_command_line "$PWD/wayland-desktops/kde-started.sh" "$state/display")
  # OpenGL compositing (Mesa's software renderer): KWin has no screenshots without it. The
  # clear cursor theme: the portal's screenshots show the pointer, which stays in the
  # middle of the first output (no input moves it).
  KWIN_COMPOSE=O2 LIBGL_ALWAYS_SOFTWARE=1 XCURSOR_PATH="$HOME/.icons" \
    XCURSOR_THEME=test-bed-clear XCURSOR_SIZE=24 "$state/kwin_wayland" --virtual \
    --width "${size%x*}" --height "${size#*x}" --output-count "${#outputs[@]}" \
    --scale "$scale" --socket wayland-kde --no-lockscreen --no-kactivities \
    --no-global-shortcuts --xwayland "$started" &
  wayland_session_wait "KWin" 300 test -s "$state/display" || fail
  local display
  mapfile -t display <"$state/display"
  export WAYLAND_DISPLAY=${display[0]} DISPLAY=${display[1]}
  # KWin's XWayland asks for no authority.
  printf '%s\n' "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "DISPLAY=$DISPLAY" \
    "XDG_CURRENT_DESKTOP=$XDG_CURRENT_DESKTOP" >"$state/environment"

  # Under everything, on every output (the layer shell's background layer).
  swaybg -c "$colour" -m solid_color &

  mkdir -p "$state/portals"
  cp /usr/share/xdg-desktop-portal/portals/kde.portal "$state/portals/"
  QT_QPA_PLATFORM=wayland "$(kde_portal_backend)" &
  wayland_session_wait "xdg-desktop-portal-kde" 100 \
    bus_name_owned org.freedesktop.impl.portal.desktop.kde || fail
}

kde_portal_backend() {
  local backend
  for backend in /usr/lib/*/libexec/xdg-desktop-portal-kde; do echo "$backend"; done
}

# The arguments as one command line, as KWin splits those of the programs it starts (as a
# shell does).
kwin_command_line() {
  local argument quoted=()
  for argument in "$@"; do quoted+=("'${argument//\'/\'\\\'\'}'"); done
  echo "${quoted[*]}"
}

# A cursor theme in FOLDER whose every cursor is one clear pixel: an Xcursor file of one
# 1x1 image (nominal size 24), under the names KWin looks up.
clear_cursor_theme() {
  mkdir -p "$1/cursors"
  printf '%b' 'Xcur\x10\0\0\0\0\0\1\0\1\0\0\0' '\2\0\xfd\xff\x18\0\0\0\x1c\0\0\0' \
    '\x24\0\0\0\2\0\xfd\xff\x18\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0' \
    '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$1/cursors/default"
  local name
  for name in left_ptr arrow top_left_arrow pointer hand2 text xterm wait watch progress \
    size_all move grabbing crosshair; do
    ln -sf default "$1/cursors/$name"
  done
  printf '%s\n' '[Icon Theme]' 'Name=test-bed-clear' >"$1/index.theme"
}
