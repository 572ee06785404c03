#!/usr/bin/env bash
# The bonus export of the program itself, headless, for drive E (the fixture's font settings):
# the folder of drive-e in the options file, ZELMANA_DRIVE_E over it, and, where the machine lets
# a test loop-mount a disk image in a private mount namespace, the medium the desktop shows
# under /media/USER, and no medium at all. Where the cards went is on stdout, a failure on
# stderr.
set -euo pipefail
zelmana=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The walk from the title to the bonus scene, through its three lines, to the copy's outcome.
cat >"$work/script" <<'SCRIPT'
until EventNo=2 60000
until SceneStep=4 30000
press Return
until SelectContext=3 30000
press Right
press Right
press Return
until SelectContext=5 30000
press Right
press Right
press Return
until EventNo=1024 30000
until SceneStep=4 30000
press Return
until SceneStep=6 30000
press Return
until SceneStep=8 30000
press Return
until SceneStep=500 30000
wait 1000
SCRIPT

# prepare CASE: a fresh save folder for the case and its options file $work/CASE.conf.
prepare() {
  mkdir -p "$work/$1.save"
  printf '  \r\n !\r\n !\r\n' >"$work/$1.save/D_System"
  cp "$here/../fixtures/fontcfg.txt" "$work/$1.save/fontcfg.txt"
  touch "$work/$1.conf"
}
# copy CASE [ENV...]: runs the export; stdout in $work/CASE.out, stderr in $work/CASE.err.
copy() {
  local name=$1
  shift
  prepare "$name"
  env "$@" "$zelmana" "$game" --save-dir "$work/$name.save" --config "$work/$name.conf" \
    --headless --script "$work/script" >"$work/$name.out" 2>"$work/$name.err" ||
    fail "$name: status $?: $(cat "$work/$name.err")"
}
cards() { find "$1" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l; }

mkdir -p "$work/stick" "$work/env"
printf 'drive-E = %s\n' "$work/stick" >"$work/file.conf"
copy file
[ "$(cards "$work/stick")" = 29 ] || fail "drive-E of the options file: $(cards "$work/stick") cards"
[ "$(cat "$work/file.out")" = "zelmana: the bonus pictures were copied to $work/stick" ] ||
  fail "drive-E of the options file printed: $(cat "$work/file.out")"

rm -f "$work/stick"/*.png
printf 'drive-e = %s\n' "$work/stick" >"$work/env.conf"
copy env ZELMANA_DRIVE_e="$work/env"
[ "$(cards "$work/env")/$(cards "$work/stick")" = 29/0 ] ||
  fail "ZELMANA_DRIVE_e over the options file: $(cards "$work/env") and $(cards "$work/stick")"

# The desktop's medium: only as root with loop devices, in a mount namespace of this test's
# own, where GIO's own volume monitor sees it (a desktop's daemons serve the system's mounts).
if [ "$(id -u)" != 0 ] || ! command -v mkfs.ext2 >/dev/null || ! unshare -m true 2>/dev/null ||
  [ ! -d /media ]; then
  echo "ok (the removable medium cases skipped: they need root, unshare, mkfs.ext2 and /media)"
  exit 0
fi
truncate -s 4M "$work/stick.img"
mkfs.ext2 -q "$work/stick.img"
user=$(id -un)
# onMedia CASE IMAGE|-: the export with /media/USER/STICK holding the image, or nothing mounted;
# the cards on it are counted in $work/CASE.count. Status 77 when the mount was refused.
onMedia() {
  prepare "$1"
  unshare -m --propagation private bash -c '
    stick=$1 image=$2 out=$3
    shift 3
    mount -t tmpfs tmpfs /media || exit 77
    mkdir -p "$stick"
    if [ "$image" != - ]; then mount -o loop "$image" "$stick" || exit 77; fi
    GIO_USE_VOLUME_MONITOR=unix "$@" >"$out.out" 2>"$out.err" || exit $?
    find "$stick" -maxdepth 1 -name "*.png" | wc -l >"$out.count"
  ' onMedia "/media/$user/STICK" "$2" "$work/$1" "$zelmana" "$game" \
    --save-dir "$work/$1.save" --config "$work/$1.conf" --headless --script "$work/script"
}

set +e
onMedia medium "$work/stick.img"
status=$?
set -e
if [ "$status" = 77 ]; then
  echo "ok (the removable medium cases skipped: loop-mounting an image was refused)"
  exit 0
fi
[ "$status" = 0 ] || fail "the medium: status $status: $(cat "$work/medium.err")"
[ "$(cat "$work/medium.count")" = 29 ] || fail "the medium holds $(cat "$work/medium.count") cards"
[ "$(cat "$work/medium.out")" = "zelmana: the bonus pictures were copied to /media/$user/STICK" ] ||
  fail "the medium printed: $(cat "$work/medium.out")"

onMedia none - || fail "no medium: status $?: $(cat "$work/none.err")"
[ "$(cat "$work/none.count")" = 0 ] || fail "no medium, yet $(cat "$work/none.count") cards"
[ "$(cat "$work/none.out")" = "" ] || fail "no medium printed on stdout: $(cat "$work/none.out")"
[ "$(grep -c 'bonus pictures' "$work/none.err")" = 1 ] ||
  fail "no medium told other than once: $(cat "$work/none.err")"
grep -q "^zelmana: the bonus pictures were not copied: no removable medium for drive E " \
  "$work/none.err" || fail "no medium: stderr $(cat "$work/none.err")"
echo "ok"
