#!/usr/bin/env bash
# Builds the Debian package with Debian's hardening flags and prints the path of the .deb:
#   bash scripts/package.sh [BUILD-DIR]     (default: build-package/ in the source tree)
# The same commit gives the same bytes wherever and whenever it is built: the build time is
# the last commit's date, the build paths are mapped out of the binary, and cpack takes every
# time in the archive from that date.
set -euo pipefail
umask 022 # the modes of the files cpack makes itself (the archive's members)
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$src/build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# The build time: SOURCE_DATE_EPOCH when given, else the last commit's date, else (outside a
# git checkout of this tree) the date of the changelog's latest entry.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
  fi
  [ -n "${SOURCE_DATE_EPOCH:-}" ] \
    || SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# Debian's flags with every hardening feature (bindnow included). Run from the source folder,
# dpkg-buildflags maps it to "."; the build folder is mapped too, last, so that it wins when
# it lies inside the source folder.
eval "$(cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
map="-ffile-prefix-map=$build=."

# With AUTOMOC_PATH_PREFIX, moc's files include the headers by name instead of by a path from
# the build folder to the source folder, which no prefix map would remove. No precompiled
# headers: with them, GCC 14 (Debian 13) now and then gave two builds of one tree other bytes.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS $map" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS $map" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_AUTOMOC_PATH_PREFIX=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DZIRUDED_TESTS=OFF -DZIRUDED_BENCH=OFF >&2
cmake --build "$build" >&2
rm -f "$build"/package/ziruded_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >&2

debs=("$build"/package/ziruded_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: expected one .deb in $build/package" >&2; exit 1; }
echo "${debs[0]}"
