#!/usr/bin/env bash
# Mouse clicks through a real X server (Xvfb, xdotool) on a window at twice the picture's size:
# the middle button, the wheel and motion do nothing, a left click in the window's corner is
# Enter (the title goes on to the main menu), a left click in its middle chooses the first panel,
# and a right click is Shift (the collection is left). (The black bars of the full screen need a
# window manager to exist; the backend test clicks outside the picture instead.)
set -euo pipefail
zelmana=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/lib/xvfb.sh"
# field FILE NAME: a field of a dump.
field() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"
}

start_xvfb 1600x1200x24

# A later run (a story seen): the title waits for a key, then the main menu opens.
mkdir -p "$work/save"
printf '  \r\n !\r\n !\r\n' >"$work/save/D_System"
cp "$here/../fixtures/fontcfg.txt" "$work/save/fontcfg.txt"
cat >"$work/script" <<SCRIPT
until EventNo=2 60000
until SceneStep=4 30000
dump $work/title.json
wait 1500
dump $work/still.json
until SelectContext=3 30000
dump $work/menu.json
until SelectContext=4 30000
dump $work/collection.json
until CollectionExit=2 30000
quit
SCRIPT
"$zelmana" "$game" --save-dir "$work/save" --scale 2 --script "$work/script" \
  >"$work/out" 2>"$work/err" &
zel=$!
pids+=("$zel")

# The window at twice the picture's size, found again while SDL may still replace the first
# one it made (an accelerated renderer can need a window of its own).
WIDTH=none HEIGHT=none
sized() {
  findWindow "$zel" && eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" &&
    [ "$WIDTH x $HEIGHT" = "1462 x 1088" ]
}
waitfor 20 sized || fail "no window captioned ゼルマナ of 1462 x 1088 ($WIDTH x $HEIGHT)"

# The middle button, the wheel and motion are nothing: the title still waits.
waitfor 60 test -s "$work/title.json" || fail "the title never waited for a key"
xdotool mousemove 700 500 click 2 click 4 click 5 mousemove 20 20 mousemove 1400 1000
waitfor 10 test -s "$work/still.json" || fail "no dump after the other buttons"
[ "$(field "$work/still.json" SceneStep)/$(field "$work/still.json" InputKey)" = "4/0" ] ||
  fail "the other buttons reached the program: $(cat "$work/still.json")"

# A left click in the window's last pixel, bottom right, is Enter.
xdotool mousemove 1461 1087 click 1
waitfor 30 test -s "$work/menu.json" || fail "a left click did not go on from the title"

# A left click on the picture chooses the highlighted (first) panel: the collection.
sleep 0.5
xdotool mousemove 700 500 click 1
waitfor 30 test -s "$work/collection.json" || fail "a left click did not choose in the menu"

# A right click is Shift: the collection is left (cancelled).
sleep 0.5
xdotool click 3
waitfor 30 bash -c "! kill -0 $zel 2>/dev/null" || fail "a right click did not leave the collection"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 0 ] || fail "status $status"
echo "ok"
