#!/usr/bin/env bash
# Checks the desktop integration files and what `cmake --install` puts where.
#   check_install.sh desktop <file.desktop>
#   check_install.sh metainfo <file.metainfo.xml>   (in <repo>/packaging/)
#   check_install.sh layout <cmake> <build-dir> <scratch-dir>
#   check_install.sh wmclass <program> <file.desktop> <scratch-dir>
# Exits 77 (skipped) when a tool it needs is not installed.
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

# Each screenshot the metainfo names must be in the repository at the size it states.
check_screenshots() {
  local metainfo=$1 repo width height path size found=0
  repo=$(cd "$(dirname "$metainfo")/.." && pwd)
  while read -r width height path; do
    found=$((found + 1))
    if [ ! -f "$repo/$path" ]; then fail "screenshot $path is not in the repository"; continue; fi
    size=$(png_size "$repo/$path") || { fail "screenshot $path is not a PNG"; continue; }
    [ "$size" = "$width $height" ] || fail "screenshot $path is $size pixels, metainfo says $width $height"
  done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://raw.githubusercontent.com/[^/]*/[^/]*/[^/]*/\(.*\)</image>.*|\1 \2 \3|p' "$metainfo")
  [ "$found" -gt 0 ] || fail "no screenshot in $metainfo"
}

# Value of the first "key=" line of a desktop entry.
desktop_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

check_layout() {
  local cmake=$1 build=$2 root=$3/root
  need_tool appstreamcli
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
  # Also finds the desktop entry the metainfo launches, as software centres do.
  appstreamcli validate-tree --no-net --strict "$root" >&2 || fail "appstreamcli rejected the installed tree"
}

# Runs the program on its own Xvfb and checks that every window it shows carries the
# desktop entry's StartupWMClass in WM_CLASS, so docks group it under the entry.
check_wmclass() {
  local program=$1 desktop=$2 scratch=$3
  need_tool Xvfb; need_tool xdotool; need_tool xprop
  local want
  want=$(desktop_value "$desktop" StartupWMClass)
  [ -n "$want" ] || { fail "no StartupWMClass in $desktop"; return; }

  local display_file=$scratch/display i
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" ${program_pid:-} 2>/dev/null || true' EXIT
  for ((i = 0; i < 100; i++)); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { fail "Xvfb did not start"; return; }
  export DISPLAY=:$(head -n 1 "$display_file")

  QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
  program_pid=$!
  local windows classes=""
  windows=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid") || true
  for w in $windows; do classes+="$(xprop -id "$w" WM_CLASS)"$'\n'; done
  kill "$program_pid" "$xvfb" 2>/dev/null || true
  wait "$program_pid" "$xvfb" 2>/dev/null || true
  trap - EXIT

  local found=0 instance class
  while read -r instance class; do
    found=$((found + 1))
    [ "$want" = "$instance" ] || [ "$want" = "$class" ] \
      || fail "window class \"$instance\", \"$class\" does not match StartupWMClass=$want"
  done < <(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1 \2/p' <<<"$classes")
  [ "$found" -gt 0 ] || fail "$program showed no window with a WM_CLASS"
}

case "${1:-}" in
  desktop)
    need_tool desktop-file-validate
    desktop-file-validate "$2" || fail "desktop-file-validate rejected $2" ;;
  metainfo)
    need_tool appstreamcli
    appstreamcli validate --no-net --pedantic --strict "$2" || fail "appstreamcli rejected $2"
    check_screenshots "$2" ;;
  layout)
    check_layout "$2" "$3" "$4" ;;
  wmclass)
    check_wmclass "$2" "$3" "$4" ;;
  *)
    echo "usage: $0 desktop FILE | metainfo FILE | layout CMAKE BUILD-DIR SCRATCH-DIR" \
         "| wmclass PROGRAM FILE SCRATCH-DIR" >&2
    exit 2 ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $1"
