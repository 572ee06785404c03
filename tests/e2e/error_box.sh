#!/usr/bin/env bash
# In a window, an error that keeps the game from starting is shown in a message box with the
# same line as on stderr; Enter closes it and the program ends with that error's status.
set -euo pipefail
zelmana=$1
source "$(dirname "$0")/lib/xvfb.sh"

start_xvfb 1024x768x24

# A folder without the game's files.
mkdir "$work/not-a-game"
"$zelmana" "$work/not-a-game" --no-config --save-dir "$work/save" >"$work/out" 2>"$work/err" &
zel=$!
pids+=("$zel")
# The box's top-level window, by its title (xdotool cannot read a UTF-8 title type).
findBox() {
  box=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"zelmana\":" { print $1; exit }')
  [ -n "$box" ]
}
waitfor 20 findBox || fail "no message box titled zelmana"
[ "$(cat "$work/err")" = "zelmana: $work/not-a-game is not a game folder: it holds none of the game's font or pictures" ] ||
  fail "stderr: $(cat "$work/err")"
sleep 0.5
kill -0 "$zel" 2>/dev/null || fail "the program did not wait for the box to be closed"
[ ! -e "$work/save" ] || fail "the save folder was made"

xdotool mousemove --window "$box" 5 5
xdotool windowfocus --sync "$box" 2>/dev/null || true
closeBox() {
  xdotool key Return
  sleep 0.3
  ! kill -0 "$zel" 2>/dev/null
}
waitfor 5 closeBox || fail "Enter did not close the box"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 1 ] || fail "status $status after the box, not 1"

# The same error in a scripted run: no box, the program ends at once.
set +e
timeout 20 "$zelmana" "$work/not-a-game" --no-config --save-dir "$work/save" \
  --script /dev/null 2>"$work/err"
status=$?
set -e
[ "$status" = 1 ] || fail "scripted run: status $status, not 1 (124: it waited on a box)"
echo ok
