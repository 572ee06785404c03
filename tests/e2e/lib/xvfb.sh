# Shared by the end-to-end scripts that run the program in a real X server: a work folder
# removed at the end, background processes stopped at the end, fail, waitfor, start_xvfb and
# findWindow.
# Sourced, not run (CTest runs only tests/e2e/*.sh).
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/err" ] && sed 's/^/  zelmana: /' "$work/err" >&2
  exit 1
}
# waitfor SECONDS COMMAND...: retries COMMAND every 0.1 s.
waitfor() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# start_xvfb WxHxDEPTH: Xvfb on a free display (it writes the number once it accepts clients),
# exported as DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  waitfor 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
# findWindow PID: the process's window, the one of its windows with the caption, into $wid.
findWindow() {
  for id in $(xdotool search --pid "$1" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "ゼルマナ" ]; then
      wid=$id
      return 0
    fi
  done
  return 1
}
