#!/usr/bin/env bash
# Random input from a seed ("monkey"): starts the program on $DISPLAY with settings of its
# own and sends it COUNT random events through real X input (XTest, xdotool): toolbar and
# menu clicks, menu keys, double clicks, drags on the frozen screen and on an armed crop,
# Escape, window moves, resizes and maximizing, file dialogs and message boxes answered or
# cancelled, and the process stopped while input queues up. After every step it checks that
# the program lives, that no sanitizer spoke and that the window is on the screen; every few
# steps, and at the end, it copies the picture and compares it with what the commands so far
# should have made; after every close, the stored placement with the frame shown last.
#   scripts/monkey.sh SEED COUNT
# The same seed under the same window manager sends the same events.
# MORROWICK_PROGRAM names the program (default: the sanitizer build's); MONKEY_VERBOSE=1
# prints every event; MONKEY_SCREENSHOT=FILE.png keeps the screen of a failure;
# MONKEY_LEAVE_OUT lists what to leave out while a fault it finds is being fixed:
# empty-selection (selections of nothing), double-capture (double clicks on Capture Full
# Screen), stored-placement (its checks) and clipboard-servers (the check that the
# processes serving the clipboard end).
set -eEuo pipefail
trap 'echo "monkey: internal error at line $LINENO: $BASH_COMMAND" >&2' ERR
scripts=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/services.sh
source "$scripts/services.sh"

if [ $# -ne 2 ] || ! [[ $1 =~ ^[0-9]+$ && $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SEED COUNT" >&2
  exit 2
fi
seed=$1 count=$2
program=${MORROWICK_PROGRAM:-$scripts/../build-asan/app/Morrowick}
[ -x "$program" ] || { echo "monkey: no program at $program (build it first)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "monkey: no DISPLAY" >&2; exit 2; }
echo "monkey: seed $seed, $count events, program $program, display $DISPLAY"

# Leaks in third-party libraries that the test command also suppresses.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$scripts/../tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE

work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"
store=$XDG_CONFIG_HOME/kelderwyn-software/registry.reg

pid='' watcher_pid='' main='' step=0
recent=()
cleanup() {
  [ -z "$watcher_pid" ] || kill "$watcher_pid" 2>/dev/null || true
  if [ -n "$pid" ]; then
    kill -CONT "$pid" 2>/dev/null || true
    kill -KILL "$pid" 2>/dev/null || true
  fi
  local server
  for server in $(clipboard_servers); do kill "$server" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The processes that a closing program left serving its clipboard (they run detached).
clipboard_servers() {
  local process
  for process in /proc/[0-9]*; do
    [[ $'\n'$({ tr '\0' '\n' <"$process/cmdline"; } 2>/dev/null)$'\n' == *$'\n--serve-clipboard\n'* ]] || continue
    [[ $'\n'$({ tr '\0' '\n' <"$process/environ"; } 2>/dev/null)$'\n' == *$'\n'"HOME=$HOME"$'\n'* ]] || continue
    echo "${process#/proc/}"
  done
}

# --- reporting ---------------------------------------------------------------------------

note() {
  recent+=("$step: $*")
  [ ${#recent[@]} -le 20 ] || recent=("${recent[@]:1}")
  [ -z "${MONKEY_VERBOSE:-}" ] || echo "  $(date +%T.%N | cut -c1-12) $step: $*"
}

fail() {
  {
    echo "monkey: FAILED at step $step of $count: $*"
    echo "monkey: the last events:"
    printf '  %s\n' "${recent[@]}"
    if grep -qE "$sanitizer_pattern" "$work/stderr" 2>/dev/null; then
      echo "monkey: the program's standard error:"
      grep -A 40 -m 1 -E "$sanitizer_pattern" "$work/stderr" | sed 's/^/  | /'
    fi
    echo "monkey: reproduce with scripts/monkey.sh $seed $count ($conditions)"
  } >&2
  [ -z "${MONKEY_SCREENSHOT:-}" ] || import -window root "$MONKEY_SCREENSHOT" 2>/dev/null || true
  exit 1
}

leaves_out() { [[ " ${MONKEY_LEAVE_OUT:-} " == *" $1 "* ]]; }

# --- randomness: the generator is seeded anew for every step from the seed and the step's
# number, so what one step drew (which may follow what it found on the screen) does not
# shift the steps after it: a seed replays the same events.

seed_step() { RANDOM=$(((seed * 7919 + $1 * 104729) % 2147483647)); }
# pick N -> r in 0..N-1 (two draws, so N may exceed 32768)
pick() { r=$(((RANDOM * 32768 + RANDOM) % $1)); }
# between LOW HIGH -> r in LOW..HIGH
between() {
  pick $(($2 - $1 + 1))
  r=$((r + $1))
}

# --- the X side ---------------------------------------------------------------------------

root=$(xwininfo -root | awk '/Window id:/ {print $4}')
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')
managed=0 conditions='no window manager'
if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) =~ window\ id\ #\ (0x[0-9a-f]+) ]]; then
  managed=1
  conditions="under $(xprop -id "${BASH_REMATCH[1]}" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p')"
fi
[ -z "${MONKEY_LEAVE_OUT:-}" ] || conditions+=", MONKEY_LEAVE_OUT=\"$MONKEY_LEAVE_OUT\""

# geometry WINDOW -> gx gy gw gh, gviewable (1 or 0); fails when the window is gone
geometry() {
  local out
  out=$(xwininfo -id "$1" 2>/dev/null) || return 1
  [[ $out =~ Absolute\ upper-left\ X:\ +(-?[0-9]+).*Absolute\ upper-left\ Y:\ +(-?[0-9]+).*Width:\ ([0-9]+).*Height:\ ([0-9]+).*Border\ width:\ ([0-9]+).*Map\ State:\ ([A-Za-z]+) ]] ||
    return 1
  # The window's border (fluxbox draws one around its frame) is part of what shows;
  # xwininfo's upper-left corner is already outside it, its size inside.
  local border=${BASH_REMATCH[5]}
  gx=${BASH_REMATCH[1]} gy=${BASH_REMATCH[2]}
  gw=$((BASH_REMATCH[3] + 2 * border)) gh=$((BASH_REMATCH[4] + 2 * border))
  [ "${BASH_REMATCH[6]}" = IsViewable ] && gviewable=1 || gviewable=0
}

# pause SECONDS, without starting a process for it.
exec {pause_fd}<> <(:)
pause() { read -r -t "$1" -u "$pause_fd" || true; }

# The window manager's frame around a client; without a manager, the client itself.
frame_of() {
  local window=$1 parent
  while parent=$(xwininfo -tree -id "$window" 2>/dev/null | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    window=$parent
  done
  echo "$window"
}

viewable() { geometry "$1" && [ "$gviewable" = 1 ]; }

# The program's windows that are mapped: "ID NAME" a line.
shown_windows() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    echo "$window $(xdotool getwindowname "$window" 2>/dev/null)"
  done
}

# window_named REGEX -> shown window whose name matches, in `found`
window_named() {
  found=$(shown_windows | awk -v pattern="$1" '{id=$1; $1=""; sub(/^ /, ""); if ($0 ~ pattern) {print id; exit}}')
  [ -n "$found" ]
}

# The frozen screen: a shown window of the program that covers the whole screen.
overlay_shown() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$window" != "$main" ] || continue
    geometry "$window" || continue
    if [ "$gw" -ge "$screen_width" ] && [ "$gh" -ge "$screen_height" ]; then
      found=$window
      return 0
    fi
  done
  return 1
}

# A menu's popup: with the pointer on the menu bar, where no tool tip shows, the only
# window of the program beside the main one.
popup_shown() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    if [ "$window" != "$main" ]; then
      found=$window
      return 0
    fi
  done
  return 1
}
main_alone() { ! popup_shown; }

# await SECONDS WHAT CMD... -> runs CMD until it succeeds; fails the run naming WHAT.
await() {
  local seconds=$1 polls=$(($1 * 40)) what=$2
  shift 2
  until "$@" 2>/dev/null; do
    polls=$((polls - 1))
    if [ $polls -le 0 ]; then
      check_alive
      fail "$what did not happen within $seconds s (shown: $(shown_windows | tr '\n' ';'))"
    fi
    pause 0.025
  done
}

# The main window's unmaps so far: a capture hides it (a window manager may map it again
# without a MapNotify of the client's own).
unmap_count() { grep -c '^UnmapNotify' "$work/structure" 2>/dev/null || true; }

# Keys go to the window that has the focus, as for a user who clicked it.
focus() {
  local window=$1
  [ "$(xdotool getwindowfocus 2>/dev/null)" != "$window" ] || return 0
  if [ "$managed" = 1 ]; then
    xdotool windowactivate "$window" 2>/dev/null || true
  else
    xdotool windowfocus "$window" 2>/dev/null || true
  fi
  await 10 "the focus on window $window" focused "$window"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# --- the program --------------------------------------------------------------------------

sanitizer_pattern='ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer|AddressSanitizer:'
starts=0

start_program() {
  starts=$((starts + 1))
  "$program" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  await 60 "the main window of start $starts" main_window_shown
  main=$found
  # Map, unmap and configure events of the main window, in order, to wait on.
  : >"$work/structure"
  stdbuf -oL xev -id "$main" -event structure >"$work/structure" 2>/dev/null &
  watcher_pid=$!
  settle
  frame=$(frame_of "$main")
  note "started (pid $pid, window $main)"
  leaves_out stored-placement || check_start_placement
}
main_window_shown() { window_named '^Glenvarro \('; }

check_alive() {
  if grep -qE "$sanitizer_pattern" "$work/stderr" 2>/dev/null; then
    fail "a sanitizer reported a fault"
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    pid=''
    echo "monkey: the end of the program's standard error:" >&2
    tail -n 15 "$work/stderr" | sed 's/^/  | /' >&2
    fail "the program ended by itself (status $status)"
  fi
}

# Waits until the main window is up alone (or beside the frozen screen), mapped and still.
# settle [POLLS]: waits until the main window is mapped and neither the program's windows
# nor the main window's place changed over that many polls a twentieth of a second apart
# (default 2).
settle() {
  local last='' now quiet=0 polls=600 still=${1:-2}
  while [ $polls -gt 0 ]; do
    kill -0 "$pid" 2>/dev/null || check_alive
    now=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tr "\n" " " || true)
    if viewable "$main"; then
      now+=" $gx $gy $gw $gh"
      if [ "$now" = "$last" ]; then
        quiet=$((quiet + 1))
        [ $quiet -lt "$still" ] || return 0
      else
        quiet=0
      fi
    fi
    last=$now
    pause 0.05
    polls=$((polls - 1))
  done
  fail "the main window did not come to rest within 30 s (shown: $(shown_windows | tr '\n' ';'))"
}

maximized() { [[ $(xprop -id "$main" _NET_WM_STATE 2>/dev/null) == *_NET_WM_STATE_MAXIMIZED* ]]; }

# The invariants of every step.
check_step() {
  check_alive
  viewable "$main" || return 0
  frame=$(frame_of "$main")
  geometry "$frame" || return 0
  if [ $((gx + gw)) -le 0 ] || [ $((gy + gh)) -le 0 ] || [ "$gx" -ge "$screen_width" ] ||
    [ "$gy" -ge "$screen_height" ]; then
    fail "the window's frame ${gw}x$gh+$gx+$gy is off the ${screen_width}x$screen_height screen"
  fi
  shown_frame="$gx $gy $gw $gh"
  maximized && shown_maximized=1 || shown_maximized=0
}

stored_value() {
  local hex
  [ -f "$store" ] || { echo none; return; }
  hex=$(sed -n "s/^\"$1\"=dword:\([0-9a-f]*\).*/\1/p" "$store" 2>/dev/null | tr -d '\r' | head -n 1)
  [ -n "$hex" ] || { echo none; return; }
  local value=$((16#$hex))
  [ $value -lt 2147483648 ] || value=$((value - 4294967296))
  echo "$value"
}

stored_frame() {
  local name twips out=''
  for name in MainLeft MainTop MainWidth MainHeight; do
    twips=$(stored_value "$name")
    if [ "$twips" = none ]; then
      echo none
      return
    fi
    # 15 twips a pixel on the test displays' 96 DPI.
    out+="$((twips / 15)) "
  done
  echo "${out% }"
}

# After a close in the normal state, the store holds the frame that was shown last.
check_stored_placement() {
  if [ "$shown_maximized" = 1 ]; then
    note "closed maximized: the placement is not stored"
    return
  fi
  local stored
  stored=$(stored_frame)
  [ "$stored" = "$shown_frame" ] ||
    fail "stored placement (left top width height) $stored, but the frame shown last was $shown_frame"
}

# A new start shows the stored frame where it fits on the screen.
check_start_placement() {
  check_step
  local stored
  stored=$(stored_frame)
  [ "$stored" != none ] || return 0
  local left top width height
  read -r left top width height <<<"$stored"
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le "$screen_width" ] &&
    [ $((top + height)) -le "$screen_height" ] || return 0
  [ "$shown_frame" = "$stored" ] ||
    fail "started with the frame $shown_frame, but the stored placement is $stored"
}

# Ends the program with the status the test expects: 0 and nothing from the sanitizers.
await_exit() {
  local tenths=600 status=0
  while kill -0 "$pid" 2>/dev/null; do
    tenths=$((tenths - 1))
    [ $tenths -gt 0 ] || fail "the program did not end within 60 s of its close"
    sleep 0.1
  done
  wait "$pid" || status=$?
  pid=''
  kill "$watcher_pid" 2>/dev/null || true
  wait "$watcher_pid" 2>/dev/null || true
  watcher_pid=''
  if grep -qE "$sanitizer_pattern" "$work/stderr"; then fail "a sanitizer reported a fault"; fi
  [ "$status" = 0 ] || fail "the program ended with status $status after its close"
  leaves_out stored-placement || check_stored_placement
}

# --- where things are, in the client window's pixels ---------------------------------------

declare -A toolbar=([Exit]=14 [Open]=38 [SaveIt]=62 [Capture1]=94 [Capture2]=118 [Print]=150
  [Copy]=174 [Crop]=198 [Hide]=228 [Show]=252 [About]=282)
toolbar_y=34
# Menu titles, then each command's entry: title, the entry's middle in the popup, mnemonic.
declare -A menu_title=([File]=20 [Edit]=56 [Capture]=106 [Window]=168 [About]=224)
declare -A menu_key=([File]=f [Edit]=e [Capture]=c [Window]=w [About]=a)
declare -A entry=([Open]="File 11 o" [SaveIt]="File 33 a" [Exit]="File 81 x" [Crop]="Edit 11 a"
  [Copy]="Edit 33 c" [Capture1]="Capture 11 r" [Capture2]="Capture 33 s" [About]="About 11 Return")
menu_y=8
# The picture's top-left pixel in the view, and what the view leaves free of it at the
# right and bottom however the scroll bars and the frame lie.
view_x=2 view_y=51 view_right_margin=50 view_bottom_margin=160

client_origin() {
  geometry "$main" || fail "the main window is gone"
  cx=$gx cy=$gy cw=$gw ch=$gh
}

# --- the model: what the picture should be --------------------------------------------------

# state: none (no picture), known (pixels in $model), sized (only its size is known)
state=none model=$work/model.png model_w=0 model_h=0 armed=0
# The picture before a command that may be cancelled (a selection of nothing, Escape).
previous_state='' previous_w=0 previous_h=0
checks_due=0

set_known() {
  cp "$1" "$model"
  read -r model_w model_h < <(identify -format '%w %h\n' "$model" | head -n 1)
  state=known
}

pixels_of() { convert "$1" -alpha off -depth 8 rgb:- | sha1sum | cut -d' ' -f1; }

# Small files of every kind Open reads (one larger than the view, a PNG among them), their
# pixels decoded once as the model's reference.
make_files() {
  local file
  convert -size 300x200 -seed 11 plasma:fractal "$work/files/plasma.bmp"
  convert -size 700x500 -seed 12 plasma:fractal "$work/files/large.bmp"
  convert -size 160x120 -seed 13 plasma:fractal -colors 64 "$work/files/palette.gif"
  convert -size 400x300 -seed 14 plasma:fractal -quality 90 "$work/files/photo.jpg"
  convert -size 200x150 -seed 15 plasma:fractal -depth 8 -strip "PNG24:$work/files/other.png"
  for file in "$work"/files/*; do
    convert "$file" -alpha off "$file.reference.png"
  done
  files=("$work"/files/plasma.bmp "$work"/files/large.bmp "$work"/files/palette.gif
    "$work"/files/photo.jpg "$work"/files/other.png)
}

# Copies the picture and compares it with the model, as a user would paste it.
check_picture() {
  note "check: copy the picture and compare"
  run_command Copy toolbar
}

compare_with_model() {
  local shown=$1 width height
  read -r width height < <(identify -format '%w %h\n' "$shown" | head -n 1)
  if [ -n "$previous_state" ]; then
    # A cancelled selection leaves the picture shown before the command.
    state=$previous_state model_w=$previous_w model_h=$previous_h
    cp "$work/previous.png" "$model" 2>/dev/null || true
    previous_state=''
  fi
  case $state in
    none) fail "the view shows a ${width}x$height picture, but no command made one" ;;
    sized)
      [ "$width $height" = "$model_w $model_h" ] ||
        fail "the picture is ${width}x$height, but the last command made ${model_w}x$model_h"
      set_known "$shown"
      ;;
    known)
      [ "$width $height" = "$model_w $model_h" ] ||
        fail "the picture is ${width}x$height, but the last command made ${model_w}x$model_h"
      [ "$(pixels_of "$shown")" = "$(pixels_of "$model")" ] ||
        fail "the picture's pixels differ from what the last command made (${width}x$height)"
      ;;
  esac
}

remember_previous() {
  previous_state=$state previous_w=$model_w previous_h=$model_h
  [ "$state" != known ] || cp "$model" "$work/previous.png"
}

# --- events ---------------------------------------------------------------------------------

stopped=0
# Input for a stopped program is queued; it goes on once the input is sent.
input_sent() {
  if [ "$stopped" = 1 ]; then
    kill -CONT "$pid"
    stopped=0
    note "continued (SIGCONT)"
  fi
}

click_at() {
  xdotool mousemove "$1" "$2" click "${3:-1}"
}

on_screen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ "$1" -lt "$screen_width" ] && [ "$2" -lt "$screen_height" ]; }

# Sends a command by one of its ways: toolbar, menu (mouse) or menu keys. A button or menu
# title off the screen, or one that a narrow window moved into an overflow menu, is out of
# the pointer's reach: the menu's keys send the command then.
send_command() {
  local command=$1 way=$2 title place key
  client_origin
  case $way in
    toolbar | double)
      if ! on_screen $((cx + toolbar[$command])) $((cy + toolbar_y)) ||
        [ $((toolbar[$command] + 12)) -gt $((cw - 24)) ]; then
        way=keys
      fi
      ;;
    menu)
      read -r title place key <<<"${entry[$command]}"
      if ! on_screen $((cx + menu_title[$title])) $((cy + menu_y)) ||
        [ $((menu_title[$title] + 20)) -gt $((cw - 24)) ]; then
        way=keys
      fi
      ;;
  esac
  if [ "$way" = keys ] && [ -z "${entry[$command]:-}" ]; then
    note "$command is off the screen: not sent"
    return 0
  fi
  case $way in
    toolbar)
      click_at $((cx + toolbar[$command])) $((cy + toolbar_y))
      input_sent
      ;;
    double)
      xdotool mousemove $((cx + toolbar[$command])) $((cy + toolbar_y)) click --repeat 2 --delay 0 1
      input_sent
      ;;
    menu | keys)
      read -r title place key <<<"${entry[$command]}"
      pointer_to_menu_bar
      if [ "$way" = menu ]; then
        click_at $((cx + menu_title[$title])) $((cy + menu_y))
      else
        focus "$main"
        xdotool key "alt+${menu_key[$title]}"
      fi
      input_sent
      await 10 "the $title menu" popup_shown
      local popup=$found
      geometry "$popup"
      if [ "$way" = menu ]; then
        click_at $((gx + 30)) $((gy + place))
      else
        xdotool key "$key"
      fi
      await 10 "the $title menu closing" popup_gone "$popup"
      ;;
  esac
}
popup_gone() { ! viewable "$1"; }

# The pointer rests on the File title (off the screen, where it is out of reach, it stays),
# and a tool tip it left behind is gone.
pointer_to_menu_bar() {
  if on_screen $((cx + menu_title[File])) $((cy + menu_y)); then
    xdotool mousemove $((cx + menu_title[File])) $((cy + menu_y))
  fi
  await 10 "the main window alone" main_alone
}

# answer WINDOW KEY: presses a key in a dialog and waits until it is gone.
answer() {
  focus "$1"
  xdotool key "$2"
  await 20 "the dialog closing after $2" popup_gone "$1"
}

# run_command COMMAND WAY [check]: one command and all that it opens, answered.
run_command() {
  local command=$1 way=$2
  if [[ $command == Capture* ]] && maximized; then
    # A maximized window cannot be moved out of the way: the capture does not run, and
    # the window and its picture stay as they were.
    note "$command by $way, maximized: nothing happens"
    local unmaps
    unmaps=$(unmap_count)
    send_command "$command" "$way"
    settle
    ! overlay_shown || fail "$command showed the frozen screen while the window was maximized"
    [ "$(unmap_count)" = "$unmaps" ] || fail "$command hid the window while it was maximized"
    return
  fi
  note "$command by $way"
  case $command in
    Copy) copy_command "$way" ;;
    Open) open_command "$way" ;;
    SaveIt) save_command "$way" ;;
    Capture2) full_screen_command "$way" ;;
    Capture1) rectangle_command "$way" ;;
    Crop)
      send_command Crop "$way"
      armed=1
      ;;
    Hide | Show) send_command "$command" "$way" ;;
    About) about_command "$way" ;;
    Exit) exit_command "$way" ;;
  esac
}

copy_command() {
  local way=$1 box
  [ "$way" != double ] || way=toolbar
  send_command Copy "$way"
  await 20 "a message box after Copy" window_named '^(Copy Image to Clipboard|Nothing To Copy)$'
  box=$found
  if [ "$(xdotool getwindowname "$box")" = "Nothing To Copy" ]; then
    if [ -n "$previous_state" ]; then
      state=$previous_state
      previous_state=''
    fi
    [ "$state" = none ] || fail "Copy finds no picture, but the last command made ${model_w}x$model_h"
  else
    xclip -selection clipboard -t image/png -o >"$work/clipboard.png" ||
      fail "the clipboard holds no PNG after Copy"
    compare_with_model "$work/clipboard.png"
  fi
  answer "$box" Return
  checks_due=0
}

open_command() {
  local way=$1 dialog file
  send_command Open "$way"
  await 20 "the Open dialog" window_named '^Open$'
  dialog=$found
  pick 6
  if [ $r = 5 ]; then
    note "Open cancelled"
    answer "$dialog" Escape
    return
  fi
  file=${files[$r]}
  note "Open ${file##*/}"
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$file"
  answer "$dialog" Return
  [ -f "$file.reference.png" ] || return 0
  await 20 "the caption naming ${file##*/}" window_named "^Glenvarro \\(${file##*/}\\)\$"
  set_known "$file.reference.png"
  previous_state=''
}

saves=0
save_command() {
  local way=$1 dialog name
  send_command SaveIt "$way"
  await 20 "the Save As dialog or its message" window_named '^(Save As|Nothing To Save)$'
  dialog=$found
  if [ "$(xdotool getwindowname "$dialog")" = "Nothing To Save" ]; then
    [ -n "$previous_state" ] && { state=$previous_state; previous_state=''; }
    [ "$state" = none ] || fail "Save As finds no picture, but the last command made ${model_w}x$model_h"
    answer "$dialog" Return
    return
  fi
  [ "$state" != none ] || [ -n "$previous_state" ] || fail "Save As offers to save, but no command made a picture"
  pick 4
  if [ $r = 3 ]; then
    note "Save As cancelled"
    answer "$dialog" Escape
    return
  fi
  saves=$((saves + 1))
  name=$work/files/saved-$saves.bmp
  note "Save As ${name##*/}"
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$name"
  answer "$dialog" Return
  await 20 "the caption naming ${name##*/}" window_named "^Glenvarro \\(${name##*/}\\)\$"
  compare_with_model "$name"
}

full_screen_command() {
  local way=$1 unmaps
  unmaps=$(unmap_count)
  send_command Capture2 "$way"
  await 30 "the window hidden for Capture Full Screen" hidden_since "$unmaps"
  await 30 "the window back after Capture Full Screen" viewable "$main"
  # A double click may run a second capture from within the first one's event loop.
  if [ "$way" = double ]; then settle 20; else settle; fi
  state=sized model_w=$screen_width model_h=$screen_height previous_state=''
}
hidden_since() { [ "$(unmap_count)" -gt "$1" ]; }

rectangle_command() {
  local way=$1
  [ "$way" != double ] || way=toolbar
  remember_previous
  send_command Capture1 "$way"
  await 30 "the frozen screen of Capture Rectangular Area" overlay_shown
  overlay=$found
  overlay_events
}

about_command() {
  local way=$1 dialog
  [ "$way" != double ] || way=toolbar
  send_command About "$way"
  await 20 "the About dialog" window_named '^About'
  dialog=$found
  pick 3
  case $r in
    0) answer "$dialog" Return ;;
    1) answer "$dialog" Escape ;;
    2)
      # The OK button, at its place in the dialog.
      geometry "$dialog"
      on_screen $((gx + 448)) $((gy + 284)) || { answer "$dialog" Return; return; }
      click_at $((gx + 448)) $((gy + 284))
      await 20 "the About dialog closing after OK" popup_gone "$dialog"
      ;;
  esac
}

exit_command() {
  local way=$1
  [ "$way" != double ] || way=toolbar
  # The frame the store must hold: the last one, once the window is still.
  settle 10
  check_step
  send_command Exit "$way"
  kill "$watcher_pid" 2>/dev/null || true
  await_exit
  note "ended with status 0; stored placement matches"
  state=none armed=0 previous_state=''
  start_program
}

# A drag from (x1, y1) to (x2, y2): press, moves, release at the last move's place.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4
  xdotool mousemove "$x1" "$y1" mousedown 1
  xdotool mousemove $(((x1 + x2) / 2)) $(((y1 + y2) / 2)) mousemove "$x2" "$y2"
  xdotool mouseup 1
}

# On the frozen screen: drags (some of no width or height), clicks, double clicks, Escape;
# the screen goes once a selection is made or cancelled.
overlay_events() {
  local x1 y1 x2 y2
  while true; do
    pick 20
    if [ $r -lt 2 ]; then
      note "Escape on the frozen screen"
      xdotool key Escape
      input_sent
      # A cancel, as a selection of nothing is.
      x1=0 y1=0 x2=0 y2=0
      break
    fi
    between 0 $((screen_width - 1)); x1=$r
    between 0 $((screen_height - 1)); y1=$r
    between 0 $((screen_width - 1)); x2=$r
    between 0 $((screen_height - 1)); y2=$r
    [ "$x2" != "$x1" ] || x2=$((x1 > 0 ? x1 - 1 : 1))
    [ "$y2" != "$y1" ] || y2=$((y1 > 0 ? y1 - 1 : 1))
    pick 5
    if [ $r = 0 ]; then
      kill -STOP "$pid"
      stopped=1
      note "stopped (SIGSTOP)"
    fi
    pick 1000
    if [ $r -lt $((empty_per_mille / 2)) ]; then
      note "click on the frozen screen at $x1,$y1"
      click_at "$x1" "$y1"
      x2=$x1 y2=$y1
    elif [ $r -lt $((empty_per_mille * 3 / 4)) ]; then
      note "double click on the frozen screen at $x1,$y1"
      xdotool mousemove "$x1" "$y1" click --repeat 2 --delay 0 1
      x2=$x1 y2=$y1
    else
      [ $r -ge "$empty_per_mille" ] || { [ $((r % 2)) = 0 ] && x2=$x1 || y2=$y1; }
      note "drag on the frozen screen from $x1,$y1 to $x2,$y2"
      drag "$x1" "$y1" "$x2" "$y2"
      # Clicks queued behind the selection belong to the frozen screen that is gone.
      [ "$stopped" = 0 ] || { xdotool click 1; note "click queued behind it"; }
    fi
    input_sent
    break
  done
  await 30 "the frozen screen gone after the selection" popup_gone "$overlay"
  await 30 "the window back after the selection" viewable "$main"
  settle
  local width=$((x2 > x1 ? x2 - x1 : x1 - x2)) height=$((y2 > y1 ? y2 - y1 : y1 - y2))
  if [ $width = 0 ] || [ $height = 0 ]; then
    # A selection of nothing cancels: the picture before the command comes back.
    checks_due=99
  else
    state=sized model_w=$width model_h=$height previous_state=''
  fi
}

# A drag in the view: with the crop armed it crops, else it does nothing.
view_drag() {
  client_origin
  local limit_w=$((cw - view_x - view_right_margin)) limit_h=$((ch - view_y - view_bottom_margin))
  [ "$state" = none ] || {
    [ $limit_w -le "$model_w" ] || limit_w=$model_w
    [ $limit_h -le "$model_h" ] || limit_h=$model_h
  }
  [ "$state" != none ] || { limit_w=0 limit_h=0; }
  if [ "$limit_w" -lt 3 ] || [ "$limit_h" -lt 3 ]; then
    note "no picture in view to drag on"
    return
  fi
  # Only where the view is on the screen: the pointer stops at its edges.
  local first_x=1 first_y=1 last_x=$((limit_w - 2)) last_y=$((limit_h - 2))
  [ $((cx + view_x + first_x)) -ge 0 ] || first_x=$((-cx - view_x))
  [ $((cy + view_y + first_y)) -ge 0 ] || first_y=$((-cy - view_y))
  [ $((cx + view_x + last_x)) -lt "$screen_width" ] || last_x=$((screen_width - 1 - cx - view_x))
  [ $((cy + view_y + last_y)) -lt "$screen_height" ] || last_y=$((screen_height - 1 - cy - view_y))
  if [ $((last_x - first_x)) -lt 2 ] || [ $((last_y - first_y)) -lt 2 ]; then
    note "the picture is off the screen: nothing to drag on"
    return
  fi
  local a b c d
  between "$first_x" "$last_x"; a=$r
  between "$first_y" "$last_y"; b=$r
  between "$first_x" "$last_x"; c=$r
  between "$first_y" "$last_y"; d=$r
  # A selection of nothing only where it is meant to be one.
  [ "$c" != "$a" ] || c=$((a > first_x ? a - 1 : a + 1))
  [ "$d" != "$b" ] || d=$((b > first_y ? b - 1 : b + 1))
  pick 1000
  if [ $r -lt "$empty_per_mille" ]; then
    case $((r % 3)) in
      0) c=$a ;;
      1) d=$b ;;
    esac
  fi
  local x1=$((cx + view_x + a)) y1=$((cy + view_y + b))
  if [ $r -lt "$empty_per_mille" ] && [ $((r % 3)) = 2 ]; then
    note "click in the view at $a,$b (armed $armed)"
    click_at "$x1" "$y1"
    c=$a d=$b
  else
    note "drag in the view from $a,$b to $c,$d (armed $armed)"
    drag "$x1" "$y1" $((cx + view_x + c)) $((cy + view_y + d))
  fi
  input_sent
  [ "$armed" = 1 ] || return 0
  armed=0
  local left=$((a < c ? a : c)) top=$((b < d ? b : d))
  local width=$((a < c ? c - a : a - c)) height=$((b < d ? d - b : b - d))
  if [ $width = 0 ] || [ $height = 0 ]; then
    # A crop of nothing cancels and keeps the picture.
    checks_due=99
    return
  fi
  if [ "$state" = known ]; then
    convert "$model" -crop "${width}x$height+$left+$top" +repage "$work/cropped.png"
    set_known "$work/cropped.png"
  else
    model_w=$width model_h=$height
  fi
}

window_event() {
  local what
  # Maximizing is asked of a window manager.
  if [ "$managed" = 1 ]; then pick 4; else pick 3; fi
  what=$r
  client_origin
  case $what in
    0)
      local x y
      between $((-cw / 2)) $((screen_width - 60)); x=$r
      between 0 $((screen_height - 60)); y=$r
      note "window move to $x,$y"
      xdotool windowmove "$main" "$x" "$y"
      ;;
    1)
      # Wide and tall enough that a window partly off the left or top edge stays on the
      # screen: only the program may take it off.
      local w h
      between $((cx < -200 ? 60 - cx : 260)) "$screen_width"; w=$r
      between $((cy < -140 ? 60 - cy : 200)) $((screen_height - 40)); h=$r
      note "window size ${w}x$h"
      xdotool windowsize "$main" "$w" "$h"
      ;;
    2)
      local x y w h
      between 0 $((screen_width - 300)); x=$r
      between 0 $((screen_height - 250)); y=$r
      between 260 $((screen_width - x)); w=$r
      between 200 $((screen_height - y)); h=$r
      note "window move to $x,$y and size ${w}x$h"
      xdotool windowmove "$main" "$x" "$y" windowsize "$main" "$w" "$h"
      ;;
    3)
      note "window maximize toggled"
      wmctrl -i -r "$main" -b toggle,maximized_vert,maximized_horz
      ;;
  esac
  input_sent
}

escape_event() {
  pick 2
  if [ $r = 0 ]; then
    note "Escape"
    focus "$main"
    xdotool key Escape
  else
    note "a menu opened and closed with Escape"
    focus "$main"
    pick 5
    local title
    title=$(printf '%s\n' File Edit Capture Window About | sed -n "$((r + 1))p")
    client_origin
    pointer_to_menu_bar
    xdotool key "alt+${menu_key[$title]}"
    await 10 "the $title menu" popup_shown
    local popup=$found
    xdotool key Escape
    await 10 "the $title menu closing" popup_gone "$popup"
  fi
  input_sent
}

# The share of selections, on the frozen screen or with the crop armed, that select nothing
# (a click, or a drag of no width or height), per mille.
empty_per_mille=10
if leaves_out empty-selection; then empty_per_mille=0; fi
commands=(Open SaveIt Capture1 Capture2 Copy Crop Hide Show About Open Crop Capture1 Capture2)
ways=(toolbar toolbar toolbar menu menu keys double)

random_event() {
  pick 100
  if [ $r -lt 45 ]; then
    local command way
    pick ${#commands[@]}; command=${commands[$r]}
    pick ${#ways[@]}; way=${ways[$r]}
    # A double click runs a command that opens a dialog once: the second click waits
    # behind the dialog. Only commands that open nothing are double clicked.
    case $command in Crop | Hide | Show | Capture2) ;; *) [ "$way" != double ] || way=toolbar ;; esac
    # The desktop toggles are on the toolbar alone.
    case $command in Hide | Show) [ "$way" = double ] || way=toolbar ;; esac
    if [ "$command" = Capture2 ] && [ "$way" = double ] && leaves_out double-capture; then
      way=toolbar
    fi
    run_command "$command" "$way"
  elif [ $r -lt 47 ]; then
    pick 2
    run_command Exit "$([ $r = 0 ] && echo toolbar || echo keys)"
  elif [ $r -lt 70 ]; then
    view_drag
  elif [ $r -lt 82 ]; then
    window_event
  elif [ $r -lt 88 ]; then
    escape_event
  elif [ $r -lt 94 ]; then
    # On the picture: with the crop armed, a crop of nothing.
    [ "$state" != none ] || return 0
    pick 1000
    [ "$armed" = 0 ] || [ $r -lt "$empty_per_mille" ] || return 0
    note "double click in the view (armed $armed)"
    client_origin
    on_screen $((cx + view_x + 5)) $((cy + view_y + 5)) || return 0
    xdotool mousemove $((cx + view_x + 5)) $((cy + view_y + 5)) click --repeat 2 --delay 0 1
    if [ "$armed" = 1 ] && [ "$state" != none ]; then
      armed=0
      checks_due=99
    fi
  else
    # Input queued while the program is stopped.
    kill -STOP "$pid"
    stopped=1
    note "stopped (SIGSTOP)"
    pick 3
    case $r in
      0) window_event ;;
      1) run_command Copy toolbar ;;
      2) view_drag ;;
    esac
    # An event that found nothing to do sent no input.
    input_sent
  fi
}

# --- the run ------------------------------------------------------------------------------

make_files
start_program
for ((step = 1; step <= count; step++)); do
  seed_step "$step"
  random_event
  settle
  check_step
  checks_due=$((checks_due + 1))
  if [ $checks_due -ge 8 ]; then check_picture; fi
done
step=$count
check_picture
# The end: back to the normal state, then closed as a session's end closes it.
if maximized; then
  wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
fi
settle 10
check_step
note "SIGTERM"
kill -TERM "$pid"
await_exit
# A server ends once another program owns the clipboard: one at most is left.
one_clipboard_server() { [ "$(clipboard_servers | wc -l)" -le 1 ]; }
leaves_out clipboard-servers || wait_until 100 one_clipboard_server ||
  fail "processes are left serving the clipboard: $(clipboard_servers | tr '\n' ' ')"
echo "monkey: passed, $count events (seed $seed, $starts starts)"
