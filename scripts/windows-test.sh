#!/usr/bin/env bash
# The Windows build, tested under Wine (Debian's wine64) in a private Xvfb and a throw-away
# WINEPREFIX:
#   1. the platform's unit tests, cross-built, with the CP932 and Win32 error-class tables;
#   2. parity: one headless walk of the whole road gives the same dumps as the Linux program
#      (every field but Time), the same screenshots but for rows of system-face text, and
#      audio of the same length and loudness (within 0.5 dB);
#   3. a window: the title shows (F12 screenshot), keys move through the main menu, closing
#      the window ends the program with status 0;
#   4. the bonus export to a Wine removable drive (E:), to a read-only one, and to a letter
#      with nothing behind it;
#   5. the zip unpacked into a folder whose path has Japanese characters and blanks, playing a
#      script;
#   6. the installer, silent, for the user alone, and its uninstaller, which leaves saves.
# Usage: bash scripts/windows-test.sh [LINUX_BUILD]   (default build-test, which must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_build=$(cd "${1:-build-test}" && pwd)
linux_zelmana=$linux_build/zelmana
linux_game=$linux_build/game
[ -x "$linux_zelmana" ] || {
  echo "windows-test: build the Linux program first ($linux_zelmana)" >&2
  exit 1
}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || {
  echo "windows-test: $wine is missing (bash scripts/setup.sh installs wine64)" >&2
  exit 1
}

started=$(date +%s)
ZELMANA_WINDOWS_TESTS=ON bash scripts/windows.sh
build=${ZELMANA_WINDOWS_BUILD:-$root/build-windows}
version=$(sed -n 's/^project(zelmana VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_file=$root/dist/windows/zelmana-$version-windows-x64.zip
built=$(date +%s)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  # ZELMANA_KEEP_WORK=1 keeps the pictures, dumps and logs for a look after a failure.
  if [ -n "${ZELMANA_KEEP_WORK:-}" ]; then echo "windows-test: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL (windows): $*" >&2
  exit 1
}
waitfor() { # SECONDS COMMAND...: retries the command every 0.1 s
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt "$end" ] || return 1
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitfor 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
# No debugger on a crash (winedbg would wait for ever, and wineserver -w with it): the
# process just ends, and the crash shows in its error output.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=C.UTF-8
"$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot"
timeout 300 /usr/lib/wine/wineserver -w

# The unpacked zip, in a folder whose path has Japanese characters and blanks.
unpacked="$work/ゲーム フォルダ/ゼルマナ 第1巻"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip_file")
exe=$(echo "$unpacked"/zelmana-*/zelmana.exe)
[ -f "$exe" ] || fail "no zelmana.exe in the zip"
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
booted=$(date +%s)

# ---- 1. Unit tests ----
echo "windows-test: unit tests"
# The tests find FluidSynth's DLL and the compiler's runtime beside the program in the zip.
WINEPATH="$(winpath "$(dirname "$exe")")" "$wine" \
  "$build/program/tests/windows/zelmana_windows_tests.exe" --gtest_brief=1 >"$work/unit.log" 2>&1 ||
  fail "unit tests (status $?): $(tail -40 "$work/unit.log")"
grep -E "PASSED|SKIPPED" "$work/unit.log" | tr -d '\r'

# ---- 2. Parity with the Linux program ----
echo "windows-test: parity walk"
mkdir -p "$work/linux" "$work/win"
for side in linux win; do
  mkdir -p "$work/$side/save"
  printf '  \r\n !\r\n !\r\n' >"$work/$side/save/D_System"
  cp tests/fixtures/fontcfg.txt "$work/$side/save/fontcfg.txt"
done
# walk_script PREFIX: the walk, writing its pictures and dumps to PREFIX*.
walk_script() {
  local out=$1
  cat <<SCRIPT
until EventNo=2 60000
shot ${out}title.png
dump ${out}title.json
until SceneStep=4 10000
press Return
until SelectContext=3 10000
shot ${out}menu.png
dump ${out}menu.json
press Right
press Return
until SelectContext=4 10000
shot ${out}collection.png
dump ${out}collection.json
press Return
until EventNo=8 20000
wait 4000
shot ${out}story.png
dump ${out}story.json
press Return
wait 1500
press Return
wait 1500
press Return
wait 1500
dump ${out}story2.json
shot ${out}story2.png
SCRIPT
}
walk_script "$work/linux/" >"$work/linux/walk.txt"
"$linux_zelmana" "$linux_game" --save-dir "$work/linux/save" --no-config --headless \
  --soundfont /usr/share/sounds/sf2/TimGM6mb.sf2 --script "$work/linux/walk.txt" \
  --audio-out "$work/linux/audio.wav" 2>"$work/linux/err" || fail "linux walk: $(cat "$work/linux/err")"
walk_script "$(winpath "$work/win")\\" | sed 's/$/\r/' >"$work/win/walk.txt"
"$wine" "$exe" --save-dir "$(winpath "$work/win/save")" --no-config --headless \
  --script "$(winpath "$work/win/walk.txt")" --audio-out "$(winpath "$work/win/audio.wav")" \
  >"$work/win/out" 2>"$work/win/err" || fail "windows walk (status $?): $(cat "$work/win/err")"
python3 scripts/windows-parity.py "$work/linux" "$work/win" title menu collection story story2 ||
  fail "the Windows walk differs from the Linux walk"

# ---- 3. A window ----
echo "windows-test: window"
mkdir -p "$work/window"
printf '  \r\n !\r\n !\r\n' >"$work/window/D_System"
cp tests/fixtures/fontcfg.txt "$work/window/fontcfg.txt"
"$wine" "$exe" --save-dir "$(winpath "$work/window")" --no-config >"$work/window.out" \
  2>"$work/window.err" &
zel=$!
pids+=("$zel")
findWindow() {
  wid=$(xdotool search --name '^ゼルマナ$' 2>/dev/null | head -n1)
  [ -n "$wid" ]
}
waitfor 60 findWindow || fail "no window captioned ゼルマナ: $(cat "$work/window.err")"
# Through the copyright notice and the title to the main menu, whose cursor moves right. Each
# screen is taken once it is still: two F12 screenshots a second apart are the same (the
# program prints each one's path).
stillShot() { # NAME
  local first second
  xdotool key --window "$wid" F12 2>/dev/null
  sleep 1
  first=$(ls -t "$work/window/screenshots"/*.png 2>/dev/null | head -n1)
  xdotool key --window "$wid" F12 2>/dev/null
  sleep 1
  second=$(ls -t "$work/window/screenshots"/*.png 2>/dev/null | head -n1)
  [ -n "$first" ] && [ "$first" != "$second" ] && cmp -s "$first" "$second" || return 1
  cp "$second" "$work/window/$1.png"
}
pressKey() { # KEY: held for a moment, as a player's finger does
  xdotool keydown --window "$wid" "$1" 2>/dev/null
  sleep 0.2
  xdotool keyup --window "$wid" "$1" 2>/dev/null
}
waitfor 90 stillShot copyright || fail "the window never settled"
pressKey Return
sleep 2
waitfor 60 stillShot title || fail "the title never settled"
pressKey Return
sleep 2
waitfor 60 stillShot menu || fail "the main menu never settled"
pressKey Right
sleep 1
waitfor 60 stillShot menu2 || fail "the main menu never settled after Right"
python3 - "$work/window" <<'PY' || fail "the window's pictures"
import os, sys
sys.path.insert(0, "tests/e2e")
from png_pixels import png_pixels
shot = lambda n: png_pixels(os.path.join(sys.argv[1], n + ".png"))[2]
title, menu, menu2 = shot("title"), shot("menu"), shot("menu2")
# The title is a picture, not a black screen.
assert len({title[y][x] for y in range(100, 400, 20) for x in range(100, 600, 20)}) > 5, "title"
# The menu's first panel is inverted by the cursor, which Right gives to the second one.
inv = lambda a, b: all(x ^ y == 255 for x, y in zip(a, b))
assert inv(menu[270][106], menu2[270][106]) and inv(menu[270][282], menu2[270][282]), "menu"
PY
grep -q 'screenshots' "$work/window.out" || fail "F12 printed no path: $(cat "$work/window.out")"
python3 tests/e2e/lib/close_window.py "$wid" || fail "could not send WM_DELETE_WINDOW"
waitfor 20 bash -c "! kill -0 $zel 2>/dev/null" || fail "closing the window did not end the program"
set +e
wait "$zel"
status=$?
set -e
[ "$status" = 0 ] || fail "the window closed with status $status: $(cat "$work/window.err")"
# A fault while the process ends is a fault too (it was a controller library's thread running
# on after SDL let go of the library: the program now keeps it loaded).
if grep -q 'Unhandled' "$work/window.err"; then
  fail "the window's process faulted while it ended: $(grep Unhandled "$work/window.err")"
fi

# ---- 4. The bonus export to removable drives ----
echo "windows-test: bonus export"
# E: is a folder that Wine takes for a floppy drive, a removable medium.
mkdir -p "$work/medium"
ln -s "$work/medium" "$WINEPREFIX/dosdevices/e:"
rm -f "$WINEPREFIX/dosdevices/f:"
"$wine" reg add 'HKLM\Software\Wine\Drives' /v e: /d floppy /f >/dev/null 2>&1
timeout 300 /usr/lib/wine/wineserver -w
# readOnlyMedium COMMAND...: runs the command with the medium mounted read-only (root writes
# through permission bits, so root needs a read-only mount of its own). Wine's files are opened
# by its server, which therefore starts afresh inside the same mount namespace.
readOnlyMedium() {
  if [ "$(id -u)" != 0 ]; then
    "$@"
    return
  fi
  timeout 300 /usr/lib/wine/wineserver -w
  unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 99
    shift
    "$@"
    status=$?
    timeout 300 /usr/lib/wine/wineserver -w
    exit $status' sh "$work/medium" "$@"
}
export_run() { # LETTER NAME [WRAPPER]: the export to that drive; the dump at the end
  mkdir -p "$work/export-$2"
  printf '  \r\n !\r\n !\r\n' >"$work/export-$2/D_System"
  LC_ALL=C sed "s/^E\r\$/$1\r/" tests/fixtures/fontcfg.txt >"$work/export-$2/fontcfg.txt"
  cat >"$work/export-$2/script.txt" <<SCRIPT
until EventNo=2 60000
until SceneStep=4 10000
press Return
until SelectContext=3 10000
press Right
press Right
press Return
until SelectContext=5 10000
press Right
press Right
press Return
until EventNo=1024 20000
until SceneStep=4 20000
press Return
until SceneStep=6 10000
press Return
until SceneStep=8 10000
press Return
wait 1000
dump $(winpath "$work/export-$2")\\after.json
SCRIPT
  ${3:-} "$wine" "$exe" --save-dir "$(winpath "$work/export-$2")" --no-config --headless \
    --script "$(winpath "$work/export-$2/script.txt")" 2>"$work/export-$2/err" ||
    fail "export $2 (status $?): $(cat "$work/export-$2/err")"
}
message() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["MessageText"])' "$1"; }
export_run E done
count=$(find "$work/medium" -name '*.png' | wc -l)
[ "$count" = 29 ] || fail "$count cards on the removable drive, not 29"
cmp -s "$work/medium/Devil_S_14.png" "$(dirname "$exe")/game/graphic/omake/Devil_S_14.dsz" ||
  fail "Devil_S_14.png is not the card"
message "$work/export-done/after.json" | grep -q 'コピー完了' ||
  fail "after the export: $(message "$work/export-done/after.json")"
# A read-only medium: Wine reports access denied, the class of line 102; nothing is written.
rm -f "$work/medium"/*.png
chmod a-w "$work/medium"
export_run E readonly readOnlyMedium
chmod u+w "$work/medium"
[ -z "$(ls -A "$work/medium")" ] || fail "files left on the read-only medium: $(ls -A "$work/medium")"
message "$work/export-readonly/after.json" | grep -q '読み込み専用' ||
  fail "read-only medium: $(message "$work/export-readonly/after.json")"
# A letter with nothing behind it: no medium.
export_run F empty
message "$work/export-empty/after.json" | grep -q '挿さっていない' ||
  fail "empty drive letter: $(message "$work/export-empty/after.json")"

# ---- 5. The zip, from a folder with Japanese characters and blanks in its path ----
echo "windows-test: the unpacked zip"
cat >"$unpacked/script.txt" <<SCRIPT
until SelectContext=12 10000
press Return
press Return
until EventNo=1 10000
dump $(winpath "$unpacked")\\first.json
SCRIPT
"$wine" "$exe" --headless --script "$(winpath "$unpacked/script.txt")" \
  --audio-out "$(winpath "$unpacked")\\音 声.wav" \
  2>"$work/zip.err" || fail "the unpacked zip (status $?): $(cat "$work/zip.err")"
[ -s "$unpacked/first.json" ] || fail "the unpacked zip wrote no dump"
[ "$(stat -c %s "$unpacked/音 声.wav")" -gt 44 ] || fail "the unpacked zip wrote no sound"
# The sample game saves in %APPDATA%\zelmana (Wine's own, in the prefix), never beside the
# program.
appdata=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming)
[ -s "$appdata/zelmana/D_System" ] || fail "no save in %APPDATA%\\zelmana"
[ ! -e "$(dirname "$exe")/game/D_System" ] || fail "the sample game saved into its own folder"
# --help reaches a caller that reads the output, as a console does.
# (Read whole before the search: a search that stops at its first match would cut the pipe.)
help=$("$wine" "$exe" --help 2>&1 | tr -d '\r')
grep -q -- '--save-dir' <<<"$help" || fail "--help printed nothing"

# ---- 6. The installer and the uninstaller ----
echo "windows-test: installer"
"$wine" "$root/dist/windows/zelmana-$version-windows-x64-setup.exe" /S || fail "the installer"
timeout 300 /usr/lib/wine/wineserver -w
user_dir=$(dirname "$appdata")
installed=$user_dir/Local/Programs/zelmana
start_menu="$appdata/Microsoft/Windows/Start Menu/Programs/zelmana.lnk"
[ -f "$installed/zelmana.exe" ] && [ -f "$installed/game/font/font" ] ||
  fail "nothing installed in $installed"
[ -f "$start_menu" ] || fail "no Start-menu entry"
echo mine >"$installed/game/D_System"  # a save the player keeps beside a game
# _?= keeps the uninstaller in place and makes it end before this script goes on.
"$wine" "$installed/uninstall.exe" /S "_?=$(winpath "$installed")" || fail "the uninstaller"
timeout 300 /usr/lib/wine/wineserver -w
[ ! -e "$installed/zelmana.exe" ] && [ ! -e "$installed/game/font" ] ||
  fail "the uninstaller left the program"
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start-menu entry"
[ -s "$installed/game/D_System" ] || fail "the uninstaller removed a save in the game folder"
[ -s "$appdata/zelmana/D_System" ] || fail "the uninstaller removed %APPDATA%\\zelmana"

finished=$(date +%s)
echo "windows-test: ok (build $((built - started)) s, Wine start $((booted - built)) s," \
  "tests $((finished - booted)) s)"
