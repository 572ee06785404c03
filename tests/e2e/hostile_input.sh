#!/usr/bin/env bash
# Hostile input from the command line and the folders: every failure is an exit status and one
# line on stderr, never a silent success, a hang or a partial file.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir "$work/save"
printf 'wait 10\n' >"$work/script"

# check NAME STATUS PATTERN: the status of the last run, and PATTERN in its one line of stderr
check() {
  [ "$status" = "$2" ] || fail "$1: status $status, not $2: $(cat "$work/err")"
  if [ -n "$3" ]; then
    grep -q -- "$3" "$work/err" || fail "$1: no '$3' in: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "$1: not one line: $(cat "$work/err")"
  fi
}
# start GAME SAVE [ARGS...]: a headless run, with a time limit that a hang would hit
start() {
  local game_dir=$1 save_dir=$2
  shift 2
  set +e
  timeout 60 "$zelmana" "$game_dir" --save-dir "$save_dir" --headless "$@" >/dev/null 2>"$work/err"
  status=$?
  set -e
}
# run [ARGS...]: the sample game
run() {
  start "$game" "$work/save" "$@"
}
# lines NAME STATUS PATTERN SCRIPT: runs SCRIPT from standard input
lines() {
  set +e
  printf '%s\n' "$4" | timeout 60 "$zelmana" "$game" --save-dir "$work/save" --headless \
    --script - >/dev/null 2>"$work/err"
  status=$?
  set -e
  check "$1" "$2" "$3"
}

# Scripts that cannot be read.
run --script "$work"
check "a folder as the script" 2 'cannot read the script .*: it is a folder'
run --script - <"$work"
check "a folder on standard input" 2 'standard input: it is a folder'
run --script - <&-
check "standard input closed" 2 'standard input: Bad file descriptor'
run --script /dev/zero
check "an endless script" 2 'larger than 16 MB'
run --script <(printf 'wait 10\n')
check "a script from a pipe" 0 ''

# Output that cannot be written completely.
lines "a shot on a full device" 1 '^zelmana: script line 2: cannot save /dev/full: No space left on device$' \
  "wait 10
shot /dev/full"
lines "a dump on a full device" 1 'cannot write /dev/full: No space left on device' "dump /dev/full"
lines "a shot into a missing folder" 1 "cannot save $work/none/a.png: No such file or directory" \
  "shot $work/none/a.png"
[ ! -e "$work/none" ] || fail "a missing folder was made"
run --script "$work/script" --audio-out /dev/full
check "music on a full device" 1 'writing /dev/full failed: No space left on device'

# A full file system (a private mount, when the system allows one): no partial file is left.
if unshare -m true 2>/dev/null; then
  mkdir "$work/small"
  set +e
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$1" || exit 99
    head -c 200000 /dev/zero >"$1/fill" 2>/dev/null
    printf "shot %s/a.png\n" "$1" | timeout 60 "$2" "$3" --save-dir "$4" --headless --script - \
      >/dev/null 2>"$5"
    echo $? >"$5.status"
    ls "$1" >"$5.files"' _ "$work/small" "$zelmana" "$game" "$work/save" "$work/err"
  set -e
  if [ -f "$work/err.status" ]; then
    status=$(cat "$work/err.status")
    check "a shot on a full file system" 1 'No space left on device'
    [ "$(cat "$work/err.files")" = "fill" ] || fail "a partial shot is left: $(cat "$work/err.files")"
  fi
fi

# A folder without the game's files is not played with a black window.
mkdir "$work/empty"
start "$work/empty" "$work/save" --script "$work/script"
check "an empty game folder" 1 'is not a game folder'

# A link under the lock's name never leads to the save file.
mkdir "$work/linked"
printf ' "\r\n !\r\n  \r\n' >"$work/linked/D_System"
cp "$work/linked/D_System" "$work/saved"
ln -s D_System "$work/linked/.zelmana.lock"
start "$game" "$work/linked" --script "$work/script"
check "a link as the lock" 1 'is a symbolic link, not a lock file'
cmp -s "$work/saved" "$work/linked/D_System" || fail "the save file changed through the lock's link"

echo "ok"
