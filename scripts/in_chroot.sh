#!/usr/bin/env bash
# `in_chroot.sh [prepare|test] RELEASE [DIR]`: the README's test command on another Debian
# release, in a chroot made with debootstrap from the mirror this machine's apt uses (kept in DIR,
# by default build-RELEASE, and reused if it is there). `prepare` makes it and installs the
# packages, with the network; `test` does that too, then runs the test command in a network
# namespace of its own, so that its X and Wayland servers cannot meet this machine's through
# abstract sockets on the same display numbers.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: $0 [prepare|test] RELEASE [DIR]"
step=${1:?$usage}
case "$step" in prepare | test) ;; *) echo "$usage" >&2; exit 2 ;; esac
release=${2:?$usage}
root=$(realpath -m "${3:-build-$release}")
src=/root/ziruded

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The first deb822 or one-line source of Debian's main archive that apt here uses.
mirror() {
    local uri
    uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list | grep -v -- '-security' | grep -oE 'https?://[^ ]*/debian/?' | head -n 1)
    echo "${uri:-http://deb.debian.org/debian}"
}

for tool in debootstrap unshare ip; do
    command -v "$tool" >/dev/null || {
        "${sudo[@]}" apt-get update -q
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            debootstrap util-linux iproute2
        break
    }
done

# Kept once debootstrap has made it whole: one that a stopped run left half-made is made anew,
# its mounts undone first, so that rm stays inside it.
made="$root/.debootstrap-done"
if [ ! -e "$made" ]; then
    echo "== making a Debian $release chroot in $root"
    for m in dev/shm dev/pts dev sys proc; do
        mountpoint -q "$root/$m" && "${sudo[@]}" umount -l "$root/$m"
    done
    "${sudo[@]}" rm -rf --one-file-system "$root"
    "${sudo[@]}" debootstrap --variant=minbase "$release" "$root" "$(mirror)"
    "${sudo[@]}" touch "$made"
fi

# Processes a test left behind would hold the mounts: end them with the chroot.
end_chroot() {
    set +e
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && "${sudo[@]}" kill -KILL "${p#/proc/}" 2>/dev/null
    done
    for m in dev/shm dev/pts dev sys proc; do
        mountpoint -q "$root/$m" && "${sudo[@]}" umount -l "$root/$m"
    done
}
trap end_chroot EXIT
for m in proc sys dev dev/pts dev/shm; do
    mountpoint -q "$root/$m" || "${sudo[@]}" mount --bind "/$m" "$root/$m"
done
"${sudo[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf"

# The tree as it stands here, without its build folders.
"${sudo[@]}" rm -rf "$root$src"
"${sudo[@]}" mkdir -p "$root$src"
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - -cf - | "${sudo[@]}" tar -xf - -C "$root$src"

in_root() {
    "${sudo[@]}" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb "$@"
}
echo "== Debian $(cat "$root/etc/debian_version"): installing the packages"
in_root chroot "$root" bash "$src/scripts/setup.sh" test
[ "$step" = test ] || exit 0
echo "== Debian $(cat "$root/etc/debian_version"): the test command, without a network"
in_root unshare --net --ipc sh -c \
    "ip link set lo up && exec chroot '$root' bash -c 'cd $src && bash scripts/test.sh'"
