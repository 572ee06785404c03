#!/usr/bin/env bash
# Another program drives a run through a pipe: each command runs as it arrives, so the driver
# can read a dump and decide what comes next; the save folder is locked before any command
# comes; the end of the input (or quit) ends the run. Headless, and with a real backend on
# SDL's dummy video driver.
set -euo pipefail
zelmana=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$zelmana" "$game" "$work" <<'PY'
import json, os, subprocess, sys, time

zelmana, game, work = sys.argv[1:4]

def fail(text):
    sys.exit("FAIL: " + text)

def wait_for(path, run, what, seconds=20):
    end = time.monotonic() + seconds
    while not os.path.exists(path):
        if run.poll() is not None:
            fail(f"{what}: the run ended ({run.returncode}): {run.stderr.read()}")
        if time.monotonic() > end:
            fail(f"{what}: {path} never came")
        time.sleep(0.02)
    time.sleep(0.05)  # written whole by a rename, but give the reader a moment
    return json.load(open(path))

def start(save, extra, env=None):
    os.makedirs(save, exist_ok=True)
    return subprocess.Popen([zelmana, game, "--save-dir", save, "--script", "-"] + extra,
                            stdin=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, **(env or {})))

def send(run, text):
    run.stdin.write(text)
    run.stdin.flush()

for name, extra, env in (("headless", ["--headless"], None),
                         ("window", [], {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"})):
    save = os.path.join(work, name)
    run = start(save, extra, env)
    # Nothing has come yet, and the folder is already taken.
    time.sleep(0.5)
    second = subprocess.run([zelmana, game, "--save-dir", save, "--headless", "--script", "-"],
                            input="", capture_output=True, text=True, timeout=30)
    if second.returncode != 1 or "already running" not in second.stderr:
        fail(f"{name}: a second instance got the folder: {second.returncode} {second.stderr}")

    # Each command runs when it comes, and the driver reacts to what it sees.
    send(run, f"dump {work}/{name}-1.json\n")
    first = wait_for(f"{work}/{name}-1.json", run, name)
    if first["InputKey"] != 0:
        fail(f"{name}: first dump {first}")
    send(run, "down F5\n")  # "any other key"
    send(run, f"until InputKey=20 5000\ndump {work}/{name}-2.json\nup F5\n")
    after = wait_for(f"{work}/{name}-2.json", run, name)
    if after["InputKey"] != 20 or after["Time"] < first["Time"]:
        fail(f"{name}: after the key {after}")
    if name == "headless":
        # Virtual time only moves with the script, never while the next line is awaited.
        send(run, f"wait 250\ndump {work}/{name}-3.json\n")
        later = wait_for(f"{work}/{name}-3.json", run, name)
        if later["Time"] != after["Time"] + 250:
            fail(f"{name}: {later['Time']} ms after {after['Time']} ms and a wait of 250")
        run.stdin.close()  # the end of the input ends the run
    else:
        send(run, "quit\n")  # ends the run though the input stays open
    try:
        status = run.wait(timeout=20)
    except subprocess.TimeoutExpired:
        run.kill()
        fail(f"{name}: the run did not end")
    if status != 0:
        fail(f"{name}: status {status}: {run.stderr.read()}")
    if name != "headless":
        run.stdin.close()

# A bad line ends the run with 2 once the lines before it have run.
run = start(os.path.join(work, "bad"), ["--headless"])
send(run, f"dump {work}/bad-1.json\n")
wait_for(f"{work}/bad-1.json", run, "bad")
send(run, "press Enter\n")
status = run.wait(timeout=20)
err = run.stderr.read()
if status != 2 or 'line 2: unknown key "Enter"' not in err:
    fail(f"bad line: status {status}: {err}")
print("ok")
PY
