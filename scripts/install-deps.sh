#!/usr/bin/env bash
# Installs the Debian packages one of the README's commands needs; does nothing when they
# are all there already.
#   scripts/install-deps.sh run     building and running the program (./run.sh)
#   scripts/install-deps.sh test    that, and the test tools and services (./test.sh)
#   scripts/install-deps.sh gnome   test's, and the GNOME desktop the Wayland tests run on
#                                   as well (./test.sh with MORROWICK_TEST_GNOME=1)
#   scripts/install-deps.sh kde     test's, and the KDE Plasma desktop (KWin) the Wayland
#                                   tests run on as well (./test.sh with MORROWICK_TEST_KDE=1)
#   scripts/install-deps.sh bench   test's, and the benchmarks and the tools they time
#   scripts/install-deps.sh wine    building the test programs, and Wine for the round trip
#                                   of the settings files (scripts/wine-round-trip.sh)
set -euo pipefail

group=${1:-run}
run_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-private-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland libgl-dev
  fonts-dejavu-core fonts-urw-base35
  zlib1g-dev libxcb1-dev libxcb-shm0-dev libxcb-damage0-dev libxcb-randr0-dev libwayland-dev
  # The compositors' screen copy: wayland-scanner makes its client code from the protocols.
  libwayland-bin wayland-protocols
  # The clipboard outlives the program on Wayland through wl-copy.
  wl-clipboard
  # run.sh starts a virtual display where there is none.
  xvfb
)
test_packages=(
  libgtest-dev libxcb-res0-dev
  # The house check: formatting and shell scripts.
  clang-format shellcheck
  xdotool wmctrl x11-utils x11-xserver-utils
  # Window managers, each on a private session bus (xfwm4 reads its settings over it).
  openbox xfwm4 fluxbox dbus
  sway swaybg grim xwayland pipewire xdg-desktop-portal xdg-desktop-portal-wlr
  util-linux passwd
  # The sanitizer suite and the fuzz targets.
  clang libclang-rt-14-dev
  # The tests of the clipboard, picture files and printing talk to real programs, a
  # clipboard manager among them.
  xclip xfce4-clipman imagemagick cups cups-client printer-driver-cups-pdf poppler-utils
  # The desktop entry's and the metainfo's validators.
  desktop-file-utils appstream
  # dpkg-shlibdeps (and cpack, through file) work out the Debian package's dependencies.
  dpkg-dev file
  # The Wayland desktop's user passes through the folders above the build tree.
  acl
)
gnome_packages=(
  # GNOME Shell headless with XWayland, and the portal's GNOME backend (its GTK one
  # comes with it).
  gnome-shell xdg-desktop-portal-gnome
)
kde_packages=(
  # KWin headless with XWayland, and the portal's KDE backend with Qt 5's Wayland plugin.
  # The backend loads its QML dialog even for a screenshot without one, and ends when
  # plasma-workspace or these QML modules are missing.
  kwin-wayland xdg-desktop-portal-kde qtwayland5 plasma-workspace qml-module-org-kde-kirigami2
  qml-module-qtquick-controls2 qml-module-qtquick-layouts qml-module-qtgraphicaleffects
  # kbuildsycoca5: KWin knows the portal by its desktop file, through the service cache.
  libkf5service-bin
)
bench_packages=(
  libbenchmark-dev
  # Open is judged by libjpeg's own decoding.
  libjpeg-dev
  # Whole processes are timed beside these screen-capture tools.
  hyperfine scrot maim x11-apps
)
wine_packages=(libgtest-dev libxcb-res0-dev wine wine64)

case "$group" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  gnome) packages=("${run_packages[@]}" "${test_packages[@]}" "${gnome_packages[@]}") ;;
  kde) packages=("${run_packages[@]}" "${test_packages[@]}" "${kde_packages[@]}") ;;
  bench) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  wine) packages=("${run_packages[@]}" "${wine_packages[@]}") ;;
  *)
    echo "usage: $0 run|test|gnome|kde|bench|wine" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
# plasma-workspace brings udev, whose set-up opens these devices to groups (kvm, disk):
# shut them again as they were.
if [ "$group" = kde ]; then
  for device in /dev/fuse /dev/net/tun /dev/kvm /dev/loop-control; do
    if [ -c "$device" ]; then
      "${sudo[@]}" chown root:root "$device"
      "${sudo[@]}" chmod 0600 "$device"
    fi
  done
fi
