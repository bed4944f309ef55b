#!/usr/bin/env bash
# Checks the desktop integration files and what `cmake --install` puts where.
#   check_install.sh desktop <file.desktop>
#   check_install.sh metainfo <file.metainfo.xml>
#   check_install.sh layout <cmake> <build-dir> <scratch-dir> <prefix> <bindir>
#   check_install.sh tree <root> <prefix> <bindir>
#   check_install.sh wmclass <program> <file.desktop>
# layout installs the build under <scratch-dir> and checks it as tree does: <root> holds what
# the build installs under <prefix> (the prefix it was configured with), the program in <bindir>.
# Exits 77 (skipped) when a tool it needs is not installed.
set -euo pipefail

app_id=io.github.ziruded.Ziruded
icon_sizes=(48 64 128 256)
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

need_tool() {
  command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed (bash scripts/setup.sh test)" >&2; exit 77; }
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

# shellcheck source=appstream.sh
source "$(dirname "${BASH_SOURCE[0]}")/appstream.sh"

# Value of the first "key=" line of a desktop entry.
desktop_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

check_layout() {
  local cmake=$1 build=$2 root=$3/root prefix=$4 bindir=$5
  rm -rf "$root"
  "$cmake" --install "$build" --prefix "$root" >/dev/null
  check_tree "$root" "$prefix" "$bindir"
}

# Prints the manual page as man finds it in <man-dir>, warnings too. (A French page is in
# <man-dir>/fr, where man looks under a French locale; -L fr needs that locale installed.)
man_page_text() {
  LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -M "$1" 6 ziruded 2>&1
}

check_tree() {
  local root=$1 prefix=$2 bindir=$3
  need_tool appstreamcli; need_tool man
  local share=$root/share
  local desktop=$share/applications/$app_id.desktop
  local metainfo=$share/metainfo/$app_id.metainfo.xml
  local svg=$share/icons/hicolor/scalable/apps/$app_id.svg

  [ -x "$root/$bindir/ziruded" ] || fail "$bindir/ziruded missing or not executable"
  local copyright=$share/doc/ziruded/copyright
  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
      || fail "$copyright is not in Debian's machine-readable format"
    grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright" \
      || fail "$copyright lacks the licence text"
  else
    fail "share/doc/ziruded/copyright missing"
  fi
  gzip -t "$share/doc/ziruded/changelog.Debian.gz" 2>/dev/null || fail "share/doc/ziruded/changelog.Debian.gz missing or broken"

  # Each manual page where man looks for it, in its language, rendered without a warning.
  local lang heading text
  for lang in en:NAME fr:NOM; do
    heading=${lang#*:}; lang=${lang%:*}
    text=$(man_page_text "$share/man/${lang#en}") || { fail "man finds no $lang page: $text"; continue; }
    grep -q "^$heading" <<<"$text" || fail "the $lang page has no $heading section"
    grep -q "^ZIRUDED(6)" <<<"$text" || fail "the $lang page is not ziruded(6)"
    ! grep -q 'warning' <<<"$text" || fail "man warns about the $lang page: $(grep warning <<<"$text")"
  done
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
    # Exec names the program in full, as installed: a session's PATH may lack its folder.
    [ "$(desktop_value "$desktop" Exec)" = "$prefix/$bindir/ziruded" ] \
      || fail "Exec=$(desktop_value "$desktop" Exec) is not $prefix/$bindir/ziruded"
    [ "$(desktop_value "$desktop" Icon)" = "$app_id" ] || fail "Icon= is not $app_id"
  fi
  if [ -f "$metainfo" ]; then
    grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
      || fail "metainfo launchable does not name $app_id.desktop"
  fi
  # Also finds the desktop entry the metainfo launches, as software centres do.
  appstream_validate validate-tree "$root" >&2 || fail "appstreamcli rejected the installed tree"
}

# Runs the program on its own Xvfb and checks that both windows it shows carry the desktop
# entry's StartupWMClass in WM_CLASS, so docks group it under the entry.
check_wmclass() {
  local program=$1 desktop=$2
  need_tool Xvfb; need_tool xauth; need_tool xdpyinfo; need_tool xdotool; need_tool xprop; need_tool xwininfo
  local want
  want=$(desktop_value "$desktop" StartupWMClass)
  [ -n "$want" ] || { fail "no StartupWMClass in $desktop"; return; }

  # shellcheck source=../e2e/xsession.sh
  source "$(dirname "$0")/../e2e/xsession.sh"
  xs_open install
  xs_private_session "$XS_DIR"
  xs_start_display
  export QT_QPA_PLATFORM=xcb
  xs_launch "$program"
  window_shown() { [ -n "$(xs_viewable_windows_of "$XS_PID" "^$1\$")" ]; }
  local title w line instance class
  for title in ziruded Aide; do
    xs_poll "$XS_TIMEOUT" window_shown "$title" || { fail "$program showed no window '$title'"; continue; }
    for w in $(xs_viewable_windows_of "$XS_PID" "^$title\$"); do
      line=$(xprop -id "$w" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1 \2/p')
      read -r instance class <<<"$line"
      [ -n "$class" ] || { fail "window '$title' has no WM_CLASS"; continue; }
      [ "$want" = "$instance" ] || [ "$want" = "$class" ] \
        || fail "window '$title': class \"$instance\", \"$class\" does not match StartupWMClass=$want"
    done
  done
}

case "${1:-}" in
  desktop)
    need_tool desktop-file-validate
    desktop-file-validate "$2" || fail "desktop-file-validate rejected $2" ;;
  metainfo)
    need_tool appstreamcli
    appstream_validate validate --pedantic "$2" || fail "appstreamcli rejected $2"
    ! grep -Eq 'https?://' "$2" || fail "$2 names a web address: the project has none yet"
    grep -q '<developer_name>..*</developer_name>' "$2" || fail "$2 names no developer" ;;
  layout)
    check_layout "$2" "$3" "$4" "$5" "$6" ;;
  tree)
    check_tree "$2" "$3" "$4" ;;
  wmclass)
    check_wmclass "$2" "$3" ;;
  *)
    echo "usage: $0 desktop FILE | metainfo FILE | layout CMAKE BUILD-DIR SCRATCH-DIR PREFIX BINDIR" \
         "| tree ROOT PREFIX BINDIR" \
         "| wmclass PROGRAM FILE" >&2
    exit 2 ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $1"
