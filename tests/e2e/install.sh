#!/usr/bin/env bash
# cmake --install puts a desktop program under its prefix: the program, the sample game, a
# menu entry, the icon in three sizes, the software-centre description and the manual page,
# each passing its standard checker; the installed program runs from a read-only tree.
set -euo pipefail
zelmana=$1
build=$(dirname "$zelmana")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

for file in bin/zelmana share/zelmana/game/font/font share/applications/zelmana.desktop \
  share/metainfo/io.github.zelmana.Zelmana.metainfo.xml share/man/man6/zelmana.6.gz \
  share/doc/zelmana/LICENSE share/doc/zelmana/NOTICE; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for size in 48 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/zelmana.png
  python3 - "$icon" "$size" <<'PY' || fail "icon $icon"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert w == h == int(sys.argv[2]), (w, h)
PY
done

desktop-file-validate "$prefix/share/applications/zelmana.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.zelmana.Zelmana.metainfo.xml" \
  >"$work/appstream" 2>&1 || fail "appstreamcli: $(cat "$work/appstream")"
mandoc -T lint -W warning "$prefix/share/man/man6/zelmana.6.gz" || fail "mandoc -T lint"
man --warnings -l "$prefix/share/man/man6/zelmana.6.gz" 2>"$work/man" >/dev/null
[ ! -s "$work/man" ] || fail "man --warnings: $(cat "$work/man")"

# The installed program plays its own sample game from a read-only tree, saving elsewhere.
chmod -R a-w "$prefix"
mkdir "$work/data"
(cd "$prefix" && find . -printf '%p %s %T@\n' | sort) >"$work/before"
printf 'wait 1000\ndump %s/state.json\n' "$work" |
  XDG_DATA_HOME="$work/data" "$prefix/bin/zelmana" --no-config --headless --script - \
    2>"$work/err" || fail "the installed program: $(cat "$work/err")"
[ -s "$work/state.json" ] || fail "the installed program did not run its script"
(cd "$prefix" && find . -printf '%p %s %T@\n' | sort) >"$work/after"
cmp -s "$work/before" "$work/after" || fail "the run changed the installed tree"
echo ok
