#!/usr/bin/env python3
"""Synthesises Dicewick's dice sounds and writes the page's clips module:
six short hits of a die on the tray and four landings on felt, each an MP3
(MPEG-1 Layer III, 44.1 kHz, stereo, VBR with a Xing frame, an ID3v2.3 tag
in front) kept as a data address.

    scripts/make_clips.py            writes ui/src/assets/clips.js
    scripts/make_clips.py --check    fails when ui/src/assets/clips.js differs from what it makes

The sounds are made here from noise bursts and damped resonances (plain
Python, a seeded generator of our own) and encoded with Debian's lame, so the
module is reproducible from this file and the lame package."""
import base64
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "ui", "src", "assets", "clips.js")
LAME = ["lame", "--quiet", "--nohist", "-V", "4", "-m", "s", "--resample", "44.1", "--id3v2-only",
        "--ta", "Dicewick", "--tl", "Dicewick dice sounds"]


class Noise:
    """xorshift32: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def lowpass(samples, cutoff):
    """One-pole low-pass filter."""
    a = math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for x in samples:
        y = (1 - a) * x + a * y
        out.append(y)
    return out


def fade_edges(samples, fade_in=0.0004, fade_out=0.006):
    n = len(samples)
    fi, fo = max(1, int(fade_in * RATE)), max(1, int(fade_out * RATE))
    for i in range(min(fi, n)):
        samples[i] *= i / fi
    for i in range(min(fo, n)):
        samples[n - 1 - i] *= i / fo
    return samples


def normalise(channels, peak):
    top = max(abs(s) for ch in channels for s in ch) or 1.0
    return [[s * peak / top for s in ch] for ch in channels]


def hit(seed, seconds, modes, click, body, spread):
    """A die striking the tray: a bright click of noise, a few damped modes of
    the die's body ringing out, a short low knock. `spread` delays and dims
    the right channel a little so the hit sits off centre."""
    n = int(seconds * RATE)
    channels = []
    for side in range(2):
        noise = Noise(seed * 2 + side + 1)
        burst = lowpass([noise.next() for _ in range(n)], 7000)
        delay = int(spread * RATE) if side else 0
        gain = 1.0 - 0.25 * spread * 1000 if side else 1.0
        out = []
        for i in range(n):
            t = (i - delay) / RATE
            if t < 0:
                out.append(0.0)
                continue
            s = click * burst[i] * math.exp(-t / 0.0022)
            for k, (freq, decay, amp) in enumerate(modes):
                s += amp * math.sin(2 * math.pi * freq * t + 0.7 * k) * math.exp(-t / decay)
            freq, decay, amp = body
            s += amp * math.sin(2 * math.pi * freq * t) * math.exp(-t / decay)
            out.append(s * gain)
        channels.append(fade_edges(out))
    return normalise(channels, 0.72)


def landing(seed, seconds, bumps, cutoff, thump):
    """A die tumbling to rest on felt: muffled noise in a few decaying bumps
    (the last tips over), under a soft low thump at the first contact."""
    n = int(seconds * RATE)
    channels = []
    for side in range(2):
        noise = Noise(seed * 2 + side + 101)
        dull = lowpass(lowpass([noise.next() for _ in range(n)], cutoff), cutoff * 1.6)
        out = []
        for i in range(n):
            t = i / RATE
            env = 0.0
            for start, amp, decay in bumps:
                if t >= start:
                    u = t - start
                    env += amp * (1 - math.exp(-u / 0.003)) * math.exp(-u / decay)
            freq, decay, amp = thump
            s = dull[i] * env * 6.0
            if t >= bumps[0][0]:
                u = t - bumps[0][0]
                s += amp * math.sin(2 * math.pi * freq * u) * math.exp(-u / decay)
            out.append(s * (0.92 if side else 1.0))
        channels.append(fade_edges(out, fade_out=0.03))
    return normalise(channels, 0.62)


HITS = [
    hit(11, 0.085, [(2350, 0.010, 0.35), (3900, 0.007, 0.22), (5600, 0.004, 0.12)], 0.9, (210, 0.018, 0.45), 0.0004),
    hit(12, 0.110, [(1850, 0.014, 0.40), (3100, 0.009, 0.25), (4700, 0.006, 0.15)], 0.8, (180, 0.022, 0.50), 0.0002),
    hit(13, 0.125, [(1500, 0.018, 0.42), (2650, 0.012, 0.28), (4200, 0.007, 0.14)], 0.7, (160, 0.026, 0.55), 0.0006),
    hit(14, 0.140, [(2050, 0.020, 0.38), (3450, 0.013, 0.24), (5200, 0.006, 0.10)], 0.75, (195, 0.030, 0.48), 0.0003),
    hit(15, 0.160, [(1250, 0.024, 0.45), (2300, 0.015, 0.30), (3800, 0.009, 0.15)], 0.6, (140, 0.034, 0.60), 0.0005),
    hit(16, 0.175, [(1650, 0.026, 0.40), (2900, 0.016, 0.26), (4450, 0.010, 0.14)], 0.65, (170, 0.036, 0.55), 0.0001),
]

SURFACES = [
    landing(21, 0.42, [(0.0, 1.0, 0.040), (0.085, 0.55, 0.035), (0.17, 0.30, 0.030), (0.26, 0.14, 0.030)], 900,
            (120, 0.040, 0.30)),
    landing(22, 0.42, [(0.0, 1.0, 0.050), (0.11, 0.45, 0.040), (0.23, 0.20, 0.035)], 750, (105, 0.045, 0.35)),
    landing(23, 0.42, [(0.0, 1.0, 0.035), (0.06, 0.60, 0.030), (0.14, 0.35, 0.030), (0.20, 0.18, 0.028),
                       (0.29, 0.08, 0.025)], 1100, (135, 0.035, 0.28)),
    landing(24, 0.42, [(0.0, 1.0, 0.045), (0.10, 0.50, 0.040), (0.19, 0.28, 0.035), (0.30, 0.10, 0.030)], 820,
            (112, 0.050, 0.32)),
]


def wav_bytes(channels):
    frames = bytearray()
    for left, right in zip(*channels):
        frames += struct.pack("<hh", round(left * 32767), round(right * 32767))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, 2, RATE,
                         RATE * 4, 4, 16, b"data", len(frames))
    return header + bytes(frames)


def encode(channels, title, folder):
    source = os.path.join(folder, "clip.wav")
    target = os.path.join(folder, "clip.mp3")
    with open(source, "wb") as f:
        f.write(wav_bytes(channels))
    subprocess.run([*LAME, "--tt", title, source, target], check=True, stdin=subprocess.DEVNULL)
    with open(target, "rb") as f:
        return f.read()


def data_url(mp3):
    return "data:audio/mpeg;base64," + base64.b64encode(mp3).decode("ascii")


def module_text():
    with tempfile.TemporaryDirectory(prefix="dicewick-clips-") as folder:
        hits = [encode(c, f"Hit {i + 1}", folder) for i, c in enumerate(HITS)]
        surfaces = [encode(c, f"Felt {i + 1}", folder) for i, c in enumerate(SURFACES)]
    lines = ["// Made by scripts/make_clips.py (synthesised, encoded with lame); run it again instead of editing.",
             "// Dice striking the tray, and dice coming to rest on felt: MP3 data addresses."]
    for name, clips in (("HIT_CLIPS", hits), ("SURFACE_CLIPS", surfaces)):
        lines.append(f"export const {name} = Object.freeze([")
        lines += [f"  '{data_url(mp3)}'," for mp3 in clips]
        lines.append("])")
    return "\n".join(lines) + "\n"


def main(argv):
    text = module_text()
    if "--check" in argv:
        try:
            with open(OUTPUT, encoding="ascii") as f:
                committed = f.read()
        except OSError as error:
            print(f"make_clips: cannot read {OUTPUT}: {error}", file=sys.stderr)
            return 1
        if committed != text:
            print(f"make_clips: {OUTPUT} differs from what scripts/make_clips.py makes; run it again",
                  file=sys.stderr)
            return 1
        print("make_clips: clips module matches")
        return 0
    with open(OUTPUT, "w", encoding="ascii") as f:
        f.write(text)
    print(f"make_clips: wrote {OUTPUT} ({len(text)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
