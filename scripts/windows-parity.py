#!/usr/bin/env python3
"""Compares a walk of the Linux program with the same walk of the Windows program.

Usage: windows-parity.py LINUX_DIR WINDOWS_DIR NAME...
Each NAME has NAME.json (a dump) and NAME.png (a screenshot) in both folders, and each folder
has audio.wav. Dumps must be equal in every field but Time. Screenshots must be equal, or differ
only inside rows of system-face text (the two builds carry different FreeType versions: the
message window's text rows and the settings window's) or by a JPEG decoder's rounding (at
most 3 in a channel: the Linux build decodes JPEG with libjpeg-turbo, the Windows build with
SDL2_image's stb backend). The audio must have the same length and a loudness within 0.5 dB.
"""
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from png_pixels import png_pixels  # noqa: E402

# Rows where system-face text is drawn: the message window's interior (msgbx at y 397, frame 2,
# 134 high) and the settings window's (ConfigrationS at y 216, frame 2, 96 high).
TEXT_ROWS = [(399, 533), (218, 314)]
# The most two JPEG decoders' rounding moves a channel.
DECODER_ROUNDING = 3


def wav_samples(path):
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2])
        pos += 8 + size + (size & 1)
    return fmt, samples


def loudness_db(samples):
    if not samples:
        return -math.inf
    power = sum(s * s for s in samples) / len(samples)
    return 10 * math.log10(power / 32768.0 ** 2) if power > 0 else -math.inf


def main():
    linux, windows, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    problems = []
    for name in names:
        a = json.load(open(os.path.join(linux, name + ".json"), encoding="utf-8"))
        b = json.load(open(os.path.join(windows, name + ".json"), encoding="utf-8"))
        for key in sorted(set(a) | set(b)):
            if key != "Time" and a.get(key) != b.get(key):
                problems.append("%s.json %s: %r (Linux) != %r (Windows)" % (name, key, a.get(key),
                                                                          b.get(key)))
        wa, ha, pa = png_pixels(os.path.join(linux, name + ".png"))
        wb, hb, pb = png_pixels(os.path.join(windows, name + ".png"))
        if (wa, ha) != (wb, hb):
            problems.append("%s.png: %dx%d != %dx%d" % (name, wa, ha, wb, hb))
            continue
        rounded, text_rows, outside = 0, set(), []
        for y in range(ha):
            if pa[y] == pb[y]:
                continue
            in_text = any(lo <= y <= hi for lo, hi in TEXT_ROWS)
            for p, q in zip(pa[y], pb[y]):
                if p == q:
                    continue
                if max(abs(u - v) for u, v in zip(p, q)) <= DECODER_ROUNDING:
                    rounded += 1
                elif in_text:
                    text_rows.add(y)
                else:
                    outside.append(y)
        if outside:
            problems.append("%s.png differs outside the text rows, first at row %d" %
                            (name, outside[0]))
        notes = []
        if text_rows:
            notes.append("%d rows of system-face text differ (%d-%d)" %
                         (len(text_rows), min(text_rows), max(text_rows)))
        if rounded:
            notes.append("%d pixels differ by JPEG rounding (at most %d)" %
                         (rounded, DECODER_ROUNDING))
        print("%s.png: %s" % (name, "; ".join(notes) if notes else "equal"))
    fa, sa = wav_samples(os.path.join(linux, "audio.wav"))
    fb, sb = wav_samples(os.path.join(windows, "audio.wav"))
    if fa != fb or len(sa) != len(sb):
        problems.append("audio: %r, %d samples (Linux) != %r, %d samples (Windows)" %
                        (fa, len(sa), fb, len(sb)))
    la, lb = loudness_db(sa), loudness_db(sb)
    if not abs(la - lb) <= 0.5:
        problems.append("audio loudness %.2f dB (Linux) != %.2f dB (Windows)" % (la, lb))
    print("audio: %d samples, %.2f dB (Linux) and %.2f dB (Windows)" % (len(sa), la, lb))
    for p in problems:
        print("parity: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
