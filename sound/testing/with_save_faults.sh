#!/usr/bin/env bash
# Runs a test program beside files that make a save fail and that only a
# shell (as root) can make, and takes them down again whatever the test does:
#   QUENDREL_FULL_TARGET       old.bin on a 256 KiB tmpfs filled to the last page
#   QUENDREL_IMMUTABLE_TARGET  old.bin made immutable with chattr +i
#   QUENDREL_LINK              link.bin, a symbolic link to QUENDREL_LINKED_FILE
#                              (Windows programs under Wine cannot make one)
# A variable is left unset, with the reason on stderr, when its file cannot be
# made here; the tests then skip with that reason.
#   with_save_faults.sh COMMAND [ARGS...]
set -u
base=${TMPDIR:-/tmp}

# Mounts left by a run that was killed before it could clean up (a timeout).
while read -r _ mountpoint _; do
  case $mountpoint in
    "$base"/quendrel-faults-*/full)
      owner=${mountpoint#"$base"/quendrel-faults-}
      owner=${owner%%-*}
      if ! kill -0 "$owner" 2>/dev/null; then
        umount -l "$mountpoint" 2>/dev/null
        chattr -i "${mountpoint%/full}/immutable/old.bin" 2>/dev/null
        rm -rf "${mountpoint%/full}"
      fi
      ;;
  esac
done </proc/mounts

work=$(mktemp -d "$base/quendrel-faults-$$-XXXXXX")
cleanup() {
  chattr -i "$work/immutable/old.bin" 2>/dev/null
  if mountpoint -q "$work/full"; then umount "$work/full" || umount -l "$work/full"; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

old='the old file, which no failed save may touch'
note() { echo "with_save_faults: $*" >&2; }

mkdir "$work/full" "$work/immutable" "$work/linked"
if [ "$(id -u)" != 0 ]; then
  note "not root: no small file system to fill, no immutable file"
else
  if mount -t tmpfs -o size=256k tmpfs "$work/full" 2>/dev/null; then
    printf '%s' "$old" >"$work/full/old.bin"
    dd if=/dev/zero of="$work/full/filler" bs=4096 2>/dev/null
    if printf x 2>/dev/null >"$work/full/probe"; then
      note "the tmpfs did not fill up"
    else
      export QUENDREL_FULL_TARGET="$work/full/old.bin"
    fi
    rm -f "$work/full/probe"
  else
    note "mount -t tmpfs refused"
  fi
  printf '%s' "$old" >"$work/immutable/old.bin"
  if chattr +i "$work/immutable/old.bin" 2>/dev/null; then
    export QUENDREL_IMMUTABLE_TARGET="$work/immutable/old.bin"
  else
    note "chattr +i refused by the file system of $work"
  fi
fi
printf '%s' "$old" >"$work/linked/real.bin"
ln -s real.bin "$work/linked/link.bin"
export QUENDREL_LINK="$work/linked/link.bin" QUENDREL_LINKED_FILE="$work/linked/real.bin"

"$@"
