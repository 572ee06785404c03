#!/usr/bin/env bash
# The headless script runner: exit statuses, bad lines, dumps, screenshots and the audio file.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# run SCRIPT [ARGS...]: runs the program headless on the sample game with a fresh save folder
# and SCRIPT on stdin. Sets $status and leaves stderr in $work/err.
run() {
  local script=$1
  shift
  set +e
  printf '%s\n' "$script" | "$zelmana" "$game" --save-dir "$work/save" --headless --script - "$@" \
    2>"$work/err"
  status=$?
  set -e
}

# A script that ends ends the program with 0, after its virtual time and no more.
run "wait 1500
dump $work/state.json"
[ "$status" = 0 ] || fail "wait+dump: status $status: $(cat "$work/err")"
python3 - "$work/state.json" <<'PY' || fail "dump: $(cat "$work/state.json")"
import json, sys
state = json.load(open(sys.argv[1], encoding="utf-8"))
fields = ["RunMode", "EventNo", "TransitionNo", "SceneStep", "SelectContext", "InputKey",
          "KeyAnswer", "MenuCursor", "SubMenuCursor", "CollectionColumn", "CollectionRow",
          "CollectionExit", "AdultVariant", "FromMainMenu", "BackToMainMenu", "SpeedClass",
          "GreetingSeen", "StorySeen", "FontChoice", "FontOffsetX", "FontOffsetY", "BonusDrive",
          "SettingsQuestion", "SettingsCursor", "EffectKind", "CreditsRow", "MusicPlaying",
          "MusicRepeat", "MusicFile", "LastSound", "MessageText", "TimerInterval", "Time",
          "VisibleSurfaces"]
missing = [f for f in fields if f not in state]
assert not missing, missing
assert state["Time"] == 1500, state["Time"]
assert isinstance(state["VisibleSurfaces"], list)
assert isinstance(state["MessageText"], str)
PY

# A key held across ticks is seen by the program: "any other key" is 20 until released.
run "wait 200
down F5
until InputKey=20 100
up F5
until InputKey=0 100"
[ "$status" = 0 ] || fail "key F5: status $status: $(cat "$work/err")"

# A bad line anywhere in a script file: status 2 and its line number, before anything runs.
# From a pipe the lines before it have run as they came.
printf '%s\n' "wait 10" "shot $work/shot.png" "# fine so far" "press Enter" >"$work/bad.script"
for from in file pipe; do
  rm -f "$work/shot.png"
  set +e
  if [ $from = file ]; then
    "$zelmana" "$game" --save-dir "$work/save" --headless --script "$work/bad.script" 2>"$work/err"
  else
    "$zelmana" "$game" --save-dir "$work/save" --headless --script - <"$work/bad.script" 2>"$work/err"
  fi
  status=$?
  set -e
  [ "$status" = 2 ] || fail "bad key from a $from: status $status"
  grep -q 'line 4: unknown key "Enter"' "$work/err" || fail "bad key message: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "more than one line: $(cat "$work/err")"
  if [ $from = file ]; then
    [ ! -e "$work/shot.png" ] || fail "the script file ran before it was checked"
  else
    [ -s "$work/shot.png" ] || fail "the lines before the bad one did not run"
  fi
done

# until not met in time: status 3 at the limit, saying what the value was.
run "until RunMode=99 700"
[ "$status" = 3 ] || fail "until: status $status"
grep -q 'line 1: RunMode is still .*, not 99, after 700 ms' "$work/err" ||
  fail "until message: $(cat "$work/err")"

# shot saves what a player sees: a 731 x 544 PNG that decodes.
run "wait 500
shot $work/shot.png
quit"
[ "$status" = 0 ] || fail "shot: status $status: $(cat "$work/err")"
python3 - "$work/shot.png" <<'PY' || fail "shot is not a 731x544 PNG"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
assert (width, height, depth) == (731, 544, 8), (width, height, depth)
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
channels = {2: 3, 6: 4}[colour]
assert len(zlib.decompress(idat)) == height * (1 + width * channels)
PY

# The audio of virtual time goes to a WAV of exactly that length.
run "wait 2000" --audio-out "$work/out.wav"
[ "$status" = 0 ] || fail "audio-out: status $status: $(cat "$work/err")"
python3 - "$work/out.wav" <<'PY' || fail "audio-out is not 2 s of 44.1 kHz stereo 16-bit"
import sys, wave
w = wave.open(sys.argv[1])
assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
assert w.getnframes() == 88200, w.getnframes()
PY

# An audio file that cannot be created is an error, not a silent loss.
run "wait 10" --audio-out "$work/no/such/folder/out.wav"
[ "$status" = 1 ] || fail "unwritable audio-out: status $status"

echo "ok"
