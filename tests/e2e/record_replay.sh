#!/usr/bin/env bash
# --record as a player uses it: a run from a saved state recorded, then replayed headless
# without --save-dir: the replay reaches the same state in a folder of its own and leaves the
# player's saves alone. A recording for another version or game folder warns once; a damaged
# one is refused by its line with nothing run or written; an unwritable path stops the start.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The player's own save folder, where the bundled game saves without --save-dir.
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/zelmana"
printf ' "\r\n !\r\n !\r\n' >"$XDG_DATA_HOME/zelmana/D_System"
# Font settings with no drive: the bonus export writes into the save folder.
python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().replace(b"\r\nE\r\n", b"\r\n\r\n"))' \
  "$(dirname "$0")/../fixtures/fontcfg.txt" "$XDG_DATA_HOME/zelmana/fontcfg.txt"
cp "$XDG_DATA_HOME/zelmana/fontcfg.txt" "$work/fontcfg.txt"
saves() { (cd "$XDG_DATA_HOME/zelmana" && find . -type f ! -name .zelmana.lock -exec md5sum {} + | sort); }
before=$(saves)

# A run on the bundled game from the player's saves, recorded: the menus, then the bonus
# export, which copies the cards into the save folder (the drive is left empty).
{
  printf '%s\n' "until EventNo=2 60000" "until SceneStep=4 10000" "press Return" \
    "until SelectContext=3 10000" "press Right" "press Right" "press Return" \
    "until SelectContext=5 5000" "press Right" "press Right" "press Return" \
    "until EventNo=1024 10000"
  for step in 4 6 8 12 16 18 20 22 24 26 28 30; do
    printf '%s\n' "until SceneStep=$step 30000" "press Return"
  done
  printf '%s\n' "until SelectContext=5 30000" "dump $work/run.json"
} >"$work/script"
"$zelmana" --headless --script "$work/script" --record "$work/rec.txt" 2>"$work/err" ||
  fail "the recorded run: status $? $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the recorded run said: $(cat "$work/err")"
grep -q '^saved D_System 2022' "$work/rec.txt" || fail "the save file is not in the recording"
grep -q '^recorded ' "$work/rec.txt" || fail "no recorded line"
[ "$(tail -n1 "$work/rec.txt")" = quit ] || fail "the recording ends with $(tail -n1 "$work/rec.txt")"
after=$(saves)
[ -f "$XDG_DATA_HOME/zelmana/Devil_S_14.png" ] || fail "the run did not export the cards"

# Replayed: a dump after the recording's last line shows the same state.
{ sed '$d' "$work/rec.txt"; echo "dump $work/replay.json"; } >"$work/replay.txt"
mkdir -p "$work/tmp"
TMPDIR=$work/tmp "$zelmana" --headless --script "$work/replay.txt" 2>"$work/err" ||
  fail "the replay: status $? $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the replay said: $(cat "$work/err")"
python3 - "$work/run.json" "$work/replay.json" <<'PY' || fail "the replay's state differs"
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:])
# The clock: a recording keeps whole milliseconds, so within one frame tick.
diff = {k: (a[k], b[k]) for k in a if a[k] != b[k] and not (k == "Time" and abs(a[k] - b[k]) < 50)}
sys.exit("differs: %s" % diff if diff else 0)
PY
[ "$(saves)" = "$after" ] || fail "the replay touched the player's save folder"
[ -z "$(ls -A "$work/tmp")" ] || fail "the replay left $(ls "$work/tmp") behind"

# Another version and another game folder: one warning, then the replay runs.
cp -r "$game" "$work/game"
printf 'x' >>"$work/game/se/$(ls "$work/game/se" | head -n1)"
sed 's/^recorded [^ ]*/recorded 0.0.1/' "$work/replay.txt" >"$work/old.txt"
"$zelmana" "$work/game" --headless --script "$work/old.txt" --save-dir "$work/asked" 2>"$work/err" ||
  fail "the replay elsewhere: status $? $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "made by zelmana 0.0.1 .* and on another game folder" "$work/err" ||
  fail "the warning: $(cat "$work/err")"
# Asked with --save-dir, the replay restores its start there.
cmp -s "$work/asked/fontcfg.txt" "$work/fontcfg.txt" || fail "--save-dir was not restored"

# Damaged recordings: status 2 and one line naming the line; nothing is run or written.
check_refused() { # NAME TEXT-FILE EXPECTED
  rm -rf "$work/refused"
  set +e
  "$zelmana" --headless --script "$2" --save-dir "$work/refused" --record "$work/again.txt" \
    2>"$work/err"
  local status=$?
  set -e
  [ $status = 2 ] || fail "$1: status $status"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "$3" "$work/err" || fail "$1: $(cat "$work/err")"
  [ ! -e "$work/refused" ] && [ ! -e "$work/again.txt" ] || fail "$1: something was written"
}
head -c -3 "$work/replay.txt" >"$work/cut.txt"
check_refused "cut short" "$work/cut.txt" "line $(wc -l <"$work/replay.txt"): the recording ends in the middle"
sed '0,/^saved D_System/s/^saved D_System 20/saved D_System 2/' "$work/replay.txt" >"$work/bytes.txt"
check_refused "damaged bytes" "$work/bytes.txt" "line [0-9]*: the bytes of D_System are damaged"
sed '0,/^wait/s/^wait.*/wait soon/' "$work/replay.txt" >"$work/wait.txt"
check_refused "damaged wait" "$work/wait.txt" "line [0-9]*: \"soon\" is not a time"

# An unwritable recording: one line, status 1, before anything starts.
mkdir -p "$work/ro"
chmod a-w "$work/ro"
set +e
"$zelmana" --headless --script "$work/script" --save-dir "$work/s2" --record "$work/ro/x/rec.txt" 2>"$work/err"
status=$?
set -e
[ $status = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q "cannot write the recording" "$work/err" ||
  fail "unwritable: status $status, $(cat "$work/err")"
[ ! -e "$work/run2.json" ] || fail "unwritable: the run went on"
echo ok
