#!/usr/bin/env python3
"""Traces the rolls of performance mode one by one (prints figures; not a test).

Runs the real program's performance mode (as bench/perf_mode.py does) with
bench/probes/frame_probe.c preloaded, which notes inside the page, for every roll:

  patch    from the roll to the end of Vue's patch of the result (the store
           update, its watchers, the render)
  render   from the patch to the end of that frame's rendering update (style,
           layout and painting of the result on the page's main thread)
  frame1   from the roll to the first animation frame
  frame2   from the first to the second animation frame (the frame that
           shows the result has been composited and shown)
  total    what performance mode counts for the roll

and JavaScriptCore's collections (JSC_logGC=1: how many, their pauses, and
after about which roll). Then one more run per build (--heap-runs) with a
small JavaScript heap, so that JavaScriptCore collects every few megabytes:
the bytes it counts as allocated between its collections, over the rolls
between them, are the bytes allocated per roll of each expression (the
probe's own few objects per roll included, the same in every build). Prints, per build, the medians of the marks over the
runs and the slowest rolls of each run, so a slow roll shows where its
milliseconds went. The marks are in the page's clock, which WebKit gives in
whole milliseconds.

  python3 bench/perf_trace.py [--binary build/dicewick] [--compare OTHER_DICEWICK] [--runs 3]
      [--expression 100d6] [--css STYLE_SHEET] [--heap-runs 1]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import XStack  # noqa: E402

KEYS = ["patch", "render", "frame1", "frame2", "total"]
GC_PAUSE = re.compile(r"=> \d+kb, p=([0-9.]+)ms")
GC_KIND = re.compile(r"START \w+ \d+kb => (\w+)")
# A collection asked for because the page allocated enough since the last one.
GC_ALLOCATED = re.compile(r"bytes allocated this cycle: (\d+)")
# The heap runs: a small VM's heap grows by a tenth before it collects again.
SMALL_HEAP = {"JSC_forceMiniVMMode": "1", "JSC_miniVMHeapGrowthFactor": "1.1", "JSC_largeHeapSize": "1048576"}
# Which rolls of a run are whose (1d20 measured: 5..204, 100d6: 205..404), less a batch at each end.
PHASES = {"1d20": (10, 195), "100d6": (210, 400)}


def build_probe(binary):
    """The probe, built in the build folder of the program traced (else build/)."""
    build_dir = os.path.dirname(os.path.abspath(binary))
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        build_dir = os.path.join(HERE, "..", "build")
    subprocess.run(["bash", os.path.join(HERE, "build.sh"), build_dir, "frame_probe"], check=True)
    return os.path.join(build_dir, "bench", "frame_probe.so")


def one_run(binary, xstack, probe, css="", extra_env=None):
    home = tempfile.mkdtemp(prefix="dicewick-perf-trace-")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    marks = os.path.join(home, "marks.jsonl")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DICEWICK_"))}
    env.update(xstack.env(), HOME=home, XDG_RUNTIME_DIR=runtime, DICEWICK_PERF="1",
               XDG_DATA_HOME=os.path.join(home, "data"), NO_AT_BRIDGE="1", JSC_logGC="1",
               LD_PRELOAD=probe, FRAME_PROBE_OUT=marks, FRAME_PROBE_CSS=css, **(extra_env or {}))
    done = subprocess.run([binary], env=env, capture_output=True, timeout=300, stdin=subprocess.DEVNULL)
    line = next((l for l in done.stdout.decode(errors="replace").splitlines() if l.startswith("PERF ")), "")
    if not line.startswith("PERF ["):
        raise SystemExit(f"performance mode failed (exit {done.returncode}): {line!r}")
    rolls = []
    if os.path.exists(marks):
        with open(marks) as f:
            for batch in f:
                rolls.extend(json.loads(batch))
    log = done.stderr.decode(errors="replace")
    # Each collection's place: the batches of ten rolls the probe had written before it began.
    places, cycles, batches = [], [], 0
    for text in log.splitlines():
        if text.startswith("[frame probe] batch"):
            batches += 1
        elif GC_KIND.search(text):
            places.append(batches * 10)
        elif GC_ALLOCATED.search(text):
            cycles.append((batches * 10, int(GC_ALLOCATED.search(text).group(1))))
    return (json.loads(line[len("PERF "):]), rolls, GC_KIND.findall(log), [float(p) for p in GC_PAUSE.findall(log)],
            places, cycles)


def bytes_per_roll(cycles, phase):
    """Bytes allocated per roll inside a phase: from its first collection to its last, the bytes
    counted by each collection after the first, over the rolls between them."""
    first, last = PHASES[phase]
    inside = [c for c in cycles if first <= c[0] <= last]
    if len(inside) < 2 or inside[-1][0] == inside[0][0]:
        return None
    return sum(b for _, b in inside[1:]) / (inside[-1][0] - inside[0][0])


def marks_of(roll):
    start, patched, rendered, frame1, frame2, _ = roll
    patched = patched or start
    rendered = min(rendered or frame1, frame1)
    return {"patch": patched - start, "render": rendered - patched, "frame1": frame1 - start,
            "frame2": frame2 - frame1, "total": frame2 - start}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/dicewick")
    parser.add_argument("--compare", help="another build, run in turn with the first")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--expression", default="100d6", choices=["1d20", "100d6"],
                        help="whose slowest rolls are listed (the medians of both are printed)")
    parser.add_argument("--slowest", type=int, default=8)
    parser.add_argument("--heap-runs", type=int, default=1, help="runs per build with a small heap, for the "
                        "bytes allocated per roll (0: none)")
    parser.add_argument("--css", default="", help="a style sheet added to the page of the first build (to try "
                        "what a style costs)")
    options = parser.parse_args()

    binaries = [options.binary] + ([options.compare] if options.compare else [])
    probe = build_probe(options.binary)
    logs = tempfile.mkdtemp(prefix="dicewick-perf-trace-logs-")
    xstack = XStack(logs)
    xstack.start()
    results = {b: [] for b in binaries}
    heaps = {b: [] for b in binaries}
    loads = []
    try:
        for _ in range(options.runs):
            for binary in binaries:
                loads.append(os.getloadavg()[0])
                results[binary].append(one_run(binary, xstack, probe, options.css if binary == binaries[0] else ""))
        for _ in range(options.heap_runs):
            for binary in binaries:
                loads.append(os.getloadavg()[0])
                heaps[binary].append(one_run(binary, xstack, probe, options.css if binary == binaries[0] else "",
                                             SMALL_HEAP)[5])
    finally:
        xstack.stop()

    index = 0 if options.expression == "1d20" else 1
    print(f"performance mode traced, {options.runs} runs per build, rolls of {options.expression}; "
          f"load average {min(loads):.1f} to {max(loads):.1f} ({os.cpu_count()} CPUs)")
    for binary in binaries:
        print(f"\n{binary}")
        for cycles in heaps[binary]:
            figures = {e: bytes_per_roll(cycles, e) for e in PHASES}
            print("  bytes allocated per roll (small-heap run, %d collections): " % len(cycles) +
                  ", ".join(f"{e} {'-' if v is None else f'{v / 1024:.1f} KiB'}" for e, v in figures.items()))
        if not results[binary]:
            continue
        perf = [run[0][index] for run in results[binary]]
        print("  PERF p50/p95/max per run: " + "; ".join(f"{s['p50']}/{s['p95']}/{s['max']}" for s in perf))
        medians = {k: [] for k in KEYS}
        slow_rows = []
        for run, rolls, kinds, pauses, places, cycles in results[binary]:
            # The page measures 5 + 200 rolls of 1d20, then 200 of 100d6; the program ends at once
            # after the report, so the last few rolls may not have reached the probe's file.
            mine = [r for r in rolls if r[5] == options.expression][-200:]
            marks = [marks_of(r) for r in mine]
            for k in KEYS:
                medians[k].append(statistics.median(m[k] for m in marks))
            slow_rows.append(sorted(marks, key=lambda m: m["total"], reverse=True)[:options.slowest])
            collections = {kind: kinds.count(kind) for kind in sorted(set(kinds))}
            print(f"  run: {len(mine)} rolls of {options.expression} seen; collections {collections or 'none'}, pauses (ms) "
                  f"{', '.join(f'{p:.1f}' for p in pauses) or '-'}, after about roll "
                  f"{', '.join(str(p) for p in places) or '-'} of 405" +
                  (f"; {cycles[0][1] / 1e6:.1f} MB allocated before the first" if cycles else ""))
        print(f"  median {options.expression} roll (median over runs, ms): " +
              ", ".join(f"{k} {statistics.median(medians[k]):.1f}" for k in KEYS))
        other = "1d20" if index == 1 else "100d6"
        others = {k: [] for k in KEYS}
        for run, rolls, *_ in results[binary]:
            marks = [marks_of(r) for r in rolls if r[5] == other][-200:]
            for k in KEYS:
                others[k].append(statistics.median(m[k] for m in marks))
        print(f"  median {other} roll (median over runs, ms): " +
              ", ".join(f"{k} {statistics.median(others[k]):.1f}" for k in KEYS))
        print(f"  the {options.slowest} slowest rolls of each run (ms):")
        print("    " + " ".join(f"{k:>7}" for k in KEYS))
        for rows in slow_rows:
            for m in rows:
                print("    " + " ".join(f"{m[k]:>7.1f}" for k in KEYS))
            print("    " + "-" * 39)


if __name__ == "__main__":
    main()
