#!/usr/bin/env python3
"""Random key storms headless: for each seed, random keys (the six game keys and others, random
hold times, repeats, chords) over MINUTES of virtual time, then a calm player pressing Space.
Reports per seed: status, virtual minutes, the share of dumps at a list screen, the longest
time away from one, whether the calm part reached a list, and the resident memory sampled
as the run went (first and last tenth).

    storm.py ZELMANA GAME_DIR WORK_DIR MINUTES SEED...

The save it starts from turns with the seed: everything seen (seed % 3 == 0), none (a first
run: the settings screen), or the greeting seen and no story (the spoiler guard)."""
import glob, json, os, shutil, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import roads

zelmana, game, work, minutes = sys.argv[1:5]
minutes = float(minutes)
FONTCFG = open(os.path.join(os.path.dirname(__file__), "../../tests/fixtures/fontcfg.txt"), "rb").read()
print("| seed | status | virtual min | at a list | longest away (s) | calm reached a list | RSS at 10/25/50/75/100 % of the run (MB) |")
print("|---|---|---|---|---|---|---|")
for seed in map(int, sys.argv[5:]):
    folder = os.path.join(work, "seed%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    save = os.path.join(folder, "save")
    os.makedirs(os.path.join(folder, "drive"))
    os.makedirs(save)
    if seed % 3 != 1:
        story = b" !" if seed % 3 == 0 else b"  "
        open(os.path.join(save, "D_System"), "wb").write(b" !\r\n !\r\n" + story + b"\r\n")
        open(os.path.join(save, "fontcfg.txt"), "wb").write(FONTCFG)
    script = os.path.join(folder, "storm.txt")
    open(script, "w").write(roads.storm(seed, minutes, folder))
    env = dict(os.environ, ZELMANA_DRIVE_A=os.path.join(folder, "drive"),
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    run = subprocess.Popen([zelmana, game, "--save-dir", save, "--headless", "--script", script],
                           stderr=open(os.path.join(folder, "err"), "w"), env=env)
    rss = []
    while run.poll() is None:
        try:
            for line in open("/proc/%d/status" % run.pid):
                if line.startswith("VmRSS"):
                    rss.append(int(line.split()[1]) / 1024)
        except OSError:
            pass
        time.sleep(0.5)
    states = [json.load(open(f)) for f in sorted(glob.glob(os.path.join(folder, "storm-*.json")))]
    calm = [json.load(open(f)) for f in sorted(glob.glob(os.path.join(folder, "calm-*.json")))]
    at_list = [s["RunMode"] == 3 for s in states]
    away, longest, last = 0, 0, 0
    for s in states + calm:
        if s["RunMode"] == 3:
            last = s["Time"]
        longest = max(longest, s["Time"] - last)
    end = (states + calm)[-1]["Time"] / 60000 if states else 0
    series = " / ".join("%.0f" % rss[min(len(rss) - 1, int(len(rss) * q))]
                        for q in (0.1, 0.25, 0.5, 0.75, 0.999)) if rss else "-"
    print("| %d | %d | %.1f | %d%% | %.0f | %s | %s |" % (
        seed, run.returncode, end, 100 * sum(at_list) / max(1, len(at_list)), longest / 1000,
        any(s["RunMode"] == 3 for s in calm), series), flush=True)
    seen = sorted({"event %d" % s["EventNo"] if s["RunMode"] == 4 else
                   "list %d" % s["SelectContext"] if s["RunMode"] == 3 else
                   "roll" if s["RunMode"] == 7 else "" for s in states + calm} - {""})
    print("    screens seen in the dumps: " + ", ".join(seen))
    err = open(os.path.join(folder, "err")).read()
    if err:
        print("    stderr: " + err[:300].replace("\n", " / "))
