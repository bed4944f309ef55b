#!/usr/bin/env bash
# Checks the desktop integration files and what `cmake --install` puts where.
#   check_install.sh desktop <file.desktop>
#   check_install.sh metainfo <file.metainfo.xml>
#   check_install.sh layout <cmake> <build-dir> <scratch-dir>
# Exits 77 (skipped) when a validator is not installed.
set -euo pipefail

app_id=io.github.ziruded.Ziruded
icon_sizes=(48 64 128 256)
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

need_tool() {
  command -v "$1" >/dev/null || { echo "$1 is not installed (bash scripts/setup.sh test)" >&2; exit 77; }
}

# Prints "width height" from a PNG's IHDR chunk; fails if the file is no PNG.
png_size() {
  local b
  read -r -a b <<<"$(od -An -tu1 -v -N24 "$1" | tr -s ' \n' '  ')"
  [ "${#b[@]}" -eq 24 ] || return 1
  [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || return 1   # PNG signature
  [ "${b[*]:12:4}" = "73 72 68 82" ] || return 1                # "IHDR"
  echo $(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19])) \
       $(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
}

# Value of the first "key=" line of a desktop entry.
desktop_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

check_layout() {
  local cmake=$1 build=$2 root=$3/root
  rm -rf "$root"
  "$cmake" --install "$build" --prefix "$root" >/dev/null

  local share=$root/share
  local desktop=$share/applications/$app_id.desktop
  local metainfo=$share/metainfo/$app_id.metainfo.xml
  local svg=$share/icons/hicolor/scalable/apps/$app_id.svg

  [ -x "$root/bin/ziruded" ] || fail "bin/ziruded missing or not executable"
  [ -f "$share/doc/ziruded/copyright" ] || fail "share/doc/ziruded/copyright missing"
  [ -f "$desktop" ] || fail "desktop entry missing: $desktop"
  [ -f "$metainfo" ] || fail "metainfo missing: $metainfo"
  if [ -f "$svg" ]; then
    grep -q '<svg' "$svg" || fail "scalable icon is not SVG: $svg"
  else
    fail "scalable icon missing: $svg"
  fi

  local n png size
  for n in "${icon_sizes[@]}"; do
    png=$share/icons/hicolor/${n}x${n}/apps/$app_id.png
    if [ ! -f "$png" ]; then fail "icon missing: $png"; continue; fi
    size=$(png_size "$png") || { fail "not a PNG: $png"; continue; }
    [ "$size" = "$n $n" ] || fail "$png is $size pixels, want $n $n"
  done

  # The names the desktop and the software centre use must meet the installed files.
  if [ -f "$desktop" ]; then
    [ -x "$root/bin/$(desktop_value "$desktop" Exec | cut -d' ' -f1)" ] \
      || fail "Exec= does not name the installed program"
    [ "$(desktop_value "$desktop" Icon)" = "$app_id" ] || fail "Icon= is not $app_id"
  fi
  if [ -f "$metainfo" ]; then
    grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
      || fail "metainfo launchable does not name $app_id.desktop"
  fi
}

case "${1:-}" in
  desktop)
    need_tool desktop-file-validate
    desktop-file-validate "$2" || fail "desktop-file-validate rejected $2" ;;
  metainfo)
    need_tool appstreamcli
    appstreamcli validate --no-net --pedantic --strict "$2" || fail "appstreamcli rejected $2" ;;
  layout)
    check_layout "$2" "$3" "$4" ;;
  *)
    echo "usage: $0 desktop FILE | metainfo FILE | layout CMAKE BUILD-DIR SCRATCH-DIR" >&2
    exit 2 ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $1"
