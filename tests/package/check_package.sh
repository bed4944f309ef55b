#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh builds from this tree.
#   check_package.sh build <source-dir> <build-dir>     builds it afresh in <build-dir>
#   check_package.sh lintian <build-dir>                 lintian: no error, no warning
#   check_package.sh contents <build-dir> <scratch-dir>  unpacked, everything is where a desktop looks
#   check_package.sh reproducible <source-dir> <build-dir> <scratch-dir>
#       builds again from a copy of the tree in another folder, later, under another umask,
#       time zone and locale, and compares the bytes
# Exits 77 (skipped) when a tool it needs is not installed.
set -euo pipefail

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
need_tool() {
  command -v "$1" >/dev/null || { echo "$1 is not installed (bash scripts/setup.sh test)" >&2; exit 77; }
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../install/appstream.sh
source "$here/../install/appstream.sh"

# The one .deb that a package build left in <build-dir>/package.
built_deb() {
  local debs=("$1"/package/ziruded_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package in $1/package: build it first" >&2; exit 1; }
  echo "${debs[0]}"
}

# Says which parts of two packages differ, to point at the cause.
explain_difference() {
  local a b scratch=$3 member
  a=$(realpath "$1"); b=$(realpath "$2")
  rm -rf "$scratch/a" "$scratch/b"; mkdir -p "$scratch/a" "$scratch/b"
  (cd "$scratch/a" && ar x "$a") && (cd "$scratch/b" && ar x "$b")
  diff <(ar tv "$a") <(ar tv "$b") >&2 || true
  for member in "$scratch"/a/*; do
    member=$(basename "$member")
    cmp -s "$scratch/a/$member" "$scratch/b/$member" && continue
    echo "differs: $member" >&2
    case "$member" in
      *.tar.*) diff <(tar tvf "$scratch/a/$member") <(tar tvf "$scratch/b/$member") >&2 || true
               mkdir -p "$scratch/a/x" "$scratch/b/x"
               tar xf "$scratch/a/$member" -C "$scratch/a/x"; tar xf "$scratch/b/$member" -C "$scratch/b/x"
               diff -r "$scratch/a/x" "$scratch/b/x" >&2 || true ;;
    esac
  done
}

case "${1:-}" in
  build)
    need_tool dpkg-buildflags; need_tool dpkg-shlibdeps
    rm -rf "$3"
    bash "$2/scripts/package.sh" "$3" >/dev/null ;;

  lintian)
    need_tool lintian
    deb=$(built_deb "$2")
    # Lintian's appstreamcli validate-tree fails on AppStream 1.0's complaints that
    # appstream_validate lets pass (see appstream.sh): its tag is left out there, and the
    # unpacked tree is validated here instead, strict.
    suppress=()
    if command -v appstreamcli >/dev/null && appstream_1_0_or_later; then
      suppress=(--suppress-tags appstream-metadata-validation-failed)
      tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
      dpkg-deb -x "$deb" "$tree"
      appstream_validate validate-tree "$tree" || fail "appstreamcli rejected the package's tree"
    fi
    lintian --fail-on error,warning "${suppress[@]}" "$deb" || fail "lintian reports an error or a warning"
    echo "pedantic and informational tags, overrides included (none fail the test):"
    lintian -I --pedantic --show-overrides "$deb" || true ;;

  contents)
    need_tool dpkg-deb
    deb=$(built_deb "$2")
    root=$3/root
    rm -rf "$root"; mkdir -p "$root"
    dpkg-deb -x "$deb" "$root"
    bash "$here/../install/check_install.sh" tree "$root/usr" /usr games || fail "the unpacked package"
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in section games"
    [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "names a home page the project does not have"
    # The Qt built against is the one installed here: its exact ABI, as its core package provides
    # it (Debian 12: libqt6core6, qt6-base-abi; 13: libqt6core6t64, qt6-base-private-abi).
    arch=$(dpkg --print-architecture)
    qt_core=$(dpkg-query -W -f '${db:Status-Status} ${Provides}\n' "libqt6core6:$arch" "libqt6core6t64:$arch" \
              2>/dev/null || true)
    abi=$(sed -n 's/^installed //p' <<<"$qt_core" | grep -o 'qt6-base\(-private\)\?-abi (= [^)]*)' || true)
    if [ -z "$abi" ] || [ "$(wc -l <<<"$abi")" -ne 1 ]; then
      fail "no one installed Qt core package provides Qt's ABI: ${qt_core:-neither libqt6core6 nor libqt6core6t64}"
    else
      case ", $(dpkg-deb -f "$deb" Depends), " in *", $abi, "*) ;; *) fail "Depends lacks $abi" ;; esac
    fi
    twice=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//' | sort | uniq -d)
    [ -z "$twice" ] || fail "Depends names twice: $twice"
    case ", $(dpkg-deb -f "$deb" Recommends), " in *", qt6-wayland, "*) ;; *) fail "does not recommend qt6-wayland" ;; esac
    zcat "$root/usr/share/doc/ziruded/changelog.Debian.gz" >"$3/changelog"
    version=$(dpkg-parsechangelog -l "$3/changelog" -S Version)
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] \
      || fail "version $(dpkg-deb -f "$deb" Version), but the changelog's latest is $version"
    # Every member root:root, folders and the program 755, the rest 644.
    while read -r mode owner _ _ _ path; do
      want=-rw-r--r--
      case "$path" in */ | ./usr/games/ziruded) want=${mode:0:1}rwxr-xr-x ;; esac
      [ "$mode" = "$want" ] || fail "$path has mode $mode, want $want"
      [ "$owner" = root/root ] || fail "$path belongs to $owner"
    done < <(dpkg-deb -c "$deb")
    file -b "$root/usr/games/ziruded" | grep -q ', stripped' || fail "the program is not stripped" ;;

  reproducible)
    need_tool dpkg-buildflags; need_tool dpkg-shlibdeps
    src=$2 first=$(built_deb "$3") scratch=$4
    rm -rf "$scratch"
    # Another folder, of another length; files with new times; .git too, for the commit's date.
    copy=$scratch/elsewhere/source-copy
    mkdir -p "$copy"
    tar -C "$src" --exclude='./build*' -cf - . | tar -C "$copy" -xmf -
    second=$(umask 077; export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
             bash "$copy/scripts/package.sh" "$scratch/elsewhere/build")
    if cmp "$first" "$second"; then
      echo "same bytes: $(sha256sum <"$first" | cut -d' ' -f1)"
    else
      fail "two builds of the same tree differ"
      explain_difference "$first" "$second" "$scratch"
    fi ;;

  *)
    echo "usage: $0 build SOURCE BUILD | lintian BUILD | contents BUILD SCRATCH" \
         "| reproducible SOURCE BUILD SCRATCH" >&2
    exit 2 ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $1"
