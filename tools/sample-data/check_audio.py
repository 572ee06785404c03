#!/usr/bin/env python3
"""Renders every piece of a game folder with FluidSynth and a General MIDI SoundFont, at the
program's synth gain, and reports its length, peak and loudness, and the loudness of each part
played alone, so a silent part or a clipping piece shows at once. Also measures the sound
effects. (The program's own figures, integrated loudness included, come from
tests/sample_game_audio_test.cpp.)

    python3 tools/sample-data/check_audio.py build/game [SOUNDFONT]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def read_smf(data):
    """Header fields and the raw tracks of a standard MIDI file."""
    assert data[:4] == b"MThd"
    fmt, ntracks, division = struct.unpack(">HHH", data[8:14])
    pos = 14
    tracks = []
    for _ in range(ntracks):
        assert data[pos:pos + 4] == b"MTrk"
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        tracks.append(data[pos:pos + 8 + length])
        pos += 8 + length
    return fmt, division, tracks


def track_events(track):
    body = track[8:]
    pos, tick, status = 0, 0, 0
    while pos < len(body):
        delta = 0
        while True:
            b = body[pos]
            pos += 1
            delta = (delta << 7) | (b & 0x7F)
            if b < 0x80:
                break
        tick += delta
        b = body[pos]
        if b == 0xFF:
            kind = body[pos + 1]
            pos += 2
            length = 0
            while True:
                c = body[pos]
                pos += 1
                length = (length << 7) | (c & 0x7F)
                if c < 0x80:
                    break
            yield tick, ("meta", kind, body[pos:pos + length])
            pos += length
            continue
        if b >= 0x80:
            status = b
            pos += 1
        size = 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
        yield tick, ("midi", status, body[pos:pos + size])
        pos += size


def duration_seconds(division, tracks):
    tempos, end = [], 0
    for t in tracks:
        for tick, ev in track_events(t):
            end = max(end, tick)
            if ev[0] == "meta" and ev[1] == 0x51:
                d = ev[2]
                tempos.append((tick, (d[0] << 16) | (d[1] << 8) | d[2]))
    tempos.sort(key=lambda t: t[0])
    seconds, last_tick, tempo = 0.0, 0, 500000
    for tick, t in tempos:
        if tick > end:
            break
        seconds += (tick - last_tick) * tempo / division / 1e6
        last_tick, tempo = tick, t
    return seconds + (end - last_tick) * tempo / division / 1e6


def measure(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    peak = max((abs(s) for s in samples), default=0) / 32768
    rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32768
    return len(samples) / channels / rate, peak, rms


def db(x):
    return 20 * math.log10(x) if x > 0 else -999


def render(soundfont, midi_bytes, out):
    with tempfile.NamedTemporaryFile(suffix=".mid", delete=False) as f:
        f.write(midi_bytes)
        name = f.name
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.7", "-r", "44100", "-F", out, soundfont,
                    name], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.unlink(name)


def main():
    game = sys.argv[1]
    soundfont = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/sounds/sf2/TimGM6mb.sf2"
    problems = 0
    with tempfile.TemporaryDirectory() as tmp:
        midi_dir = os.path.join(game, "midi")
        for name in sorted(os.listdir(midi_dir)):
            data = open(os.path.join(midi_dir, name), "rb").read()
            fmt, division, tracks = read_smf(data)
            length = duration_seconds(division, tracks)
            out = os.path.join(tmp, "all.wav")
            render(soundfont, data, out)
            rendered, peak, rms = measure(out)
            flag = "  CLIPS" if peak >= 0.999 else ""
            problems += bool(flag)
            print("%-18s %6.1f s (rendered %5.1f s)  peak %6.1f dBFS  rms %6.1f dBFS%s"
                  % (name, length, rendered, db(peak), db(rms), flag))
            header = data[:10]
            for i, t in enumerate(tracks[1:], start=1):
                solo = header + struct.pack(">HH", 2, division) + tracks[0] + t
                render(soundfont, solo, out)
                _, p, r = measure(out)
                label = b""
                for _, ev in track_events(t):
                    if ev[0] == "meta" and ev[1] == 3:
                        label = ev[2]
                        break
                quiet = "  SILENT" if db(p) < -40 else ""
                problems += bool(quiet)
                print("    %-18s rms %6.1f dBFS peak %6.1f%s"
                      % (label.decode("ascii", "replace"), db(r), db(p), quiet))
    for name in sorted(os.listdir(os.path.join(game, "se"))):
        length, peak, rms = measure(os.path.join(game, "se", name))
        print("%-18s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS" % (name, length, db(peak), db(rms)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
