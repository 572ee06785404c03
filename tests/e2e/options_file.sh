#!/usr/bin/env bash
# The options file in $XDG_CONFIG_HOME/zelmana: a bad line is one warning naming the file and
# the line, and the program still runs; --config names another file, which must be readable;
# --no-config reads none.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/config/zelmana" "$work/save"
printf '# my settings\nscale = 99\nmusic-volume = 50\n' >"$work/config/zelmana/zelmana.conf"
printf 'wait 10\n' >"$work/script"
run() {
  set +e
  XDG_CONFIG_HOME="$work/config" "$zelmana" "$game" --save-dir "$work/save" --headless \
    --script "$work/script" "$@" 2>"$work/err"
  status=$?
  set -e
}

run
[ "$status" = 0 ] || fail "a bad line stopped the program: $status: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line: $(cat "$work/err")"
grep -q "$work/config/zelmana/zelmana.conf line 2: scale takes a whole number" "$work/err" ||
  fail "the warning does not name the file and the line: $(cat "$work/err")"

run --no-config
[ "$status" = 0 ] && [ ! -s "$work/err" ] || fail "--no-config: $status: $(cat "$work/err")"

run --config "$work/missing.conf"
[ "$status" = 2 ] || fail "a missing --config file: status $status"
grep -q "cannot read the options file $work/missing.conf" "$work/err" ||
  fail "a missing --config file: $(cat "$work/err")"

# The game folder may come from the file; one on the command line wins.
printf 'game-dir = %s\n' "$work/nowhere" >"$work/other.conf"
set +e
"$zelmana" --config "$work/other.conf" --save-dir "$work/save" --headless \
  --script "$work/script" 2>"$work/err"
status=$?
set -e
[ "$status" = 1 ] && grep -q "no game folder at $work/nowhere" "$work/err" ||
  fail "game-dir from the file: $status: $(cat "$work/err")"
run --config "$work/other.conf"
[ "$status" = 0 ] || fail "the command line's game folder did not win: $(cat "$work/err")"
echo ok
