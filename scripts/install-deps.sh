#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; does nothing
# when they are all there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev fonts-dejavu-core fonts-urw-base35
  zlib1g-dev
  libxcb1-dev libxcb-shm0-dev libxcb-damage0-dev libxcb-randr0-dev libxcb-res0-dev
  libgtest-dev libbenchmark-dev
  # The benchmarks judge Open by libjpeg's own decoding.
  libjpeg-dev
  xvfb
  xdotool wmctrl x11-utils x11-xserver-utils openbox xfwm4
  qt6-base-private-dev libwayland-dev
  sway swaybg grim xwayland pipewire xdg-desktop-portal xdg-desktop-portal-wlr qt6-wayland dbus
  # The clipboard outlives the program on Wayland through wl-copy.
  wl-clipboard
  util-linux passwd
  clang libclang-rt-14-dev
  # The tests of the clipboard, picture files and printing talk to real programs.
  xclip imagemagick cups cups-client printer-driver-cups-pdf poppler-utils
  # dpkg-shlibdeps works out the Debian package's dependencies.
  dpkg-dev
  # The benchmarks time whole processes beside these screen-capture tools.
  hyperfine scrot maim x11-apps
)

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
