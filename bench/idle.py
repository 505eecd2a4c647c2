#!/usr/bin/env python3
"""Idle cost (prints figures; not a test): the CPU time of all of Dicewick's
processes over --seconds with the popover hidden, as after a login, beside a
bare WebKitGTK view whose window is never shown, in the same run, under the
same private X server. Each program first settles for --settle seconds.

The first window starts soon after the start: it still holds the tail of the
start-up (JavaScriptCore's first collections, its marker threads ending, the
allocator handing memory back). A second window of --later seconds follows it
at once, the steady state. For both, each process's threads are listed with
their CPU ticks and context switches (every wake-up of a thread is one), so
whatever wakes can be told apart; threads that ended within the window show
only in their process's total ("ended threads").

Each thread's CPU time is also read in nanoseconds (/proc/.../schedstat) and
sampled every --sample seconds through the window, so that threads that end
within it keep their figure: the window's "CPU" total is their sum, in
milliseconds; "ticks" is the kernel's 10 ms count of the same, beside it.

    python3 bench/idle.py [--binary build/dicewick] [--bare build/bench/bare_webview]
                          [--seconds 60] [--later 60] [--settle 8] [--runs 2] [--sample 0.5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import startup  # noqa: E402


def process_ticks(pid):
    """utime + stime of the whole process, the threads that ended included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return int(fields[11]) + int(fields[12])


def thread_figures(tid_path):
    """(name, ticks, context switches, CPU nanoseconds) of one thread."""
    with open(f"{tid_path}/stat") as f:
        text = f.read()
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text.rpartition(")")[2].split()
    switches = 0
    with open(f"{tid_path}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    with open(f"{tid_path}/schedstat") as f:
        nanoseconds = int(f.read().split()[0])
    return name, int(fields[11]) + int(fields[12]), switches, nanoseconds


def snapshot(pid, previous=None):
    """Per process (pid -> name, ticks) and per thread ((pid, tid) -> name, ticks, switches, ns).
    With previous, the threads and processes that have ended since keep their last figures."""
    processes, threads = ({}, {}) if previous is None else (dict(previous[0]), dict(previous[1]))
    for child in startup.descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                name = f.read().strip()
            processes[child] = (name, process_ticks(child))
            tids = os.listdir(f"/proc/{child}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                threads[(child, int(tid))] = thread_figures(f"/proc/{child}/task/{tid}")
            except OSError:
                continue
    return processes, threads


def difference(before, after):
    """What the window cost: the CPU seconds of the processes (their ticks), rows of
    (process name, thread name) -> [ticks, switches, nanoseconds], the threads of one name in one
    process added up, each process's threads that no snapshot saw as one row of ticks ("ended
    threads"), and the CPU seconds of the threads (nanoseconds added up)."""
    processes_before, threads_before = before
    processes_after, threads_after = after
    rows = {}
    seen = {}
    nanoseconds = 0
    for (pid, tid), (name, ticks, switches, ns) in threads_after.items():
        _, ticks0, switches0, ns0 = threads_before.get((pid, tid), (name, 0, 0, 0))
        process = processes_after.get(pid, ("?", 0))[0]
        row = rows.setdefault((process, name), [0, 0, 0])
        row[0] += ticks - ticks0
        row[1] += switches - switches0
        row[2] += ns - ns0
        nanoseconds += ns - ns0
        seen[pid] = seen.get(pid, 0) + ticks - ticks0
    for pid, (process, ticks) in processes_after.items():
        used = ticks - processes_before.get(pid, (process, 0))[1]
        ended = used - seen.get(pid, 0)
        if ended > 0:
            rows.setdefault((process, "(ended threads)"), [0, 0, 0])[0] += ended
    total = sum(ticks - processes_before.get(pid, (name, 0))[1] for pid, (name, ticks) in processes_after.items())
    return total / startup.CLOCK_TICKS, rows, nanoseconds / 1e9


def watch(pid, before, seconds, sample):
    """The snapshot at the end of a window of seconds, taken every sample seconds through it."""
    end = time.monotonic() + seconds
    current = before
    while (left := end - time.monotonic()) > 0:
        time.sleep(min(sample, left))
        current = snapshot(pid, current)
    return current


def measure(ctx, argv, settle, windows, sample):
    """The CPU seconds and thread rows of each window, one after the other."""
    program = ctx.spawn(argv, log_name=os.path.basename(argv[0]))
    startup.wait_for_web_processes(program.pid)
    time.sleep(settle)
    results = []
    before = snapshot(program.pid)
    for seconds in windows:
        after = watch(program.pid, before, seconds, sample)
        results.append(difference(before, after))
        before = after
    harness.stop_process(program.process)
    return results


def print_threads(label, rows, seconds):
    print(f"  {label}:")
    for (process, thread), (ticks, switches, ns) in sorted(rows.items(),
                                                         key=lambda item: (item[0][0], -item[1][2], -item[1][1])):
        if ticks or switches or ns:
            wakes = "" if thread == "(ended threads)" else (f"{ns / 1e6:>7.1f} ms {switches:>6} switches "
                                                           f"({switches / seconds:.2f}/s)")
            print(f"    {process:<16} {thread:<18} {ticks:>4} ticks {wakes}")


def build_baselines(bare):
    """The bare web view, built in its build folder (BUILD_DIR/bench/) when missing or kept there."""
    build_dir = os.path.dirname(os.path.dirname(os.path.abspath(bare)))
    if os.path.exists(bare) and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        return
    subprocess.run(["bash", os.path.join(HERE, "build.sh"), build_dir, "bare_webview"], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/dicewick")
    parser.add_argument("--bare", default="build/bench/bare_webview")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--later", type=float, default=60, help="a second window right after (0: none)")
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--sample", type=float, default=0.5, help="seconds between the snapshots in a window")
    options = parser.parse_args()
    build_baselines(options.bare)

    startup.in_private_bus()
    xstack, logs = startup.start_x_stack()
    windows = [options.seconds] + ([options.later] if options.later else [])
    ours, bare = [], []
    load = os.getloadavg()
    try:
        for run in range(options.runs):
            ctx = harness.Context(f"idle{run}", os.path.abspath(options.binary), xstack, logs)
            try:
                ours.append(measure(ctx, [os.path.abspath(options.binary)], options.settle, windows, options.sample))
                bare.append(measure(ctx, [os.path.abspath(options.bare), "--hidden"], options.settle, windows,
                                    options.sample))
            finally:
                ctx.close()
    finally:
        xstack.stop()
    load_after = os.getloadavg()
    med = statistics.median
    print(f"CPU time with the window hidden, medians of {options.runs}; load average {load[0]:.1f} at the start, "
          f"{load_after[0]:.1f} at the end ({os.cpu_count()} CPUs)")
    start = options.settle
    for index, seconds in enumerate(windows):
        title = (f"first {seconds:.0f} s, from {start:.0f} s after the web processes started"
                 if index == 0 else f"the {seconds:.0f} s after that (steady state)")
        print(f"{title}:")
        for label, runs, target in (("bare web view", bare, ""),
                                    ("dicewick     ", ours, "   target: no more than the bare web view")):
            ticks = [run[index][0] for run in runs]
            cpu = [run[index][2] * 1000 for run in runs]
            print(f"  {label} : CPU {med(cpu):6.1f} ms (each run {', '.join(f'{v:.1f}' for v in cpu)}); "
                  f"ticks {med(ticks):.2f} s (each run {', '.join(f'{v:.2f}' for v in ticks)}){target}")
        start += seconds
    for index, seconds in enumerate(windows):
        print(f"threads in window {index + 1} of the last run ({seconds:.0f} s; a tick is "
              f"{1000 / startup.CLOCK_TICKS:.0f} ms of CPU):")
        print_threads("dicewick", ours[-1][index][1], seconds)
        print_threads("bare web view", bare[-1][index][1], seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
