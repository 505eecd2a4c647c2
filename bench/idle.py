#!/usr/bin/env python3
"""Idle cost (prints figures; not a test): the CPU time of all of Dicewick's
processes over --seconds with the popover hidden, as after a login, beside a
bare WebKitGTK view whose window is never shown, in the same run, under the
same private X server. Each program first settles for --settle seconds.

    python3 bench/idle.py [--binary build/dicewick] [--bare build/bench/bare_webview]
                          [--seconds 60] [--runs 2]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import rolls  # noqa: E402
import startup  # noqa: E402


def idle_cpu(ctx, argv, settle, seconds):
    program = ctx.spawn(argv, log_name=os.path.basename(argv[0]))
    startup.wait_for_web_processes(program.pid)
    time.sleep(settle)
    pids = startup.descendants(program.pid)
    before = rolls.cpu_seconds(pids)
    time.sleep(seconds)
    used = rolls.cpu_seconds(pids)
    harness.stop_process(program.process)
    return used - before


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/dicewick")
    parser.add_argument("--bare", default="build/bench/bare_webview")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--runs", type=int, default=2)
    options = parser.parse_args()

    startup.in_private_bus()
    xstack, logs = startup.start_x_stack()
    ours, bare = [], []
    load = os.getloadavg()
    try:
        for run in range(options.runs):
            ctx = harness.Context(f"idle{run}", os.path.abspath(options.binary), xstack, logs)
            try:
                ours.append(idle_cpu(ctx, [os.path.abspath(options.binary)], options.settle, options.seconds))
                bare.append(idle_cpu(ctx, [os.path.abspath(options.bare), "--hidden"], options.settle,
                                     options.seconds))
            finally:
                ctx.close()
    finally:
        xstack.stop()
    med = statistics.median
    print(f"CPU time over {options.seconds:.0f} s, window hidden, after {options.settle:.0f} s to settle; "
          f"medians of {options.runs}; load average {load[0]:.1f} ({os.cpu_count()} CPUs)")
    print(f"bare web view : {med(bare):.2f} s   (each run {', '.join(f'{v:.2f}' for v in bare)})")
    print(f"dicewick      : {med(ours):.2f} s   (each run {', '.join(f'{v:.2f}' for v in ours)})"
          f"   target: no more than the bare web view")
    return 0


if __name__ == "__main__":
    sys.exit(main())
