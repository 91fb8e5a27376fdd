#!/usr/bin/env bash
# A minimal Debian 12 in a folder, to check that ./kit sets up a fresh machine: debootstrap's
# minbase variant with git alone added, entered with /proc, /sys, /dev, /dev/pts and /dev/shm
# mounted and a clean environment (no variables of the calling shell leak in).
#
#   tools/debian_chroot.sh create DIR [--mirror URL]   debootstrap + git (a few minutes, ~400 MB)
#   tools/debian_chroot.sh run DIR COMMAND...           COMMAND as root inside, via bash -c
#   tools/debian_chroot.sh remove DIR                   unmounts everything and deletes DIR
#
# Needs root and debootstrap on the host (apt-get install debootstrap).
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: tools/debian_chroot.sh create DIR [--mirror URL]
       tools/debian_chroot.sh run DIR COMMAND...
       tools/debian_chroot.sh remove DIR

A minimal Debian 12 (bookworm, debootstrap --variant=minbase) in DIR with git added, for checking
that the repository's own scripts install everything a fresh machine lacks.

  create   makes DIR (must not exist yet or be empty), installs git inside
  run      mounts /proc, /sys, /dev, /dev/pts, /dev/shm into DIR (once) and runs COMMAND with
           bash -c as root, with only HOME, PATH and TERM set; the working folder is /root
  remove   unmounts what run mounted and deletes DIR

Options:
  --mirror URL   the Debian mirror for create (default http://deb.debian.org/debian)
  -h, --help     this text

Needs root and debootstrap (apt-get install debootstrap).
EOF
}

fail() { echo "debian_chroot.sh: $*" >&2; exit 1; }

[ $# -ge 1 ] || { usage >&2; exit 2; }
case "$1" in -h|--help) usage; exit 0 ;; esac
cmd="$1"; shift
[ $# -ge 1 ] || fail "$cmd needs a folder (see --help)"
dir="$1"; shift
[ "$(id -u)" = 0 ] || fail "needs root"

mounts=(proc sys dev dev/pts dev/shm)

mount_all() {
  local d
  d="$(realpath "$dir")"
  mountpoint -q "$d/proc" || mount -t proc proc "$d/proc"
  mountpoint -q "$d/sys" || mount -t sysfs sysfs "$d/sys"
  mountpoint -q "$d/dev" || mount --bind /dev "$d/dev"
  mountpoint -q "$d/dev/pts" || mount --bind /dev/pts "$d/dev/pts"
  mkdir -p "$d/dev/shm"
  mountpoint -q "$d/dev/shm" || mount -t tmpfs -o mode=1777 shm "$d/dev/shm"
}

unmount_all() {
  local d i
  d="$(realpath "$dir")"
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    mountpoint -q "$d/${mounts[i]}" && umount "$d/${mounts[i]}"
  done
  return 0
}

inside() {
  chroot "$dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root && $1"
}

case "$cmd" in
  create)
    mirror=http://deb.debian.org/debian
    while [ $# -gt 0 ]; do
      case "$1" in
        --mirror) [ $# -ge 2 ] || fail "--mirror needs a value"; mirror="$2"; shift 2 ;;
        *) fail "unknown option '$1'" ;;
      esac
    done
    command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then fail "$dir exists and is not empty"; fi
    mkdir -p "$dir"
    echo "debootstrap: bookworm minbase into $dir from $mirror"
    debootstrap --variant=minbase bookworm "$dir" "$mirror"
    [ -s "$dir/etc/resolv.conf" ] || cp /etc/resolv.conf "$dir/etc/resolv.conf"
    mount_all
    inside "apt-get update -q && apt-get install -y -q --no-install-recommends git"
    echo "ready: $dir (git $(inside 'git --version' | cut -d' ' -f3))"
    ;;
  run)
    [ $# -ge 1 ] || fail "run needs a command"
    [ -x "$dir/bin/bash" ] || fail "$dir holds no Debian (make it with: create $dir)"
    mount_all
    inside "$*"
    ;;
  remove)
    [ -d "$dir" ] || fail "$dir is not a folder"
    unmount_all
    for m in "${mounts[@]}"; do
      mountpoint -q "$dir/$m" && fail "$dir/$m is still mounted"
    done
    rm -rf --one-file-system "$dir"
    echo "removed $dir"
    ;;
  *) fail "unknown command '$cmd' (see --help)" ;;
esac
