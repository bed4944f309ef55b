#!/usr/bin/env bash
# Installs the Debian packages the game needs: `setup.sh play` to build and run it,
# `setup.sh test` for everything the tests and benchmarks use too. Safe to run again.
set -euo pipefail

play_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev libxcb-ewmh-dev
  libwayland-dev qt6-base-private-dev
  fonts-liberation2 qt6-translations-l10n
)
test_packages=(
  "${play_packages[@]}"
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils x11-apps x11-xserver-utils xinput procps libx11-dev libxdamage-dev imagemagick wmctrl python3
  xfwm4 mutter kwin-x11 kwin-style-breeze
  # libFuzzer for scripts/fuzz.sh: the runtime of the release's default clang, whatever its version.
  clang libclang-rt-dev
  desktop-file-utils appstream at-spi2-core python3-pyatspi dbus-x11 dbus-daemon
  dpkg-dev file lintian man-db
  weston xwayland qt6-wayland wayland-protocols kwin-wayland python3-gi
  qt6-gtk-platformtheme
)
# KWin 6 (Debian 13 on) leaves its shortcuts to kglobalacceld, a package of its own there, which
# the tests start beside it; KWin 5's kglobalaccel5 (Debian 12) comes with kwin-x11.
. /etc/os-release
[ "${VERSION_ID:-99}" -lt 13 ] || test_packages+=(kglobalacceld)

case "${1:-play}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
