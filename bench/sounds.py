#!/usr/bin/env python3
"""Roll sounds benchmark (prints figures; not a test), on the real test build
under a private X server and a private PulseAudio null sink:

- time to first sound: from a d20's reveal on the page to the first audio on
  the sink, for the first roll after the popover shows (once per start with
  dice sounds on, 1 + --starts of them) and over --rolls further rolls, median
  and range, 3D dice off so the roll sound belongs to the reveal itself;
- the page's memory after preloading the clip pools: the size of the decoded
  pools, and the private memory (and PSS) of the web process with the
  popover shown and dice sounds on (context made, clips loaded and decoded)
  beside the same with dice sounds off (nothing loaded), medians over
  --starts starts each with their spread (the web process's own memory moves
  by more than the pools from one start to the next).

    python3 bench/sounds.py [--binary build-test/dicewick] [--rolls 9] [--starts 3]
"""

import argparse
import base64
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "cases"))

import harness  # noqa: E402
import sound  # noqa: E402
from sounds import QUIET, command, popover_with_sounds, restart, roll_d20_and_listen  # noqa: E402
from startup import descendants  # noqa: E402


def program_pid(binary):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == os.path.realpath(binary):
                    return int(entry)
            except OSError:
                continue
    raise harness.CaseFailure("the program driven by WebDriver was not found")


def web_process_memory(binary):
    """(PSS, private memory) of the web process in KiB. PSS shares library pages among every
    process that maps them, other programs' too; the private part is the page's own."""
    pss, private = 0, 0
    for pid in descendants(program_pid(binary)):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if not f.read().startswith("WebKitWebProces"):
                    continue
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                        private += int(line.split()[1])
        except OSError:
            continue
    return pss, private


def decoded_pools():
    """(clips, seconds, bytes) of the two pools as the web view holds them: every clip of the clips
    module decoded (by lame here) to 32-bit float samples, two channels at 44.1 kHz."""
    with open(os.path.join(HERE, "..", "ui", "src", "assets", "clips.js"), encoding="ascii") as f:
        urls = re.findall(r"'data:audio/mpeg;base64,([A-Za-z0-9+/=]+)'", f.read())
    frames = 0
    with tempfile.TemporaryDirectory(prefix="dicewick-clips-") as folder:
        for index, text in enumerate(urls):
            mp3, wav = os.path.join(folder, f"{index}.mp3"), os.path.join(folder, f"{index}.wav")
            with open(mp3, "wb") as f:
                f.write(base64.b64decode(text))
            subprocess.run(["lame", "--quiet", "--decode", mp3, wav], check=True, stdin=subprocess.DEVNULL)
            with wave.open(wav) as w:
                frames += w.getnframes()
    return len(urls), frames / 44100, frames * 2 * 4


def prepared(ctx, dice_sounds):
    """A program with 3D off and the dice sounds as given, its popover shown."""
    driver = harness.page_session(ctx)
    command(driver, "save_three_d", {"enabled": False})
    command(driver, "save_sounds", {"dice": dice_sounds, "naturalTwenty": True, "naturalOne": True})
    driver = restart(ctx, driver)
    popover_with_sounds(ctx, driver)
    return driver


def first_roll(ctx, driver):
    """The first roll since the popover showed: ms from its reveal to its sound, or None."""
    recording, clicked, revealed = roll_d20_and_listen(ctx, driver, after=3.0)
    onset = recording.onset(clicked - 0.05, QUIET)
    return None if onset is None else (onset - revealed) * 1000


def spread(samples, index):
    values = [m[index] for m in samples]
    return max(values) - min(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-test/dicewick")
    parser.add_argument("--rolls", type=int, default=9)
    parser.add_argument("--starts", type=int, default=3)
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)

    logs = tempfile.mkdtemp(prefix="dicewick-sounds-bench-")
    xstack = harness.XStack(logs)
    server = sound.SoundServer(logs)
    xstack.start()
    server.start()
    delays, memory, missed, firsts = [], {True: [], False: []}, 0, []
    try:
        ctx = harness.Context("sounds-bench", binary, xstack, logs, sound=server)
        try:
            driver = prepared(ctx, True)
            firsts.append(first_roll(ctx, driver))
            for _ in range(options.rolls):
                recording, clicked, revealed = roll_d20_and_listen(ctx, driver, after=1.5)
                onset = recording.onset(clicked - 0.05, QUIET)
                if onset is None:
                    missed += 1
                else:
                    delays.append((onset - revealed) * 1000)
                time.sleep(0.3)
        finally:
            ctx.close()
        for _ in range(options.starts):
            for on in (False, True):
                ctx = harness.Context("sounds-bench-memory", binary, xstack, logs, sound=server)
                try:
                    driver = prepared(ctx, on)
                    time.sleep(2.0)
                    memory[on].append(web_process_memory(binary))
                    if on:
                        firsts.append(first_roll(ctx, driver))
                finally:
                    ctx.close()
    finally:
        server.stop()
        xstack.stop()

    heard = [f for f in firsts if f is not None]
    shown = (f"median {statistics.median(heard):.0f} ms after the reveal (min {min(heard):.0f}, max {max(heard):.0f})"
             if heard else "none heard")
    print(f"first roll after the popover shows, {len(firsts)} starts: sound {shown}; "
          f"{len(firsts) - len(heard)} without sound within 3 s")
    if delays:
        print(f"time to first sound, {len(delays)} further d20 rolls: median {statistics.median(delays):.0f} ms after"
              f" the reveal (min {min(delays):.0f}, max {max(delays):.0f}); {missed} without sound within 1.5 s")
    else:
        print(f"time to first sound: none of {options.rolls} d20 rolls was heard within 1.5 s")
    clips, seconds, size = decoded_pools()
    print(f"decoded pools: {clips} clips, {seconds:.2f} s of sound, {size / 1024:.0f} KiB of samples")
    for index, what in ((1, "private memory"), (0, "PSS")):
        off = statistics.median(m[index] for m in memory[False])
        on = statistics.median(m[index] for m in memory[True])
        print(f"web process {what} with the popover shown, medians of {options.starts} starts: dice sounds off "
              f"{off / 1024:.1f} MiB, on with the pools preloaded {on / 1024:.1f} MiB ({(on - off) / 1024:+.1f} MiB;"
              f" starts spread over {spread(memory[False], index) / 1024:.0f} and {spread(memory[True], index) / 1024:.0f} MiB)")

if __name__ == "__main__":
    main()
