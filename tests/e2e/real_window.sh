#!/usr/bin/env bash
# The SDL backend in a real X server (Xvfb): caption, place and size of the window, its picture
# against the program's own screenshot, keys typed through the server, the close button, and a
# windowed script that ends with quit.
set -euo pipefail
zelmana=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/lib/xvfb.sh"

start_xvfb 1600x1200x24

# sameAsProgram WINDOW PNG SCALE: the window shows the program's screenshot, each pixel as a
# SCALE x SCALE block.
sameAsProgram() {
  xwd -silent -id "$1" -out "$work/window.xwd"
  PNG_LIB="$here" python3 - "$work/window.xwd" "$2" "$3" <<'PY'
import os, struct, sys
sys.path.insert(0, os.environ["PNG_LIB"])
from png_pixels import png_pixels

def xwd_pixels(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
    byte_order, bpp, line, ncolors = h[7], h[11], h[12], h[19]
    masks = h[14:17]
    assert fmt == 2 and bpp in (24, 32), (fmt, bpp)  # ZPixmap
    pos, step = header_size + ncolors * 12, bpp // 8
    endian = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        row = data[pos + y * line:pos + y * line + width * step]
        pixels = (int.from_bytes(row[i:i + step], endian) for i in range(0, len(row), step))
        rows.append([tuple((p & m) >> (m & -m).bit_length() - 1 for m in masks) for p in pixels])
    return width, height, rows

scale = int(sys.argv[3])
ww, wh, window = xwd_pixels(sys.argv[1])
pw, ph, program = png_pixels(sys.argv[2])
assert (ww, wh) == (731 * scale, 544 * scale), (ww, wh)
assert (pw, ph) == (731, 544), (pw, ph)
wrong = [(x, y) for y in range(wh) for x in range(ww) if window[y][x] != program[y // scale][x // scale]]
assert not wrong, "%d pixels differ, first at %s" % (len(wrong), wrong[0])
PY
}

# The program shows its first picture, saves its own screenshot, then waits for a key that the
# X server delivers, dumps its state and waits to be closed.
cat >"$work/script" <<SCRIPT
wait 3000
shot $work/program.png
until InputKey=20 30000
dump $work/keys.json
wait 600000
SCRIPT
"$zelmana" "$game" --save-dir "$work/save" --script "$work/script" >"$work/out" 2>"$work/err" &
zel=$!
pids+=("$zel")

waitfor 20 findWindow "$zel" || fail "no window captioned ゼルマナ"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH x $HEIGHT" = "731 x 544" ] || fail "window is $WIDTH x $HEIGHT"
[ "$X,$Y" = "0,0" ] || fail "window is at $X,$Y, not the top-left corner"

# What the window shows is what the program says a player sees.
waitfor 30 test -s "$work/program.png" || fail "no screenshot from the program"
sleep 0.5
sameAsProgram "$wid" "$work/program.png" 1 || fail "the window does not show the program's picture"

xdotool mousemove --window "$wid" 100 100
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# F12 is the player's: a screenshot in the save folder, its path on stdout, and the program
# never sees the key (it would be "any other key" and end the until below).
shotTaken() {
  xdotool key F12
  sleep 0.3
  test -n "$(ls "$work/save/screenshots" 2>/dev/null)"
}
waitfor 3 shotTaken || fail "F12 saved no screenshot"
shot=$(ls "$work/save/screenshots"/*.png)
[ "$(cat "$work/out")" = "$shot" ] || fail "printed $(cat "$work/out"), saved $shot"
sameAsProgram "$wid" "$shot" 1 || fail "the screenshot is not what the window shows"
sleep 0.5
[ ! -e "$work/keys.json" ] || fail "F12 reached the program: $(cat "$work/keys.json")"

# Keys typed on the X server's keyboard reach the program: F5 is "any other key" (20).
pressF5() {
  xdotool keydown F5
  sleep 0.3
  xdotool keyup F5
  test -s "$work/keys.json"
}
waitfor 3 pressF5 || fail "the program never saw the key"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["InputKey"] == 20' \
  "$work/keys.json" || fail "dump after the key: $(cat "$work/keys.json")"

# The close button (a window manager's WM_DELETE_WINDOW) ends the program with 0.
python3 "$here/lib/close_window.py" "$wid" || fail "could not send WM_DELETE_WINDOW"
waitfor 10 bash -c "! kill -0 $zel 2>/dev/null" || fail "the close button did not end the program"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 0 ] || fail "closed with status $status"
if grep -q 'X Error' "$work/err"; then fail "X errors"; fi
# Without an audio device: one warning line, none of the drivers' own chatter.
[ "$(grep -c 'no audio device' "$work/err")" -le 1 ] || fail "more than one line about audio"
if grep -q '^ALSA lib' "$work/err"; then fail "audio driver chatter on stderr"; fi

# Scaled by whole pixels; a windowed script goes on when the key comes and ends with quit.
cat >"$work/script2" <<SCRIPT
wait 2000
shot $work/program2.png
until InputKey=20 30000
quit
wait 600000
SCRIPT
"$zelmana" "$game" --save-dir "$work/save" --scale 2 --script "$work/script2" 2>"$work/err" &
zel=$!
pids+=("$zel")
waitfor 20 findWindow "$zel" || fail "no scaled window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH x $HEIGHT" = "1462 x 1088" ] || fail "scaled window is $WIDTH x $HEIGHT"
waitfor 30 test -s "$work/program2.png" || fail "no screenshot from the scaled program"
sleep 0.5
sameAsProgram "$wid" "$work/program2.png" 2 || fail "the scaled window does not show the picture"
xdotool mousemove --window "$wid" 100 100
xdotool windowfocus --sync "$wid" 2>/dev/null || true
quitByKey() {
  xdotool keydown F5
  sleep 0.3
  xdotool keyup F5
  ! kill -0 "$zel" 2>/dev/null
}
waitfor 3 quitByKey || fail "the script did not quit after the key"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 0 ] || fail "windowed script with quit: status $status"
echo "ok"
