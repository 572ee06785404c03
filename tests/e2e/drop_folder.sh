#!/usr/bin/env bash
# A folder dropped on the window (XDND, as a file manager drops it) under Xvfb: a folder
# without the game's files is refused in one line and the game goes on; a game folder, or a
# file inside one, ends the run and starts the same process again on that folder, whose save
# folder it then locks, letting go of the one before.
set -euo pipefail
zelmana=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/lib/xvfb.sh"

start_xvfb 1024x768x24

# Two writable copies of the game, each its own save folder, and a folder that is no game.
cp -r "$game" "$work/first"
cp -r "$game" "$work/second"
mkdir "$work/not-a-game"

# The window of the process, by its caption (one at a time).
findWindow() {
  wid=$(xwininfo -root -children 2>/dev/null | awk '/"ゼルマナ"/ { print $1; exit }')
  [ -n "$wid" ]
}
locked() { ! flock -n "$1/.zelmana.lock" true; }

"$zelmana" "$work/first" --no-config >"$work/out" 2>"$work/err" &
zel=$!
pids+=("$zel")
waitfor 20 findWindow || fail "no window"
waitfor 10 locked "$work/first" || fail "the first game folder is not locked"
first=$wid

python3 "$here/xdnd_drop.py" "$wid" "$work/not-a-game" || fail "dropping the folder"
waitfor 5 grep -q 'not-a-game is not in a game folder' "$work/err" ||
  fail "no line about the folder without the game's files"
sleep 0.5
kill -0 "$zel" 2>/dev/null || fail "the program ended"
findWindow && [ "$wid" = "$first" ] || fail "the window changed for a folder that is no game"
locked "$work/first" || fail "the first game folder is no longer locked"

# A file inside the second game: the same process starts again on the second game.
python3 "$here/xdnd_drop.py" "$wid" "$work/second/font/word_t" || fail "dropping the file"
waitfor 20 locked "$work/second" || fail "the second game folder was never locked"
kill -0 "$zel" 2>/dev/null || fail "the program ended"
locked "$work/first" && fail "the first game folder is still locked"
waitfor 20 findWindow || fail "no window after the drop"

# It is still the program's window: its close button ends it with 0.
python3 "$here/lib/close_window.py" "$wid" || fail "could not send WM_DELETE_WINDOW"
waitfor 10 bash -c "! kill -0 $zel 2>/dev/null" || fail "the close button did not end the program"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 0 ] || fail "closed with status $status"
if grep -v -e 'not-a-game' -e 'no audio device' "$work/err" | grep -q .; then fail "unexpected lines"; fi
echo ok
