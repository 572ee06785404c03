#!/usr/bin/env bash
# The whole program in a real window (Xvfb, SDL's dummy audio), played with keys typed through
# the X server and recorded: first-run settings, copyright, title, the whole greeting, main menu,
# both collections and their stories to the end, the staff roll to its end, the sub-menu, the
# lecture, the bonus export; then, from a fresh save, the spoiler guard. A driver reads the
# state through the script pipe and presses the next key only when the screen waits for one,
# probing a few pixels of each screen. Each recording is then replayed headless: the same state
# at the end (the clock within a tick) and the same picture.
set -euo pipefail
zelmana=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# No auto-repeat: the driver holds a key until the program took it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 60000 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy
# The bonus export's drive A (the settings answered here choose it), and the replay's own.
mkdir -p "$work/drive" "$work/replay-drive"
export ZELMANA_DRIVE_A=$work/drive

PROBE_LIB=$here python3 - "$zelmana" "$game" "$work" <<'PY'
import json, os, subprocess, sys, time
sys.path.insert(0, os.environ["PROBE_LIB"])
from png_pixels import png_pixels

zelmana, game, work = sys.argv[1:4]
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def fail(text):
    sys.exit("FAIL: " + text)


class Window:
    """One run of the program in a window, driven through its script pipe and the X server."""

    def __init__(self, name, save):
        self.name, self.count = name, 0
        self.err = open(os.path.join(work, name + ".err"), "w")
        self.recording = os.path.join(work, name + ".rec")
        self.run = subprocess.Popen(
            [zelmana, game, "--save-dir", save, "--script", "-", "--record", self.recording],
            stdin=subprocess.PIPE, stderr=self.err, text=True)
        self.wid = None
        for _ in range(200):
            ids = subprocess.run(["xdotool", "search", "--pid", str(self.run.pid)],
                                 capture_output=True, text=True).stdout.split()
            for wid in ids:
                title = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True,
                                       text=True).stdout.strip()
                if title == "ゼルマナ":
                    self.wid = wid
            if self.wid:
                break
            time.sleep(0.1)
        if not self.wid:
            fail(name + ": no window")
        subprocess.run(["xdotool", "mousemove", "--window", self.wid, "700", "500"])
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], capture_output=True)

    def send(self, text):
        self.run.stdin.write(text)
        self.run.stdin.flush()

    def file(self, kind, ext, name=None):
        self.count += 1
        return os.path.join(work, "%s-%s-%04d.%s" % (self.name, name or kind, self.count, ext))

    def state(self):
        path = self.file("state", "json")
        self.send("dump %s\n" % path)
        end = time.monotonic() + 30
        while not os.path.exists(path):
            if self.run.poll() is not None:
                fail("%s: the program ended (%s)" % (self.name, self.run.returncode))
            if time.monotonic() > end:
                fail("%s: no dump" % self.name)
            time.sleep(0.01)
        return json.load(open(path))

    def until(self, done, what, seconds=120):
        end = time.monotonic() + seconds
        while True:
            s = self.state()
            if done(s):
                return s
            if time.monotonic() > end:
                fail("%s: %s never came: %s" % (self.name, what, s))
            time.sleep(0.02)

    def key(self, name, taken=lambda s: s["InputKey"] == 0):
        """Presses a key on the X server's keyboard and holds it until the program took it."""
        subprocess.run(["xdotool", "keydown", name])
        try:
            self.until(lambda s: s["InputKey"] != 0 or taken(s), "the key " + name, 10)
            self.until(taken, "the program taking " + name, 60)
        finally:
            subprocess.run(["xdotool", "keyup", name])

    def list_screen(self, context, seconds=120):
        return self.until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == context,
                          "list %d" % context, seconds)

    def scene_until(self, done, what, seconds=300):
        """Ends each key wait of the scenes on the way with Enter, until `done`. A scene waits
        for a key when its step stays put for a while with no effect running."""
        end = time.monotonic() + seconds
        last, since = None, time.monotonic()
        while True:
            s = self.state()
            if done(s):
                return s
            if time.monotonic() > end:
                fail("%s: %s never came: %s" % (self.name, what, s))
            step = (s["RunMode"], s["EventNo"], s["SceneStep"], s["MessageText"])
            if step != last:
                last, since = step, time.monotonic()
            elif (s["RunMode"] == 4 and s["InputKey"] == 0 and s["EffectKind"] == 0
                  and time.monotonic() - since > 0.15):
                # Let go as soon as it is taken or the scene is over, so that no Enter
                # reaches the next screen.
                self.key("Return", lambda t: t["InputKey"] == 0 or t["RunMode"] != 4 or done(t))
                last = None
            time.sleep(0.03)

    def move(self, field, to):
        s = self.state()
        while s[field] != to:
            self.key("Right" if s[field] < to else "Left")
            s = self.state()

    def shot(self, name):
        path = self.file("shot", "png", name)
        self.send("shot %s\n" % path)
        self.state()  # the shot is taken before the dump
        return png_pixels(path)[2]

    def finish(self):
        """The final state and picture, then the close as its close button would."""
        final, picture = os.path.join(work, self.name + "-final.json"), os.path.join(work, self.name + "-final.png")
        self.send("dump %s\nshot %s\nquit\n" % (final, picture))
        self.run.stdin.close()
        if self.run.wait(60) != 0:
            fail("%s: status %d: %s" % (self.name, self.run.returncode, open(self.err.name).read()))
        lines = open(self.recording).read().splitlines()
        if lines[-1] != "quit":
            fail("%s: the recording ends with %r" % (self.name, lines[-1]))
        return final, picture


def probe(pixels, checks, what):
    for y, x, test in checks:
        if not test(pixels[y][x]):
            fail("%s: pixel (%d, %d) is %s" % (what, x, y, pixels[y][x]))


def varied(pixels, what, least=8):
    if len({tuple(p) for row in pixels[::4] for p in row[::4]}) < least:
        fail(what + ": the picture is nearly one colour")


def replay(name, final, picture):
    """Replays a recording headless into a save folder of its own; same state, same picture."""
    lines = open(os.path.join(work, name + ".rec")).read().splitlines()
    again_json, again_png = os.path.join(work, name + "-again.json"), os.path.join(work, name + "-again.png")
    script = os.path.join(work, name + "-replay.txt")
    open(script, "w").write("\n".join(lines[:-1] + ["dump " + again_json, "shot " + again_png, "quit"]) + "\n")
    run = subprocess.run([zelmana, game, "--headless", "--script", script], capture_output=True,
                         text=True, timeout=600,
                         env=dict(os.environ, ZELMANA_DRIVE_A=os.path.join(work, "replay-drive")))
    if run.returncode != 0 or run.stderr:
        fail("%s replay: status %d: %s" % (name, run.returncode, run.stderr))
    a, b = json.load(open(final)), json.load(open(again_json))
    differ = {k: (a[k], b[k]) for k in a if a[k] != b[k] and k != "Time"}
    if differ or abs(a["Time"] - b["Time"]) >= a["TimerInterval"]:
        fail("%s replay: the state differs: %s, Time %s and %s" % (name, differ, a["Time"], b["Time"]))
    if png_pixels(picture) != png_pixels(again_png):
        fail("%s replay: the final picture differs" % name)


# The whole road from a first run.
save = os.path.join(work, "save")
w = Window("walk", save)
w.list_screen(12, 60)
settings = w.shot("settings")
probe(settings, [(218, 573, lambda p: p == WHITE), (250, 573, lambda p: p == BLACK)], "settings")
w.key("Down"); w.key("Return")  # speed class 1: the quick effects
w.list_screen(23)
w.key("Down"); w.key("Down"); w.key("Return")
w.until(lambda s: s["EventNo"] == 1 and s["SceneStep"] > 2, "the copyright notice")
varied(w.shot("copyright"), "copyright")
w.until(lambda s: s["EventNo"] == 2 and s["SceneStep"] == 4, "the title")
varied(w.shot("title"), "title")
w.key("Return")
w.scene_until(lambda s: s["EventNo"] == 3 and "msgbx" in s["VisibleSurfaces"], "the greeting")
varied(w.shot("greeting"), "greeting")
w.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 3, "the main menu")
menu = w.shot("menu")
for variant in (0, 1):  # both collections, each story to its end
    w.move("MenuCursor", variant)
    w.key("Return")
    s = w.list_screen(4)
    if s["AdultVariant"] != variant:
        fail("collection variant %s" % s["AdultVariant"])
    collection = w.shot("collection%d" % variant)
    probe(collection, [(148, 84, lambda p: p == WHITE)], "collection")
    w.key("Return")
    # The first line replaces the last story's "終わり".
    w.until(lambda s: s["RunMode"] == 4 and s["MessageText"] not in ("", "終わり"), "the story")
    w.scene_until(lambda s: s["RunMode"] == 4 and s["MessageText"] == "終わり", "the story's end", 600)
    # Its last line on black.
    if not any(p != BLACK for row in w.shot("story%d" % variant)[400:544] for p in row):
        fail("the story's end: nothing in the message window")
    w.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 4, "the collection again", 120)
    w.key("Shift")
    w.list_screen(3)
if w.state()["StorySeen"] == 0:
    fail("no story counted as seen")
w.move("MenuCursor", 3)  # the staff roll
w.key("Return")
w.until(lambda s: s["RunMode"] == 7, "the staff roll")
roll = w.shot("roll")
w.until(lambda s: s["CreditsRow"] >= 141, "the roll's end", 300)
# The roll ends by itself when its piece has played out (the window heard that end).
w.list_screen(3, 300)
w.move("MenuCursor", 2)
w.key("Return")
w.list_screen(5)
varied(w.shot("submenu"), "sub-menu")
w.move("SubMenuCursor", 1)  # the lecture
w.key("Return")
w.until(lambda s: s["EventNo"] == 4, "the lecture")
w.scene_until(lambda s: s["RunMode"] == 4 and "msgbx" in s["VisibleSurfaces"], "the lecture's text")
varied(w.shot("lecture"), "lecture")
w.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 5, "the sub-menu again", 600)
w.move("SubMenuCursor", 2)  # the bonus export, to drive A
w.key("Return")
w.until(lambda s: s["EventNo"] == 1024, "the bonus export")
w.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 5, "the sub-menu after it", 300)
cards = [f for f in os.listdir(os.path.join(work, "drive")) if f.endswith(".png")]
if len(cards) != 29:
    fail("the export wrote %d cards" % len(cards))
final, picture = w.finish()
replay("walk", final, picture)

# The spoiler guard: a fresh save that has seen the greeting and no story.
fresh = os.path.join(work, "fresh")
os.makedirs(fresh)
open(os.path.join(fresh, "D_System"), "wb").write(b" !\r\n !\r\n  \r\n")
open(os.path.join(fresh, "fontcfg.txt"), "wb").write(open(os.path.join(save, "fontcfg.txt"), "rb").read())
g = Window("guard", fresh)
g.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 3, "the main menu")
g.move("MenuCursor", 3)
g.key("Return")
g.until(lambda s: s["EventNo"] == 6 and "msgbx" in s["VisibleSurfaces"], "the spoiler guard")
varied(g.shot("guard"), "spoiler guard")
g.scene_until(lambda s: s["RunMode"] == 3 and s["SelectContext"] == 3, "the menu after the guard")
final, picture = g.finish()
replay("guard", final, picture)
print("ok")
PY
