#!/usr/bin/env python3
"""Runs the real program's performance mode several times under a private X
server and prints the medians of p50, p95 and max for 1d20 and 100d6, beside
the floor the display sets: two frame intervals at its refresh rate.

    python3 bench/perf_mode.py [--binary build/dicewick] [--runs 5]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import XStack  # noqa: E402


def refresh_rate(xstack):
    try:
        out = xstack.run(["xrandr", "--current"]) or ""
    except OSError:  # no xrandr on this machine
        out = ""
    match = re.search(r"(\d+(?:\.\d+)?)\*", out)
    rate = float(match.group(1)) if match else 0.0
    # Xvfb reports 0 Hz: it has no refresh of its own; the web view paces frames at 60.
    return rate if rate > 0 else 60.0


def one_run(binary, env):
    done = subprocess.run([binary], env=env, capture_output=True, timeout=180, stdin=subprocess.DEVNULL)
    line = done.stdout.decode().strip()
    if done.returncode != 0 or not line.startswith("PERF ["):
        raise SystemExit(f"performance mode failed (exit {done.returncode}): {line!r}")
    return json.loads(line[len("PERF "):])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/dicewick")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()

    logs = tempfile.mkdtemp(prefix="dicewick-perf-bench-")
    xstack = XStack(logs)
    xstack.start()
    try:
        rate = refresh_rate(xstack)
        results = []
        for _ in range(options.runs):
            home = tempfile.mkdtemp(prefix="dicewick-perf-home-")
            runtime = os.path.join(home, "runtime")
            os.makedirs(runtime, mode=0o700)
            env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DICEWICK_"))}
            env.update(xstack.env(), HOME=home, XDG_RUNTIME_DIR=runtime, DICEWICK_PERF="1",
                       XDG_DATA_HOME=os.path.join(home, "data"), NO_AT_BRIDGE="1")
            results.append(one_run(options.binary, env))
    finally:
        xstack.stop()

    floor = 2 * 1000.0 / rate
    print(f"performance mode, {options.runs} runs, display {rate:g} Hz: two-frame floor {floor:.1f} ms")
    print(f"load average {os.getloadavg()[0]:.1f} ({os.cpu_count()} CPUs); "
          f"targets: p95 <= floor + 1.5 ms, max <= floor + 5 ms")
    print(f"{'expression':<10} {'p50':>8} {'p95':>8} {'max':>8}   (medians over runs, ms; above the floor)")
    for index, expression in enumerate(("1d20", "100d6")):
        medians = [statistics.median(run[index][key] for run in results) for key in ("p50", "p95", "max")]
        print(f"{expression:<10} {medians[0]:>8.1f} {medians[1]:>8.1f} {medians[2]:>8.1f}"
              f"   p50 {medians[0] - floor:+.1f}, p95 {medians[1] - floor:+.1f}, max {medians[2] - floor:+.1f}")
    print("each run (p50/p95/max): " + "; ".join(
        " ".join(f"{s['expression']} {s['p50']}/{s['p95']}/{s['max']}" for s in run) for run in results))


if __name__ == "__main__":
    main()
