#!/usr/bin/env bash
# The installed program keeps the bundled sample game's saves out of the install: run from a
# prefix it may write to (as root, or a prefix the user owns), with no game folder named, it
# saves under $XDG_DATA_HOME/zelmana and leaves every file under the prefix as it was. A game
# folder the player names still keeps its saves when it is writable.
set -euo pipefail
zelmana=$1
build=$(dirname "$zelmana")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$work/prefix/bin/zelmana
[ -x "$installed" ] || fail "nothing installed at $installed"
[ -w "$work/prefix/share/zelmana/game" ] || fail "the test needs a writable installed game folder"

# Every file and folder under the prefix with its size, mode and contents.
snapshot() {
  (cd "$work/prefix" && find . -printf '%y %m %s %p\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
snapshot >"$work/before"

# A walk past the first screens, keys and music included.
cat >"$work/walk" <<'EOF'
wait 3000
press Return
wait 2000
press Down
press Return
wait 2000
press Return
wait 5000
quit
EOF
set +e
env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home" \
  "$installed" --headless --script "$work/walk" >"$work/out" 2>"$work/err"
status=$?
set -e
[ "$status" = 0 ] || fail "installed run: status $status: $(cat "$work/err")"
snapshot >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the run changed files under the prefix"
[ -f "$work/data/zelmana/.zelmana.lock" ] ||
  fail "the saves did not go to \$XDG_DATA_HOME/zelmana: $(ls -A "$work/data/zelmana" 2>&1)"

# A writable game folder the player names keeps its own saves.
cp -r "$work/prefix/share/zelmana/game" "$work/mine"
env XDG_DATA_HOME="$work/data2" XDG_CONFIG_HOME="$work/config" HOME="$work/home" \
  "$installed" "$work/mine" --headless --script "$work/walk" 2>"$work/err" ||
  fail "named game folder: $(cat "$work/err")"
[ -f "$work/mine/.zelmana.lock" ] || fail "a writable named game folder did not keep its saves"
[ ! -e "$work/data2/zelmana" ] || fail "a writable named game folder saved elsewhere"
