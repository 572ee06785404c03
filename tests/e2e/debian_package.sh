#!/usr/bin/env bash
# cpack -G DEB builds a package that lintian finds no error in, whose dependencies name the
# shared libraries, the SoundFont and the fonts; unpacked into a read-only folder, its program
# plays its own sample game, saving under XDG_DATA_HOME.
set -euo pipefail
zelmana=$1
build=$(cd "$(dirname "$zelmana")" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack" 2>&1) ||
  fail "cpack: $(cat "$work/cpack")"
deb=$(ls "$work"/out/zelmana_*.deb)

dpkg-deb --info "$deb" >"$work/info"
for dependency in libsdl2-2.0-0 libfluidsynth3 timgm6mb-soundfont fonts-ipafont-gothic \
  fonts-ipafont-mincho; do
  grep -q "Depends:.*$dependency" "$work/info" || fail "no dependency on $dependency"
done
dpkg-deb --contents "$deb" >"$work/contents"
for file in ./usr/bin/zelmana ./usr/share/zelmana/game/font/font \
  ./usr/share/applications/zelmana.desktop ./usr/share/man/man6/zelmana.6.gz \
  ./usr/share/icons/hicolor/256x256/apps/zelmana.png ./usr/share/doc/zelmana/copyright; do
  grep -q " $file\$" "$work/contents" || fail "$file is not in the package"
done
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"

dpkg-deb -x "$deb" "$work/root"
chmod -R a-w "$work/root"
mkdir "$work/data"
printf 'wait 1000\ndump %s/state.json\n' "$work" |
  XDG_DATA_HOME="$work/data" "$work/root/usr/bin/zelmana" --no-config --headless --script - \
    2>"$work/err" || fail "the unpacked program: $(cat "$work/err")"
[ -s "$work/state.json" ] || fail "the unpacked program did not run its script"
echo ok
