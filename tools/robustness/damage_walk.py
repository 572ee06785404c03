#!/usr/bin/env python3
"""Each game file missing in turn, then damaged in turn (empty, cut in half, random bytes,
another format), with the whole road walked headless over every screen: no crash, no hang,
one warning per problem, the save files untouched. Prints a table (Markdown).

    damage_walk.py ZELMANA GAME_DIR WORK_DIR [FILE_FILTER]

Pieces of music are walked with the SoundFont; every other file without one (the synthesiser
is most of the time of a run, and no other file meets it), whose one warning is subtracted."""
import hashlib, os, random, shutil, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import roads

zelmana, game, work = sys.argv[1:4]
only = sys.argv[4] if len(sys.argv) > 4 else ""
os.makedirs(work, exist_ok=True)
SAVE_FILE = b"  \r\n !\r\n !\r\n"
FONTCFG = open(os.path.join(os.path.dirname(__file__), "../../tests/fixtures/fontcfg.txt"), "rb").read()


def other_format(rel):
    """Bytes of another kind of file the game folder holds."""
    ext = rel.rsplit(".", 1)[-1].lower() if "." in os.path.basename(rel) else ""
    if ext in ("dsg", "dsj", "dsz") or rel.startswith("font/font"):
        return open(os.path.join(game, "se", sorted(os.listdir(os.path.join(game, "se")))[0]), "rb").read()
    return open(os.path.join(game, "graphic/event/title.dsj"), "rb").read()


def damaged(rel, mode, data):
    if mode == "empty":
        return b""
    if mode == "half":
        return data[: len(data) // 2]
    if mode == "random":
        rng = random.Random(rel)
        return bytes(rng.getrandbits(8) for _ in range(max(len(data), 64)))
    return other_format(rel)


def digest(folder):
    return {n: hashlib.md5(open(os.path.join(folder, n), "rb").read()).hexdigest()
            for n in ("D_System", "fontcfg.txt") if os.path.exists(os.path.join(folder, n))}


def walk(gamedir, music):
    save = os.path.join(work, "save")
    shutil.rmtree(save, ignore_errors=True)
    os.makedirs(save)
    open(os.path.join(save, "D_System"), "wb").write(SAVE_FILE)
    open(os.path.join(save, "fontcfg.txt"), "wb").write(FONTCFG)
    before = digest(save)
    script = os.path.join(work, "road.txt")
    open(script, "w").write(roads.whole_road(work))
    cmd = [zelmana, gamedir, "--save-dir", save, "--headless", "--script", script]
    # The export's drive (E in the saved font settings, A after a first run) is a folder of
    # the walk's own, emptied each time.
    drive = os.path.join(work, "drive")
    shutil.rmtree(drive, ignore_errors=True)
    os.makedirs(drive)
    os.environ["ZELMANA_DRIVE_A"] = os.environ["ZELMANA_DRIVE_E"] = drive
    if not music:
        cmd += ["--soundfont", "/nonexistent.sf2"]
    start = time.monotonic()
    try:
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        status, err = run.returncode, run.stderr
    except subprocess.TimeoutExpired:
        status, err = "hang", ""
    lines = [l for l in err.splitlines() if "SoundFont" not in l]
    return status, lines, digest(save) == before, time.monotonic() - start


files = sorted(os.path.relpath(os.path.join(d, f), game) for d, _, fs in os.walk(game) for f in fs)
files = [f for f in files if only in f]
MODES = ("missing", "empty", "half", "random", "other")


def one(job):
    """Walks one damaged copy of the game folder in a work folder of its own."""
    rel, mode = job
    global work
    work = os.path.join(base, "w%d" % os.getpid())
    copy = os.path.join(work, "game")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(game, copy)
    target = os.path.join(copy, rel)
    data = open(target, "rb").read()
    if mode == "missing":
        os.remove(target)
    else:
        open(target, "wb").write(damaged(rel, mode, data))
    status, lines, saves_kept, seconds = walk(copy, rel.startswith("midi/"))
    sys.stderr.write("%s %s: %s %.1fs %s\n" % (rel, mode, status, seconds, lines[:3]))
    return rel, mode, status, lines, saves_kept


base = work
results = {}
if __name__ == "__main__":
    import multiprocessing
    # Every damage for one file of each kind first, then the others missing, then damaged.
    kinds = {}
    for rel in files:
        kinds.setdefault((os.path.dirname(rel), rel.rsplit(".", 1)[-1]), rel)
    first = sorted(kinds.values())
    jobs = [(rel, mode) for rel in first for mode in MODES]
    jobs += [(rel, mode) for mode in MODES for rel in files if rel not in first]
    with multiprocessing.Pool(2) as pool:
        for rel, mode, status, lines, saves_kept in pool.imap(one, jobs):
            ok = status == 0 and len(lines) <= 1 and saves_kept
            cell = "%s %dw" % ("ok" if ok else "FAIL(%s)" % status, len(lines))
            if not saves_kept:
                cell += " saves changed"
            if len(lines) > 1:
                cell += ": " + " / ".join(lines)[:200]
            results.setdefault(rel, {})[mode] = cell
            # The table so far, rewritten after each walk.
            with open(os.path.join(base, "table.md"), "w") as out:
                out.write("| file | " + " | ".join(MODES) + " |\n|---|" + "---|" * len(MODES) + "\n")
                for f in files:
                    if f in results:
                        out.write("| %s | %s |\n" % (f, " | ".join(results[f].get(m, "") for m in MODES)))
