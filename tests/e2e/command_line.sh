#!/usr/bin/env bash
# The command line: help, version, usage errors and the missing display.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect() {  # expect STATUS PATTERN ARGS...: the status, and PATTERN in the one line of stderr
  local want=$1 pattern=$2
  shift 2
  set +e
  "$zelmana" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  set -e
  [ "$status" = "$want" ] || fail "$*: status $status, not $want: $(cat "$work/err")"
  grep -q -- "$pattern" "$work/err" || fail "$*: no '$pattern' in: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$*: more than one line: $(cat "$work/err")"
}

"$zelmana" --help >"$work/help"
grep -q -- '--headless' "$work/help" || fail "--help does not name --headless"
grep -q 'until FIELD=VALUE' "$work/help" || fail "--help does not show the script commands"
"$zelmana" --version | grep -Eq '^zelmana [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"

expect 2 'unknown option --bogus' --bogus
expect 2 -- '--scale takes a whole number' "$game" --scale 0
expect 2 -- '--headless needs --script' "$game" --headless
expect 2 'cannot read the script' "$game" --headless --script "$work/missing"
expect 1 'no game folder' "$work/missing-game" --headless --script /dev/null

# No display and no --headless: one line that says what to do instead.
DISPLAY= WAYLAND_DISPLAY= expect 1 'xvfb-run' "$game" --save-dir "$work/save"
grep -q -- '--headless' "$work/err" || fail "no-display line does not name --headless"
echo "ok"
