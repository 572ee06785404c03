#!/usr/bin/env bash
# One program per save folder: a second one says so in one line and ends with 1.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir "$work/save"

# The first instance waits (in virtual time) for something that never comes.
printf 'until RunMode=99 2000000000\n' >"$work/long"
"$zelmana" "$game" --save-dir "$work/save" --headless --script "$work/long" 2>"$work/first.err" &
first=$!

# Wait until it holds the folder (the lock file names the holder): a second instance started
# before that would take the folder itself and end the first.
for _ in $(seq 100); do
  [ "$(cat "$work/save/.zelmana.lock" 2>/dev/null)" = "$first" ] && break
  kill -0 "$first" 2>/dev/null || fail "the first instance ended: $(cat "$work/first.err")"
  sleep 0.1
done
[ "$(cat "$work/save/.zelmana.lock" 2>/dev/null)" = "$first" ] || fail "the first instance never took the folder"

# Now a second instance is refused, before any window.
for _ in $(seq 100); do
  set +e
  printf 'wait 10\n' | DISPLAY= WAYLAND_DISPLAY= "$zelmana" "$game" --save-dir "$work/save" \
    --script - 2>"$work/second.err"
  status=$?
  set -e
  grep -q 'already running' "$work/second.err" && break
  kill -0 "$first" 2>/dev/null || fail "the first instance ended: $(cat "$work/first.err")"
  sleep 0.1
done
[ "$status" = 1 ] || fail "second instance: status $status"
grep -q 'already running' "$work/second.err" || fail "second instance: $(cat "$work/second.err")"
[ "$(wc -l <"$work/second.err")" = 1 ] || fail "more than one line: $(cat "$work/second.err")"

# Another save folder is another instance.
printf 'wait 10\n' | "$zelmana" "$game" --save-dir "$work/other" --headless --script - ||
  fail "an instance on another save folder was refused"

# When the first one is gone, its folder is free again.
kill "$first"
wait "$first" 2>/dev/null || true
first=""
printf 'wait 10\n' | "$zelmana" "$game" --save-dir "$work/save" --headless --script - ||
  fail "the folder stayed locked after the first instance ended"
echo "ok"
