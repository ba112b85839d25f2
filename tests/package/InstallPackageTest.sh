#!/usr/bin/env bash
# Packs what is built into the Debian package, unpacks it into a fresh root and runs the
# program from there. Usage: InstallPackageTest.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$work/out/morrowick_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6gui6* && $depends == *libc6* ]] ||
  fail "the library dependencies were not worked out: Depends: $depends"
# The window needs the X11 platform plugin whatever apt does with recommendations.
[[ $depends == *qt6-qpa-plugins* ]] || fail "the package does not depend on Qt's platform plugins"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *qt6-wayland* ]] || fail "the package does not recommend qt6-wayland"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/Morrowick ./usr/share/applications/morrowick.desktop \
  ./usr/share/icons/hicolor/scalable/apps/morrowick.svg ./usr/share/man/man1/Morrowick.1.gz \
  ./usr/share/metainfo/example.kelderwyn.Morrowick.metainfo.xml \
  ./usr/share/bash-completion/completions/Morrowick; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done

root=$work/root
dpkg -x "$deb" "$root"
gzip -t "$root/usr/share/man/man1/Morrowick.1.gz" || fail "the manual page is not gzip"
# No display is needed to ask for the version.
output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/Morrowick" --version) ||
  fail "Morrowick --version exited with $?"
[ "$output" = "Morrowick $version" ] || fail "Morrowick --version printed '$output'"
echo "Installed $(basename "$deb") into a fresh root; it reports '$output'."
