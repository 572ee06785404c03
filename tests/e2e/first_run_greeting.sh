#!/usr/bin/env bash
# A first run after the settings were made: the copyright notice and the title, then the host's
# whole greeting read with Enter, which stores GreetingSeen = 1 in the save file; the next start
# reads it back.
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
# run SCRIPT: runs the program headless on the sample game with the save folder; sets $status.
run() {
  set +e
  printf '%s\n' "$1" | "$zelmana" "$game" --save-dir "$work/save" --headless --script - \
    2>"$work/err"
  status=$?
  set -e
}

# The settings were made at speed class 0; nothing has been seen yet.
mkdir -p "$work/save"
printf '  \r\n  \r\n  \r\n' >"$work/save/D_System"
cp "$here/../fixtures/fontcfg.txt" "$work/save/fontcfg.txt"

script="until EventNo=1 1000
shot $work/black.png
until SceneStep=4 5000
shot $work/copyright.png
until EventNo=2 10000
until SceneStep=4 5000
shot $work/title.png
dump $work/title.json
press Return 60
until EventNo=3 5000"
# The greeting: its first line at step 3, then a line on every odd step up to "終わり" at 117;
# each even step waits for a key.
for step in $(seq 4 2 116); do
  script+="
until SceneStep=$step 5000
press Return 60"
done
script+="
until MessageText=終わり 5000
dump $work/ending.json
press Return 60
until RunMode=6 5000
dump $work/end.json"
run "$script"
[ "$status" = 0 ] || fail "greeting: status $status: $(cat "$work/err")"

! cmp -s "$work/black.png" "$work/copyright.png" || fail "the copyright notice was not shown"
! cmp -s "$work/copyright.png" "$work/title.png" || fail "the title was not shown"

python3 - "$work" <<'PY' || fail "state: $(cat "$work/end.json")"
import json, sys
d = sys.argv[1]
title = json.load(open(d + "/title.json", encoding="utf-8"))
assert title["MusicFile"] == "midi\\title.dsm" and title["MusicRepeat"] == 1, title
ending = json.load(open(d + "/ending.json", encoding="utf-8"))
assert ending["MusicFile"] == "midi\\fin.dsm" and ending["MusicRepeat"] == 0, ending
end = json.load(open(d + "/end.json", encoding="utf-8"))
want = {"GreetingSeen": 1, "StorySeen": 0, "SpeedClass": 0, "TransitionNo": 2,
        "MusicFile": "", "VisibleSurfaces": []}
wrong = {k: end[k] for k in want if end[k] != want[k]}
assert not wrong, wrong
PY
[ "$(od -An -tx1 "$work/save/D_System" | tr -d ' \n')" = "20200d0a20210d0a20200d0a" ] ||
  fail "save file: $(od -An -tx1 "$work/save/D_System")"

# The next start reads GreetingSeen back from the save file.
run "until RunMode=4 1000
dump $work/next.json"
[ "$status" = 0 ] || fail "next start: status $status: $(cat "$work/err")"
python3 - "$work/next.json" <<'PY' || fail "next start: $(cat "$work/next.json")"
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
assert s["GreetingSeen"] == 1 and s["EventNo"] == 1, s
PY
