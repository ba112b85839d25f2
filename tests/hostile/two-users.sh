#!/usr/bin/env bash
# The program's files against another local user: a victim runs the program while an
# intruder works in the folders they share. two-users.sh PROGRAM
# Needs root to make the two users (kept for the next run; their files and processes are
# not); skipped with status 77 otherwise.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "Skipped: making the two users needs root."
  exit 77
fi
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../../scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"

victim=morrowick-victim
intruder=morrowick-intruder
for user in "$victim" "$intruder"; do
  getent passwd "$user" >/dev/null ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/morrowick-two-users.XXXXXX")
# Processes started in the background, ended on the way out whatever happened.
background=()
cleanup() {
  local pid
  for pid in "${background[@]}"; do
    pkill -KILL -P "$pid" 2>/dev/null || true
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stop_xvfbs
  rm -rf "$work"
}
trap cleanup EXIT
# Ended from outside (a timeout, say): clean up all the same.
trap 'exit 1' INT TERM HUP
# Waits for a background process that has ended, with its status; its id may be reused
# afterwards, so the clean-up forgets it.
reap() {
  local pid=$1 kept=() kept_pid status=0
  wait "$pid" || status=$?
  for kept_pid in "${background[@]}"; do [ "$kept_pid" = "$pid" ] || kept+=("$kept_pid"); done
  background=("${kept[@]}")
  return "$status"
}
chmod 0755 "$work"
# Copies both users can run, whatever shuts others out of the folders above the tree.
install -m 0755 "$1" "$work/Morrowick"
install -m 0755 "$here/read-loop.sh" "$work/read-loop.sh"
home=$work/home
install -d -m 0700 -o "$victim" -g "$victim" "$home" "$home/runtime"

# -noreset: a client could meet the server resetting after the one before it left.
start_xvfb 24 1024x768 -ac -noreset
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
as_intruder() { timeout 60 runuser -u "$intruder" -- "$@"; }
as_victim() { timeout 60 runuser -u "$victim" -- "$@"; }
victim_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
  DISPLAY="$XVFB_DISPLAY" QT_QPA_PLATFORM=xcb
  # Leaks are the suite's other runs' concern; their suppressions may be out of reach here.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
[ -z "${UBSAN_OPTIONS:-}" ] || victim_env+=(UBSAN_OPTIONS="$UBSAN_OPTIONS")
# A file of the victim's, shut away from others, and a copy to compare it with afterwards.
victim_file() {
  printf 'the victim'\''s own bytes: %s\n' "$1" >"$home/$1"
  chown "$victim:" "$home/$1"
  chmod 0600 "$home/$1"
  cp "$home/$1" "$work/$1.before"
}
unchanged() { cmp -s "$home/$1" "$work/$1.before"; }
# Owner, mode and kind of a path, not following a link.
described() { stat -c '%U %a %F' "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

echo "== another user's link in a shared folder"
shared=$work/sticky
mkdir -m 1777 "$shared"
victim_file secret
as_intruder ln -s "$home/secret" "$shared/shot.png"
status=0
as_victim "${victim_env[@]}" "$work/Morrowick" --full-screen "$shared/shot.png" \
  2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "exit status $status, not 1, writing through the intruder's link"
grep -qi link "$work/stderr" ||
  fail "the reason does not mention the link: $(cat "$work/stderr")"
unchanged secret || fail "the victim's file behind the intruder's link changed"
[ "$(described "$shared/shot.png")" = "$intruder 777 symbolic link" ] ||
  fail "the intruder's link is now: $(described "$shared/shot.png")"

echo "== replacing another user's file, read all the while by that user"
open=$work/open
mkdir -m 0777 "$open"
# A picture anyone may read: the intruder's reader must report it, which shows it reads.
printf '\x89PNG\r\n\x1a\nnot a picture\n' >"$open/anyones.png"
chmod 0644 "$open/anyones.png"
stop=$work/stop-reading
setpriv --reuid="$intruder" --regid="$intruder" --clear-groups \
  env -i PATH=/usr/bin:/bin "$work/read-loop.sh" "$open" "$stop" >"$work/read.log" 2>&1 &
reader=$!
background+=("$reader")
wait_until 200 grep -qx anyones.png "$work/read.log" ||
  fail "the intruder's reader never read the picture anyone may read"
for run in 1 2 3 4 5; do
  as_intruder rm -f "$open/shot.png"
  as_intruder install -m 0666 /dev/null "$open/shot.png"
  status=0
  (
    umask 077
    as_victim "${victim_env[@]}" "$work/Morrowick" --full-screen "$open/shot.png"
  ) 2>"$work/stderr" || status=$?
  [ "$status" = 0 ] || fail "run $run: exit status $status replacing the intruder's file:" \
    "$(cat "$work/stderr")"
  [ "$(described "$open/shot.png")" = "$victim 600 regular file" ] ||
    fail "run $run: the picture is $(described "$open/shot.png"), not the victim's 0600 file"
done
touch "$stop"
if wait_until 200 gone "$reader"; then
  reap "$reader" || true
else
  fail "the intruder's reader did not stop"
fi
read_pictures=$(grep -vx anyones.png "$work/read.log" || true)
[ -z "$read_pictures" ] ||
  fail "the intruder read PNG bytes of the victim's from: $(tr '\n' ' ' <<<"$read_pictures")"

# Starts the window as the victim with the environment given, waits until it shows and
# ends it with SIGTERM: it stores its placement on the way out.
open_and_end_window() {
  local runner child=
  runuser -u "$victim" -- "${victim_env[@]}" "$@" "$work/Morrowick" >"$work/window.log" 2>&1 &
  runner=$!
  background+=("$runner")
  wait_until 100 pgrep -P "$runner" >/dev/null && child=$(pgrep -P "$runner")
  if [ -z "$child" ] ||
    ! DISPLAY=$XVFB_DISPLAY timeout 30 xdotool search --sync --onlyvisible --pid "$child" \
      >/dev/null; then
    fail "the window did not show: $(cat "$work/window.log")"
    return 0
  fi
  kill -TERM "$child"
  if wait_until 300 gone "$runner"; then
    reap "$runner" ||
      fail "the program ended with status $? on SIGTERM: $(cat "$work/window.log")"
  else
    fail "the program did not end on SIGTERM"
  fi
}

echo "== the settings store through another user's link"
config=$work/shared-config
mkdir -m 1777 "$config"
victim_file keepsake
as_intruder mkdir -m 0777 "$config/kelderwyn-software"
as_intruder ln -s "$home/keepsake" "$config/kelderwyn-software/registry.reg"
open_and_end_window XDG_CONFIG_HOME="$config"
unchanged keepsake || fail "the victim's file behind the intruder's store link changed"
store=$config/kelderwyn-software/registry.reg
if [ "$(described "$store")" != "$intruder 777 symbolic link" ] ||
  [ "$(readlink "$store")" != "$home/keepsake" ]; then
  fail "the intruder's store link is now: $(described "$store")"
fi

echo "== the settings store through the user's own link"
as_victim mkdir -p -m 0700 "$home/.config/kelderwyn-software" "$home/dotfiles"
as_victim install -m 0600 /dev/null "$home/dotfiles/registry.reg"
store=$home/.config/kelderwyn-software/registry.reg
as_victim ln -s "$home/dotfiles/registry.reg" "$store"
open_and_end_window
if [ ! -L "$store" ] || [ "$(readlink "$store")" != "$home/dotfiles/registry.reg" ]; then
  fail "the victim's own store link is now: $(described "$store")"
fi
grep -q '"MainLeft"=' "$home/dotfiles/registry.reg" ||
  fail "the placement is not in the file the victim's link names"

[ "$failures" = 0 ] || exit 1
echo "Every case held."
