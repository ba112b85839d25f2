#!/usr/bin/env bash
# The clean-room check: the README's two commands on a fresh Debian 12 root, as on a new
# machine where nothing was installed by hand. Run it as root before resolving a change to
# what the commands install or start; it takes a while (a fresh build, every test).
#   scripts/clean-room.sh           ./run.sh (until its window shows, then closed), the
#                                   package in a second fresh root, then ./test.sh
#   scripts/clean-room.sh run       ./run.sh only
#   scripts/clean-room.sh package   ./run.sh and the package: built from what run.sh built,
#                                   installed with apt-get --no-install-recommends into a
#                                   second fresh root with nothing but a virtual X server,
#                                   started there until its window shows
# It makes the root with mmdebstrap from the package archive apt is set up with, copies a
# clean clone of the committed main into it, runs the commands there as root and removes
# all it made. Logs stay in $CLEAN_ROOM_LOGS (default /var/tmp/clean-room-logs).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
[ "$(id -u)" -eq 0 ] || { echo "The clean-room check needs root." >&2; exit 1; }
for tool in mmdebstrap xdotool; do
  command -v "$tool" >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "$tool" >/dev/null; }
done

logs=${CLEAN_ROOM_LOGS:-/var/tmp/clean-room-logs}
mkdir -p "$logs"
work=$(mktemp -d /var/tmp/clean-room.XXXXXX)
root=$work/root
mounted=()

# Ends every process still running inside the root, then unmounts and removes it.
# shellcheck disable=SC2317  # run by the EXIT trap
clean_up() {
  local proc
  for proc in /proc/[0-9]*; do
    case "$(readlink "$proc/root" 2>/dev/null)" in
      "$root" | "$work/package-root") kill -9 "${proc#/proc/}" 2>/dev/null ;;
    esac
  done
  sleep 1
  local index
  for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
    umount -R "${mounted[index]}" 2>/dev/null || umount -lR "${mounted[index]}" 2>/dev/null || true
  done
  # Nothing below a mount point may be removed while it is still mounted.
  if ! findmnt -rn -o TARGET | grep -q "^$work"; then rm -rf "$work"; else
    echo "Left $work: still mounted" >&2
  fi
}
trap clean_up EXIT

seconds_since() { echo $(($(date +%s) - $1)); }

sources=()
[ -f /etc/apt/sources.list.d/debian.sources ] && sources=(/etc/apt/sources.list.d/debian.sources)
aptopts=()
for conf in /etc/apt/apt.conf.d/*; do
  # The archive's own settings (a proxy, dates of a snapshot); not the host's package choices.
  grep -qE 'Acquire::' "$conf" 2>/dev/null && aptopts+=("--aptopt=$conf")
done
# A fresh Debian 12 root at the path, its proc, sys, dev and tmp mounted.
make_root() {
  local at=$1 log=$2
  mmdebstrap --quiet --variant=minbase "${aptopts[@]}" bookworm "$at" "${sources[@]}" \
    >"$log" 2>&1 || { tail -n 20 "$log" >&2; return 1; }
  mount -t proc proc "$at/proc" && mounted+=("$at/proc")
  mount --rbind /sys "$at/sys" && mount --make-rslave "$at/sys" && mounted+=("$at/sys")
  mount --rbind /dev "$at/dev" && mount --make-rslave "$at/dev" && mounted+=("$at/dev")
  mount -t tmpfs tmpfs "$at/tmp" && mounted+=("$at/tmp")
}

echo "== a fresh Debian 12 root (mmdebstrap --variant=minbase bookworm)"
started=$(date +%s)
make_root "$root" "$logs/mmdebstrap.log"
echo "made in $(seconds_since "$started") s"

git clone --quiet --no-local --branch main . "$root/root/morrowick"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/morrowick && $1"
}
installed_packages() {
  # shellcheck disable=SC2016  # dpkg-query's own field syntax
  chroot "$root" dpkg-query -W -f='${Package}\n' | sort
}

echo "== ./run.sh"
installed_packages >"$work/packages-before"
started=$(date +%s)
in_root ./run.sh >"$logs/run.log" 2>&1 &
run_pid=$!
display=
window=
while kill -0 "$run_pid" 2>/dev/null; do
  display=$(sed -n 's/^No display found: running on the virtual X display \(:[0-9]*\).*/\1/p' \
    "$logs/run.log")
  # The root shares this machine's network, so its X server's abstract socket is reachable.
  if [ -n "$display" ]; then
    window=$(DISPLAY=$display xdotool search --name '^Glenvarro \([0-9]+\)$' 2>/dev/null | head -n 1) || true
    [ -z "$window" ] || break
  fi
  sleep 0.5
done
if [ -z "$window" ]; then
  tail -n 30 "$logs/run.log" >&2
  echo "./run.sh: FAILED, no window appeared" >&2
  exit 1
fi
echo "./run.sh showed \"$(DISPLAY=$display xdotool getwindowname "$window")\" on $display after" \
  "$(seconds_since "$started") s"
program=$(DISPLAY=$display xdotool getwindowpid "$window")
kill -TERM "$program"
wait "$run_pid" || { echo "./run.sh: FAILED, status $? after the window was closed" >&2; exit 1; }
echo "closed; ./run.sh ended with status 0"
installed_packages >"$work/packages-after"
added=$(comm -13 "$work/packages-before" "$work/packages-after")
echo "./run.sh installed $(wc -l <<<"$added") packages"
test_bed=$(grep -xE 'libgtest-dev|xdotool|openbox|xfwm4|fluxbox|sway|cups|clang|imagemagick|hyperfine|scrot|maim' <<<"$added" || true)
if [ -n "$test_bed" ]; then
  echo "./run.sh: FAILED, it installed the test bed: $(tr '\n' ' ' <<<"$test_bed")" >&2
  exit 1
fi
[ "$what" = run ] && exit 0

echo "== the package, installed without recommendations into a second fresh root"
started=$(date +%s)
# run.sh built the program alone; the package takes the manual page too, and packing needs
# dpkg-shlibdeps and file, which the test command installs.
in_root 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev file &&
  cmake --build build && cpack --config build/CPackConfig.cmake -G DEB -B /tmp/package' \
  >"$logs/cpack.log" 2>&1 ||
  { tail -n 20 "$logs/cpack.log" >&2; echo "cpack: FAILED" >&2; exit 1; }
package_root=$work/package-root
make_root "$package_root" "$logs/mmdebstrap-package.log"
deb=$(find "$root/tmp/package" -maxdepth 1 -name 'morrowick_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
cp "$deb" "$package_root/tmp/"
in_package_root() {
  chroot "$package_root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# Only the package and the X server a desktop would have; the window must start with what
# the package depends on alone.
{ in_package_root apt-get update -qq &&
  in_package_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" xvfb
} >"$logs/package-install.log" 2>&1 ||
  { tail -n 20 "$logs/package-install.log" >&2; echo "installing the package: FAILED" >&2; exit 1; }
package_display=:$((90 + RANDOM % 9))
in_package_root Xvfb "$package_display" -screen 0 1024x768x24 -nolisten tcp -noreset \
  >"$logs/package-xvfb.log" 2>&1 &
in_package_root env DISPLAY="$package_display" Morrowick >"$logs/package-run.log" 2>&1 &
package_pid=$!
window=
for _ in $(seq 120); do
  window=$(DISPLAY=$package_display xdotool search --name '^Glenvarro \([0-9]+\)$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || ! kill -0 "$package_pid" 2>/dev/null || { sleep 0.5; continue; }
  break
done
if [ -z "$window" ]; then
  tail -n 20 "$logs/package-run.log" >&2
  echo "the installed package: FAILED, no window appeared" >&2
  exit 1
fi
echo "the package ($(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends))" \
  "showed \"$(DISPLAY=$package_display xdotool getwindowname "$window")\" after $(seconds_since "$started") s"
[ "$what" = package ] && exit 0

echo "== ./test.sh"
started=$(date +%s)
status=0
in_root ./test.sh >"$logs/test.log" 2>&1 || status=$?
echo "./test.sh ended with status $status after $(seconds_since "$started") s (log: $logs/test.log)"
grep -E '^(== |[0-9]+% tests passed|The following tests FAILED|[[:space:]]+[0-9]+ - |Not up:|stat::number_of_executed_units)' \
  "$logs/test.log" || true
exit "$status"
