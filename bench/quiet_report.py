#!/usr/bin/env python3
"""How quiet the program is: start-up time and CPU share of the real window under Xvfb.

Usage: python3 bench/quiet_report.py [ZELMANA [GAME_DIR]]
(default: build/zelmana and build/game, else build-test/...)

Prints
  - the time from process start to the first presented frame, headless and in the window
    (the median of several runs; the first script command runs right after the first frame);
  - the process's CPU share over 10 s while the window shows a still screen in silence, 8 s
    after it is reached (by when the audio device of a silent program has been let go of,
    after 5 s of silence), with the share of each thread (run times from schedstat, in
    nanoseconds);
  - the same over the whole first pass of the title's piece, from the moment it plays (the
    piece is synthesised then, ahead of the device, in one run), and over the whole second
    pass (a repeat plays from memory);
  - what synthesising the piece costs by itself: a headless run in virtual time that plays the
    piece, its end and its dying sound, less the same run without a SoundFont, per second of
    the piece. The first pass should cost no more than that and the mixing and the window.
The audio device is SDL's dummy driver unless SDL_AUDIODRIVER is set: it calls the mixer in
real time as a sound card would, on a machine that has none.
"""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent
MEASURE_SECONDS = 10
SETTLE_SECONDS = 8
STARTUP_RUNS = 11


def find_program():
    if len(sys.argv) > 1:
        program = pathlib.Path(sys.argv[1]).resolve()
        game = pathlib.Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else program.parent / "game"
        return program, game
    for build in ("build", "build-test"):
        program = SOURCE / build / "zelmana"
        if program.exists():
            return program, program.parent / "game"
    sys.exit("no zelmana built in build/ or build-test/; give its path")


def start_xvfb(work):
    display_file = work / "display"
    with open(display_file, "w") as out:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1600x1200x24",
             "-nolisten", "tcp"], pass_fds=[out.fileno()], stderr=subprocess.DEVNULL)
    for _ in range(200):
        text = display_file.read_text().strip()
        if text:
            return xvfb, ":" + text
        time.sleep(0.05)
    xvfb.kill()
    sys.exit("Xvfb did not start")


def run_time_ns(path):
    """Time a thread or process has run on a CPU, in nanoseconds (schedstat: exact, where the
    clock-tick counts of stat would round a quiet process's 10 s to whole hundredths)."""
    return int(path.read_text().split()[0])


def thread_times(pid):
    times = {}
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            times[(task.name, name)] = run_time_ns(task / "schedstat")
        except OSError:
            pass  # the thread ended meanwhile
    return times


def cpu_share(pid, seconds, whole_threads=()):
    """Percent of one core used by the process over `seconds`, and by each thread; and
    whether a thread ended meanwhile (its last run before it ended is not counted). Threads
    named in `whole_threads` count all they ran from their start."""
    before = {key: ns for key, ns in thread_times(pid).items() if key[1] not in whole_threads}
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_times(pid)
    seconds = time.monotonic() - start
    percent = lambda ns: 100.0 * ns / 1e9 / seconds
    threads = {}
    for key, ns in after.items():
        used = ns - before.get(key, 0)
        if used > 0:
            threads[key[1]] = threads.get(key[1], 0) + percent(used)
    ended = any(key not in after for key in before)
    return sum(threads.values()), threads, ended


def startup_ms(command, env):
    """Milliseconds from starting the process until its first script command has run."""
    samples = []
    for _ in range(STARTUP_RUNS):
        start = time.monotonic()
        run = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        first = run.stdout.readline()
        elapsed = (time.monotonic() - start) * 1000
        run.stdout.read()
        run.wait()
        if not first:
            return None
        samples.append(elapsed)
    return statistics.median(samples)


def saved_state(folder):
    """A save folder whose start-up opens on the copyright notice and the title, not the
    settings screen."""
    folder.mkdir(parents=True)
    (folder / "D_System").write_bytes(b' "\r\n !\r\n  \r\n')
    shutil.copy(SOURCE / "tests" / "fixtures" / "fontcfg.txt", folder / "fontcfg.txt")


def midi_seconds(path):
    """The length of a standard MIDI file: the time of its last event."""
    data = path.read_bytes()
    division = int.from_bytes(data[12:14], "big")
    at = 8 + int.from_bytes(data[4:8], "big")
    tempos, last = [], 0

    def number(pos):
        value = 0
        while True:
            byte = data[pos]
            pos += 1
            value = value << 7 | byte & 0x7F
            if byte < 0x80:
                return value, pos

    while at + 8 <= len(data):
        end = at + 8 + int.from_bytes(data[at + 4:at + 8], "big")
        pos, tick, status = at + 8, 0, 0
        while pos < end:
            delta, pos = number(pos)
            tick += delta
            if data[pos] == 0xFF:
                kind = data[pos + 1]
                length, pos = number(pos + 2)
                if kind == 0x51:
                    tempos.append((tick, int.from_bytes(data[pos:pos + 3], "big")))
                pos += length
            elif data[pos] in (0xF0, 0xF7):
                length, pos = number(pos + 1)
                pos += length
            else:
                if data[pos] & 0x80:
                    status, pos = data[pos], pos + 1
                pos += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        last = max(last, tick)
        at = end
    seconds, previous, tempo = 0.0, 0, 500000
    for tick, new_tempo in sorted(tempos) + [(last, None)]:
        seconds += (tick - previous) * tempo / division / 1e6
        previous, tempo = tick, new_tempo or tempo
    return seconds


def run_cpu_seconds(command, env):
    """The CPU time a process and its threads used, from start to exit, in seconds."""
    run = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(run.pid, 0)
    run.returncode = os.waitstatus_to_exitcode(status)
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit status {run.returncode}")
    return usage.ru_utime + usage.ru_stime


def synthesis_share(program, game, env, work, piece):
    """Percent of a core that synthesising the title's piece costs a second of the piece: a
    headless run plays it through its end and its dying sound, and the same run without a
    SoundFont is taken off. The median of three."""
    shares = []
    script = work / "synthesis.script"
    # Read as a replay, the script alone says when a piece ends: it never does here, so the
    # piece plays on through its dying sound instead of starting again from memory.
    script.write_text(f"recorded 0 0000000000000000 0\nwait {int((piece + 20) * 1000)}\nquit\n")
    for _ in range(3):
        runs = []
        for extra in ([], ["--soundfont", str(work / "no-soundfont.sf2")]):
            save = work / f"synthesis-{len(shares)}-{len(runs)}"
            saved_state(save)
            runs.append(run_cpu_seconds([str(program), str(game), "--headless", "--save-dir",
                                         str(save), "--script", str(script)] + extra, env))
        shares.append(100.0 * (runs[0] - runs[1]) / piece)
    return statistics.median(shares)


def measure_window(program, game, env, save, script_text, ready_file, labels):
    """Measures the window once its script has written `ready_file`: for each (label, s, d, t) of
    `labels`, over d seconds from s seconds after that (see cpu_share for the threads)."""
    script = save.parent / (save.name + ".script")
    script.write_text(script_text)
    run = subprocess.Popen([str(program), str(game), "--save-dir", str(save), "--script",
                            str(script)], env=env, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not ready_file.exists():
            if run.poll() is not None or time.monotonic() > deadline:
                print(f"{labels[0][0]}: not reached (the program never got there)")
                return
            time.sleep(0.01)
        reached = time.monotonic()
        for label, after, seconds, whole_threads in labels:
            time.sleep(max(0.0, reached + after - time.monotonic()))
            total, threads, ended = cpu_share(run.pid, seconds, whole_threads)
            detail = ", ".join(f"{name} {share:.2f} %" for name, share in
                               sorted(threads.items(), key=lambda t: -t[1]))
            note = "; a thread ended meanwhile" if ended else ""
            print(f"{label}: {total:.2f} % of a core over {seconds:.1f} s "
                  f"({detail or 'no thread ran'}{note})")
    finally:
        run.terminate()
        run.wait()


def main():
    program, game = find_program()
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        xvfb, display = start_xvfb(work)
        try:
            env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=str(work / "config"),
                       XDG_DATA_HOME=str(work / "data"))
            env.setdefault("SDL_AUDIODRIVER", "dummy")
            print(f"zelmana: {program}\ngame: {game}\naudio driver: {env['SDL_AUDIODRIVER']}")

            first = work / "first.script"
            first.write_text("dump /dev/stdout\nquit\n")
            for label, extra in (("headless", ["--headless"]), ("window", [])):
                save = work / ("startup-" + label)
                saved_state(save)
                ms = startup_ms([str(program), str(game), "--save-dir", str(save), "--script",
                                 str(first)] + extra, env)
                shown = f"{ms:.1f} ms" if ms is not None else "no frame"
                print(f"start-up to first frame, {label}: {shown} (median of {STARTUP_RUNS})")

            still = work / "still"
            still.mkdir()
            measure_window(program, game, env, still, f"dump {work}/still.json\nwait 600000\n",
                           work / "still.json",
                           [("still screen, silence", SETTLE_SECONDS, MEASURE_SECONDS, ())])

            music = work / "music"
            saved_state(music)
            piece = midi_seconds(game / "midi" / "title.dsm")
            if piece < 2 * MEASURE_SECONDS:
                sys.exit(f"the title's piece lasts {piece:.1f} s: too short to measure one pass")
            synthesis = synthesis_share(program, game, env, work, piece)
            print(f"synthesis of the title's piece alone: {synthesis:.2f} % of a core a second "
                  f"of the piece (headless, virtual time, {piece:.1f} s)")
            # The first pass is measured from the moment the piece plays (the script's dump
            # comes in the same tick), and the music thread from its start: it begins on the
            # piece as it opens, and some of that may come before the dump is seen. (Its
            # SoundFont load, some 30 ms, then counts too.)
            measure_window(program, game, env, music,
                           f"until MusicPlaying=true 50000\ndump {work}/music.json\nwait 600000\n",
                           work / "music.json",
                           [("music playing, whole first pass", 0, piece, ("zelmana-music",)),
                            ("music playing, whole second pass", piece, piece, ())])
        finally:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
