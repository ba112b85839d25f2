#!/usr/bin/env bash
# The headless Wayland desktops for tests and benchmarks, each with its screenshot portal
# on a private session bus and run as an unprivileged user (sway refuses to run as root):
#   sway   sway (with XWayland), PipeWire, xdg-desktop-portal and its wlroots backend
#   gnome  GNOME Shell (with XWayland), xdg-desktop-portal and its GNOME backend
#   kde    KWin (KDE Plasma's compositor, with XWayland), xdg-desktop-portal and its KDE
#          backend
#
# Sourced:  start_wayland_session DESKTOP SIZE COLOUR [OPTION...]  starts one with an output
#             of SIZE (WxH) showing the solid COLOUR (#rrggbb) and nothing else, and exports
#             MORROWICK_WAYLAND_SESSION (its folder, read by scripts/in-wayland-session.sh).
#             Options:
#               --output SIZE       one more output, right of the others, tops in line (KDE:
#                                   of the first one's size)
#               --scale N           every output's scale
#               --layout "MODE@SCALE+X+Y ..."  sway only, instead of --output and --scale:
#                                   every output with its own mode (WxH, device pixels),
#                                   scale (1 to 4, fractions too: 1.25, 1.5) and place
#                                   (its top left in the desktop's logical pixels), named
#                                   HEADLESS-1, -2, ... in this order; SIZE is the first
#                                   one's mode. The tests get it as MORROWICK_TEST_LAYOUT.
#               --screenshots no    the portal refuses a screenshot without a dialog (the
#                                   permission store says no; GNOME only: the backends of
#                                   sway and KDE ask no one); by default it allows it
#               --screenshot-program PATH  KDE only: KWin lets the program at PATH (absolute,
#                                   plain characters) take screenshots through its own
#                                   interface, as a package's desktop file would; others
#                                   are refused there (they still have the portal)
#             When a program it needs is missing or the desktop does not come up it says
#             so, showing the session's log, and fails. The session ends by itself when the
#             shell that started it exits; stop_wayland_session ends it sooner.
# The session itself is scripts/wayland-desktop.sh, run as that user.
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
wayland_session_user=morrowick-test
wayland_session_leader=

# The programs DESKTOP needs; none for a desktop there is not.
wayland_session_programs() {
  case "$1" in
    sway) echo sway swaybg grim pipewire Xwayland /usr/libexec/xdg-desktop-portal-wlr ;;
    gnome)
      echo gnome-shell gsettings Xwayland /usr/libexec/xdg-desktop-portal-gnome \
        /usr/libexec/xdg-desktop-portal-gtk
      ;;
    kde)
      echo kwin_wayland kbuildsycoca5 swaybg Xwayland /usr/lib/*/libexec/xdg-desktop-portal-kde
      ;;
  esac
}

wayland_session_missing_programs() {
  local program
  # shellcheck disable=SC2046  # a list of names
  for program in dbus-daemon dbus-send /usr/libexec/xdg-desktop-portal \
    $(wayland_session_programs "$1"); do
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

# Checks a layout's outputs (MODE@SCALE+X+Y, in logical pixels) and sets what the other
# desktops are given, as a screenshot of the whole desktop lays it out: the outputs' logical
# places at the highest scale (outputs, WxH+X+Y), the box around them (width, height) and
# that scale (scale). Logical sizes are cut to whole pixels, as wlroots cuts them.
wayland_session_lay_out() {
  local entry
  for entry in "$@"; do
    [[ $entry =~ ^[1-9][0-9]*x[1-9][0-9]*@[1-4](\.[0-9]+)?\+[0-9]+\+[0-9]+$ ]] || {
      echo "start_wayland_session: no output $entry (WxH@SCALE+X+Y, a scale of 1 to 4)" >&2
      return 2
    }
  done
  local laid_out
  laid_out=$(printf '%s\n' "$@" | tr 'x@+' '   ' | awk '
    { w[NR] = int($1 / $3); h[NR] = int($2 / $3); x[NR] = $4; y[NR] = $5
      if ($3 > top) top = $3
      if (NR == 1 || $4 < left) left = $4
      if (NR == 1 || $5 < upper) upper = $5
      if ($4 + w[NR] > right) right = $4 + w[NR]
      if ($5 + h[NR] > lower) lower = $5 + h[NR] }
    function at(v) { return int(v * top + 0.5) }
    END { print top, at(right - left) "x" at(lower - upper)
      for (i = 1; i <= NR; i++)
        print at(w[i]) "x" at(h[i]) "+" at(x[i] - left) "+" at(y[i] - upper) }')
  local lines
  mapfile -t lines <<<"$laid_out"
  read -r scale box <<<"${lines[0]}"
  width=${box%x*} height=${box#*x}
  outputs=("${lines[@]:1}")
}

start_wayland_session() {
  local desktop=$1 size=$2 colour=$3 missing state uid gid
  shift 3
  local scale=1 screenshots=yes outputs=("$size+0+0") width=${size%x*} height=${size#*x}
  local screenshot_programs=() layout=()
  while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "start_wayland_session: $1 wants a value" >&2; return 2; }
    case "$1" in
      --output)
        outputs+=("$2+$width+0")
        width=$((width + ${2%x*}))
        height=$((height > ${2#*x} ? height : ${2#*x}))
        ;;
      --scale) scale=$2 ;;
      --layout) read -r -a layout <<<"$2" ;;
      --screenshots) screenshots=$2 ;;
      --screenshot-program) screenshot_programs+=("$2") ;;
      *) echo "start_wayland_session: no option $1" >&2; return 2 ;;
    esac
    shift 2
  done
  if [ ${#layout[@]} -gt 0 ]; then
    [ "$desktop" = sway ] ||
      { echo "start_wayland_session: only sway takes a layout of scales" >&2; return 2; }
    if [ ${#outputs[@]} != 1 ] || [ "$scale" != 1 ]; then
      echo "start_wayland_session: --layout stands instead of --output and --scale" >&2
      return 2
    fi
    [ "${layout[0]%%@*}" = "$size" ] ||
      { echo "start_wayland_session: SIZE $size is not the layout's first mode" >&2; return 2; }
    wayland_session_lay_out "${layout[@]}" || return 2
  fi
  local output
  for output in "${outputs[@]}"; do
    [[ $output =~ ^[1-9][0-9]*x[1-9][0-9]*\+ ]] ||
      { echo "start_wayland_session: no size ${output%%+*}" >&2; return 2; }
  done
  [[ $scale =~ ^[1-4](\.[0-9]+)?$ && ( $scale =~ ^[1-4]$ || ${#layout[@]} -gt 0 ) && $screenshots =~ ^(yes|no)$ ]] ||
    { echo "start_wayland_session: scale 1 to 4, screenshots yes or no" >&2; return 2; }
  if [ "$desktop" = kde ] && { grep -qv "^$size+" < <(printf '%s\n' "${outputs[@]}") ||
    [ $((${size%x*} % scale + ${size#*x} % scale)) != 0 ]; }; then
    echo "start_wayland_session: KWin's virtual outputs all have the first one's size," \
      "in whole logical pixels" >&2
    return 2
  fi
  if [ "$desktop" != gnome ] && [ "$screenshots" = no ]; then
    echo "start_wayland_session: $desktop's portal backend takes every screenshot asked for" >&2
    return 2
  fi
  local program
  for program in "${screenshot_programs[@]}"; do
    [ "$desktop" = kde ] ||
      { echo "start_wayland_session: only KWin lists the programs it lets take screenshots" >&2; return 2; }
    [[ $program =~ ^/[A-Za-z0-9._/+-]+$ && -x $program ]] ||
      { echo "start_wayland_session: no program at $program (a full path, plain characters)" >&2; return 2; }
  done
  if [ -z "$(wayland_session_programs "$desktop")" ]; then
    echo "start_wayland_session: no desktop $desktop (sway, gnome, kde)" >&2
    return 2
  fi
  missing=$(wayland_session_missing_programs "$desktop")
  if [ -n "$missing" ]; then
    echo "Not up: the Wayland desktop $desktop (not installed: $missing)" >&2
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
  # The whole picture: the outputs side by side, or as laid out.
  printf '%s %s\n' "${width}x$height" "$colour" >"$state/desktop"
  printf '%s\n' "${outputs[@]}" >"$state/outputs"
  printf '%s\n' "$scale" >"$state/scale"
  [ ${#layout[@]} = 0 ] || printf '%s\n' "${layout[@]}" >"$state/layout"
  printf '%s\n' "$screenshots" >"$state/screenshots"
  : >"$state/screenshot-programs"
  for program in "${screenshot_programs[@]}"; do
    realpath "$program" >>"$state/screenshot-programs"
  done
  chown -R "$uid:$gid" "$state"
  # setsid: the session is one process group, stopped as a whole; it gets a TERM when
  # this shell goes.
  local as_user=(setpriv --pdeathsig TERM)
  [ "$(id -u)" -ne 0 ] || as_user+=(--reuid="$uid" --regid="$gid" --clear-groups)
  setsid "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    bash "$(dirname "${BASH_SOURCE[0]}")/wayland-desktop.sh" "$state" "$desktop" \
    >"$state/session.log" 2>&1 &
  wayland_session_leader=$!
  MORROWICK_WAYLAND_SESSION=$state
  export MORROWICK_WAYLAND_SESSION
  wait_until 300 wayland_session_settled "$state" || true
  if [ ! -f "$state/ready" ]; then
    service_not_up "the Wayland desktop $desktop (with its screenshot portal)" \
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
