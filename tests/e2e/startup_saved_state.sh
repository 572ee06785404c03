#!/usr/bin/env bash
# Start-up with and without a saved state: the first event is requested only when both files
# read well and the speed class is 0..2; start-up and shutdown write neither file.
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
# run SAVE_DIR SCRIPT: runs the program headless on the sample game; sets $status.
run() {
  set +e
  printf '%s\n' "$2" | "$zelmana" "$game" --save-dir "$1" --headless --script - 2>"$work/err"
  status=$?
  set -e
}

# A sound saved state: event 1 at 50 ms with the saved values.
mkdir -p "$work/saved"
printf ' "\r\n !\r\n  \r\n' >"$work/saved/D_System"
cp "$here/../fixtures/fontcfg.txt" "$work/saved/fontcfg.txt"
run "$work/saved" "until RunMode=4 1000
dump $work/saved.json"
[ "$status" = 0 ] || fail "saved state: status $status: $(cat "$work/err")"
python3 - "$work/saved.json" <<'PY' || fail "saved state: $(cat "$work/saved.json")"
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
want = {"EventNo": 1, "SpeedClass": 2, "GreetingSeen": 1, "StorySeen": 0, "FontChoice": 1,
        "FontOffsetX": -3, "FontOffsetY": 10, "BonusDrive": "E", "TimerInterval": 50}
wrong = {k: s[k] for k in want if s[k] != want[k]}
assert not wrong, wrong
PY
[ "$(od -An -tx1 "$work/saved/D_System" | tr -d ' \n')" = "20220d0a20210d0a20200d0a" ] ||
  fail "the save file changed"
cmp -s "$here/../fixtures/fontcfg.txt" "$work/saved/fontcfg.txt" || fail "fontcfg.txt changed"

# No save file, a damaged one, and a speed class of 3: no event is requested; the settings
# screen is up and asks the speed question.
mkdir -p "$work/first" "$work/speed3" "$work/damaged"
printf ' #\r\n  \r\n  \r\n' >"$work/speed3/D_System"
cp "$here/../fixtures/fontcfg.txt" "$work/speed3/fontcfg.txt"
printf ' !\r\n\x82' >"$work/damaged/D_System"
for dir in first speed3 damaged; do
  run "$work/$dir" "until EventNo=1 500"
  [ "$status" = 3 ] || fail "$dir: event 1 was requested (status $status): $(cat "$work/err")"
  run "$work/$dir" "wait 200
dump $work/$dir.json"
  [ "$status" = 0 ] || fail "$dir: status $status: $(cat "$work/err")"
  python3 - "$work/$dir.json" <<'PY' || fail "$dir: not the settings screen: $(cat "$work/$dir.json")"
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
assert (s["RunMode"], s["SelectContext"], s["SettingsQuestion"]) == (3, 12, 0), s
assert s["VisibleSurfaces"] == ["ConfigrationS", "msgbx"], s["VisibleSurfaces"]
PY
done
[ ! -e "$work/first/D_System" ] && [ ! -e "$work/first/fontcfg.txt" ] ||
  fail "a first run wrote a settings file before the settings were given"
