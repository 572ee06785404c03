#!/usr/bin/env bash
# The program walked as a player walks it: the first run's settings, then from the title through
# the main menu, the sub-menu, the collection and the staff roll back to the main menu, both
# stories to their end, the lecture, the bonus export and the spoiler guard, with a few pixels
# of each screen probed in its screenshot.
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
# run SAVE_DIR SCRIPT: runs the program headless on the sample game; fails on any error.
run() {
  printf '%s\n' "$2" >"$work/script"
  "$zelmana" "$game" --save-dir "$1" --headless --script "$work/script" 2>"$work/err" ||
    fail "status $?: $(cat "$work/err")"
}
# probe CHECK...: each CHECK is a Python expression over shot(NAME) (pixels by [y][x]) and
# state(NAME) (a dump).
probe() {
  python3 - "$work" "$@" <<'PY'
import json, os, sys
sys.path.insert(0, os.environ["PROBE_LIB"])
from png_pixels import png_pixels
work = sys.argv[1]
shots, states = {}, {}
def shot(name):
    if name not in shots:
        shots[name] = png_pixels(os.path.join(work, name + ".png"))[2]
    return shots[name]
def state(name):
    if name not in states:
        states[name] = json.load(open(os.path.join(work, name + ".json"), encoding="utf-8"))
    return states[name]
def inverted(a, b):
    return all(x ^ y == 255 for x, y in zip(a, b))
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
for check in sys.argv[2:]:
    if not eval(check):
        sys.exit("probe failed: " + check)
PY
}
export PROBE_LIB=$here

# spaces N: N presses of Space, which end a scene's key waits and do nothing in the lists.
spaces() { for _ in $(seq "$1"); do printf 'press Space 60\nwait 140\n'; done; }

# The first run asks the speed, then the font, writes both files and shows the copyright.
mkdir -p "$work/first"
run "$work/first" "until SelectContext=12 1000
shot $work/speed.png
press Down
press Return
press Down
press Down
press Return
until EventNo=1 1000
dump $work/first.json"
probe 'shot("speed")[218][573] == WHITE' 'shot("speed")[250][573] == BLACK' \
  'state("first")["SpeedClass"] == 1 and state("first")["FontChoice"] == 2' \
  'state("first")["VisibleSurfaces"] == []' || fail "settings"
[ "$(od -An -tx1 "$work/first/D_System" | tr -d ' \n')" = "20210d0a20200d0a20200d0a" ] ||
  fail "the save file holds $(od -An -tx1 "$work/first/D_System")"
grep -q "^ 2 " "$work/first/fontcfg.txt" || fail "fontcfg.txt: $(cat -A "$work/first/fontcfg.txt")"

# A later run, with the greeting and a story seen: title, main menu, sub-menu, collection.
mkdir -p "$work/later"
printf '  \r\n !\r\n !\r\n' >"$work/later/D_System"
cp "$here/../fixtures/fontcfg.txt" "$work/later/fontcfg.txt"
run "$work/later" "until EventNo=2 60000
until SceneStep=4 10000
press Return
until SelectContext=3 10000
shot $work/menu.png
dump $work/menu.json
press Right
shot $work/menu2.png
press Right
press Return
until SelectContext=5 5000
shot $work/sub.png
dump $work/sub.json
press Shift
until SelectContext=3 5000
dump $work/back.json
press Return
until SelectContext=4 10000
shot $work/collection.png
dump $work/collection.json
press Shift
until SelectContext=3 10000
press Right
press Right
press Right
press Return
until RunMode=7 10000
wait 3000
shot $work/roll.png
until CreditsRow=141 200000
wait 1000
shot $work/end.png
press Return
until RunMode=3 10000
dump $work/after.json"
# Panel 1 inverted at first, then panel 2; the title above them.
probe 'inverted(shot("menu")[270][106], shot("menu2")[270][106])' \
  'inverted(shot("menu")[270][282], shot("menu2")[270][282])' \
  'shot("menu")[270][450] == shot("menu2")[270][450]' \
  'state("menu")["MusicFile"] == "midi\\menu.dsm"' \
  'state("menu")["VisibleSurfaces"] == ["Menu_W", "Mode_W1", "Mode_W2", "Mode_W3", "Mode_W4"]' ||
  fail "main menu"
probe 'state("sub")["VisibleSurfaces"] == ["SubMode_W1", "SubMode_W2", "SubMode_W3", "Choice1"]' \
  'state("back")["MenuCursor"] == 0 and state("back")["BackToMainMenu"] == 0' || fail "sub-menu"
# The collection: thumbnail 1 highlighted (white corner), the others black with red text.
probe 'shot("collection")[148][84] == WHITE' 'shot("collection")[148][300] == BLACK' \
  'any(p[0] > 128 and p[1] == 0 and p[2] == 0 for p in shot("collection")[200][290:450])' \
  'state("collection")["MusicFile"] == "midi\\zelmana.dsm"' || fail "collection"
# The roll shows text over its background; its end the button in the corner, then the menu.
probe 'shot("roll")[527][719] != shot("end")[527][719]' \
  'state("after")["MusicFile"] == "midi\\menu.dsm"' \
  'state("after")["VisibleSurfaces"][0] == "Menu_W"' || fail "staff roll"
# From a save that has seen the greeting and no story: both stories to their end, the lecture,
# the bonus export to drive E (the font settings name it), and, before any story, the spoiler
# guard.
mkdir -p "$work/stories" "$work/guard" "$work/drive"
for folder in stories guard; do
  printf ' !\r\n !\r\n  \r\n' >"$work/$folder/D_System"
  cp "$here/../fixtures/fontcfg.txt" "$work/$folder/fontcfg.txt"
done
menu="until SelectContext=3 20000
until RunMode=3 20000
press Left
press Left
press Left"
export ZELMANA_DRIVE_E=$work/drive
run "$work/guard" "until EventNo=2 60000
until SceneStep=4 10000
press Return
$menu
press Right
press Right
press Right
press Return
until EventNo=6 20000
until VisibleSurfaces=[\"msgbx\"] 20000
shot $work/guard.png
$(spaces 60)
$menu
dump $work/guard.json"
probe 'state("guard")["StorySeen"] == 0 and state("guard")["RunMode"] == 3' \
  'any(p != BLACK for p in shot("guard")[460][40:700])' || fail "spoiler guard"
run "$work/stories" "until EventNo=2 60000
until SceneStep=4 10000
press Return
$menu
press Return
until SelectContext=4 20000
press Return
until RunMode=4 20000
$(spaces 10)
shot $work/story1.png
$(spaces 300)
until SelectContext=4 120000
until RunMode=3 20000
dump $work/story1.json
press Shift
$menu
press Right
press Return
until SelectContext=4 20000
until RunMode=3 20000
press Return
until RunMode=4 20000
$(spaces 300)
until SelectContext=4 120000
until RunMode=3 20000
dump $work/story2.json
press Shift
$menu
press Right
press Right
press Return
until SelectContext=5 20000
until RunMode=3 20000
press Right
press Return
until EventNo=4 20000
$(spaces 300)
until SelectContext=5 120000
until RunMode=3 20000
dump $work/lecture.json
press Left
press Left
press Right
press Right
press Return
until EventNo=1024 20000
$(spaces 300)
until SelectContext=5 120000
until RunMode=3 20000
dump $work/bonus.json"
probe 'state("story1")["StorySeen"] == 1 and state("story1")["AdultVariant"] == 0' \
  'any(p != BLACK for p in shot("story1")[460][40:700])' \
  'state("story2")["AdultVariant"] == 1 and state("story2")["SelectContext"] == 4' \
  'state("lecture")["EventNo"] == 4 and state("lecture")["SelectContext"] == 5' \
  'state("bonus")["EventNo"] == 1024 and state("bonus")["SelectContext"] == 5' ||
  fail "stories, lecture and bonus export"
[ "$(ls "$work/drive" | grep -c '\.png$')" = 29 ] || fail "the export wrote $(ls "$work/drive")"
echo "ok"
