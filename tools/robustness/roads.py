"""Scripts for the robustness runs: one road over every screen, and random key storms."""
import random

SPACES = "\n".join(["press Space 60", "wait 140"] * 400)  # ends each key wait of a scene
FEW_SPACES = "\n".join(["press Space 60", "wait 140"] * 50)


def whole_road(work):
    """From the title through the menus, both collections and their stories, the staff roll,
    the greeting, the lecture and the bonus export, back to the main menu. Keys in scenes are
    Space: it ends any key wait and does nothing in the lists."""
    lines = [
        "until EventNo=2 60000", "until SceneStep=4 10000", "press Return",
        "until SelectContext=3 20000",
    ]
    for panel in (0, 1):  # the two collections, a story each
        lines += ["press Right"] * panel + [
            "press Return", "until SelectContext=4 20000", "press Return",
            "until RunMode=4 20000", SPACES, "until SelectContext=4 120000",
            "until RunMode=3 20000", "press Shift", "until SelectContext=3 20000",
        ] + ["press Left"] * panel
    lines += ["press Right", "press Right", "press Right", "press Return", "until RunMode=7 20000",
              "until RunMode=3 300000"]
    lines += ["until SelectContext=3 20000", "press Left", "press Left", "press Left", "press Right",
              "press Right", "press Return", "until SelectContext=5 20000", "until RunMode=3 20000"]
    for panel in range(2):  # greeting, lecture
        lines += ["press Right"] * panel + [
            "press Return", "until RunMode=4 20000", SPACES, "until SelectContext=5 120000",
            "until RunMode=3 20000"] + ["press Left"] * panel
    # The bonus export; a failed one is given up with Shift. Back in a list, Shift leads to the
    # main menu from the sub-menu and does nothing there.
    lines += ["press Right", "press Right", "press Return", "until RunMode=4 20000", SPACES,
              "press Shift", FEW_SPACES, "until RunMode=3 120000", "press Shift",
              "until SelectContext=3 20000", "until RunMode=3 20000", "dump %s/end.json" % work]
    return "\n".join(lines) + "\n"


KEYS = ["Return", "Shift", "Left", "Up", "Right", "Down"] * 4 + [
    "Space", "Escape", "Control", "Tab", "A", "Z", "5", "F1", "F5", "F12", "Code18", "Code93"]


def storm(seed, minutes, work):
    """Random keys for `minutes` of virtual time: single presses, held keys with repeats,
    chords, presses shorter than a tick; a dump every ten seconds."""
    rng = random.Random(seed)
    lines, t, next_dump, n = [], 0, 0, 0
    while t < minutes * 60000:
        kind = rng.random()
        key = rng.choice(KEYS)
        if kind < 0.6:
            hold = rng.choice([rng.randint(0, 20), rng.randint(20, 200), rng.randint(200, 1500)])
            lines += ["down " + key, "wait %d" % hold, "up " + key]
            t += hold
        elif kind < 0.75:  # auto-repeat
            lines.append("down " + key)
            for _ in range(rng.randint(2, 20)):
                lines += ["wait 33", "down " + key]
                t += 33
            lines.append("up " + key)
        elif kind < 0.85:  # two keys at once, released in either order
            other = rng.choice(KEYS)
            lines += ["down " + key, "wait %d" % rng.randint(0, 100), "down " + other,
                      "wait %d" % rng.randint(0, 300)]
            lines += ["up " + key, "up " + other] if rng.random() < 0.5 else ["up " + other, "up " + key]
            t += 200
        gap = rng.choice([rng.randint(0, 50), rng.randint(50, 700), rng.randint(700, 6000)])
        lines.append("wait %d" % gap)
        t += gap
        if t >= next_dump:
            lines.append("dump %s/storm-%d-%05d.json" % (work, seed, n))
            n += 1
            next_dump = t + 10000
    # Then a calm player: Space through scenes, a dump each step; some list must come back.
    for i in range(120):
        lines += ["press Space 80", "wait 1400", "dump %s/calm-%d-%03d.json" % (work, seed, i)]
    return "\n".join(lines) + "\n"
