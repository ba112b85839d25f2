# shellcheck shell=bash disable=SC2154  # state, colour, outputs, scale: set by the caller
# KWin (KDE Plasma's compositor), headless with XWayland, and the portal's KDE backend, for
# scripts/wayland-desktop.sh (which sets state, colour, outputs and scale). KWin alone draws
# no background: swaybg draws the colour under every window, as for sway.

prepare_desktop() {
  export XDG_CURRENT_DESKTOP=KDE
  # The portal saves each screenshot in the user's Pictures folder, and fails without one;
  # a Plasma login has it.
  mkdir -p "$HOME/Pictures"
  clear_cursor_theme
}

start_desktop() {
  # KWin lets only the programs its desktop files name take screenshots (the portal's
  # backend among them): it looks them up in the service cache, built here for this home.
  list_screenshot_programs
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
  # OpenGL compositing (Mesa's software renderer): KWin has no screenshots without it. Its
  # cursors from the clear theme alone. It takes the outputs' size in logical pixels.
  KWIN_COMPOSE=O2 LIBGL_ALWAYS_SOFTWARE=1 XCURSOR_PATH="$HOME/.icons" XCURSOR_THEME=default \
    XCURSOR_SIZE=24 "$state/kwin_wayland" --virtual --width $((${size%x*} / scale)) \
    --height $((${size#*x} / scale)) --output-count "${#outputs[@]}" --scale "$scale" \
    --socket wayland-kde --no-lockscreen --no-kactivities --no-global-shortcuts \
    --xwayland "$started" &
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

# A desktop file for each program the session lets take screenshots through KWin's own
# interface, as a package installs one: KWin matches the caller's executable against the
# full path in Exec.
list_screenshot_programs() {
  local folder=$XDG_DATA_HOME/applications program number=0
  mkdir -p "$folder"
  while IFS= read -r program; do
    number=$((number + 1))
    printf '%s\n' '[Desktop Entry]' Type=Application "Name=Screenshot program $number" \
      "Exec=$program" NoDisplay=true X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2 \
      >"$folder/screenshot-program-$number.desktop"
  done <"$state/screenshot-programs"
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

# The pointer stays in the middle of the first output (no input moves it), and KDE's portal
# draws it into its screenshots: the home's default cursor theme, which KWin and the
# programs under the pointer take their cursors from, has one clear pixel for each cursor
# (an Xcursor file of one 1x1 image, nominal size 24) under every name they ask for. It
# inherits nothing, so that no cursor of the system's default theme shows instead.
clear_cursor_theme() {
  local folder=$HOME/.icons/default name
  mkdir -p "$folder/cursors"
  printf '%b' 'Xcur\x10\0\0\0\0\0\1\0\1\0\0\0' '\2\0\xfd\xff\x18\0\0\0\x1c\0\0\0' \
    '\x24\0\0\0\2\0\xfd\xff\x18\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0' \
    '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$folder/cursors/left_ptr"
  # Qt's names for its cursor shapes (X11 and Wayland), KWin's for window edges, and the
  # CSS ones.
  for name in default top_left_arrow left_arrow arrow up_arrow cross crosshair \
    diamond_cross tcross wait watch ibeam text xterm vertical-text size_ver ns-resize \
    v_double_arrow size_hor ew-resize h_double_arrow size_bdiag nesw-resize size_fdiag \
    nwse-resize size_all all-scroll fleur split_v row-resize sb_v_double_arrow split_h \
    col-resize sb_h_double_arrow pointing_hand pointer hand1 hand2 forbidden not-allowed \
    crossed_circle circle no-drop dnd-none whats_this help question_arrow left_ptr_watch \
    half-busy progress openhand grab closedhand grabbing dnd-copy copy dnd-move move \
    dnd-link link alias context-menu cell zoom-in zoom-out X_cursor pirate n-resize \
    ne-resize e-resize se-resize s-resize sw-resize w-resize nw-resize top_side \
    top_right_corner right_side bottom_right_corner bottom_side bottom_left_corner \
    left_side top_left_corner; do
    ln -sf left_ptr "$folder/cursors/$name"
  done
  printf '%s\n' '[Icon Theme]' 'Name=default' 'Inherits=test-bed-nothing' >"$folder/index.theme"
}
