#!/usr/bin/env python3
"""Start-up benchmark (prints figures; not a test).

For Dicewick: time to its tray icon docked in trayer, time from exec to its
page loaded, and the memory (PSS) of all its processes (the program,
WebKitWebProcess, WebKitNetworkProcess). Beside it, in the same run under the
same private X server: a bare GtkStatusIcon program (time to its icon docked),
and a bare WebKitGTK window loading an empty page (time to the page loaded,
its PSS). Each figure is printed as a ratio against its baseline; medians of
--runs starts, the programs taking turns within each run.

The tray icon times run from the moment the benchmark starts the process to
the moment tray_watch sees the icon docked (it looks every millisecond), the
same for both programs. The page times run from the kernel's record of each
process's start (/proc/<pid>/stat, 10 ms steps) to the web view's load
finished: bare_webview reports its own, and page_probe.so, preloaded into
Dicewick, reports the same event without changing the program. The load average is printed too: the machine may be shared.

With --profile the probe is preloaded into the bare programs as well, and
each program's start-up marks (page_probe.c lists them: the loader done, GTK
started, the status icon made and embedded, WebKitGTK opened, the web
context, view and processes, the load events, the page's files served, the
first command) are printed as medians in milliseconds since the launch, side
by side, so that the gaps to the bare programs show where the time goes.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import harness  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rpartition(")")[2].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                continue
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def pss_kib(pids):
    """PSS of the processes added up, and each process's name and share."""
    total, parts = 0, []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                pss = next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except (OSError, StopIteration):
            continue
        total += pss
        parts.append((name, pss))
    return total, parts


def wait_for_web_processes(pid, timeout=10):
    def ready():
        names = {name for name, _ in pss_kib(descendants(pid))[1]}
        return any(n.startswith("WebKitWebProces") for n in names) and \
            any(n.startswith("WebKitNetworkPr") for n in names)
    return harness.wait_until(ready, timeout, "the web processes")


def settle_memory(pids_of, seconds):
    """PSS after the processes have settled for a moment."""
    time.sleep(seconds)
    return pss_kib(pids_of())


def in_private_bus():
    """Runs this benchmark again under its own D-Bus session, unless it is already in one."""
    if os.environ.get("DICEWICK_E2E_BUS") != "1":
        env = dict(os.environ, DICEWICK_E2E_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)


def start_x_stack():
    """A private X server with openbox and trayer, and the folder for its logs."""
    logs = os.path.join("/tmp", f"dicewick-bench-{os.getpid()}")
    os.makedirs(logs, exist_ok=True)
    xstack = harness.XStack(logs)
    xstack.start()
    return xstack, logs


def boottime_ms():
    return time.clock_gettime(time.CLOCK_BOOTTIME) * 1000


def time_to_icon(ctx, watch, wm_class, start):
    """Starts a program with start(launch), launch the instant in
    milliseconds, and answers (milliseconds from the start to its icon docked
    in trayer, the program)."""
    watcher = subprocess.Popen([watch, wm_class, "20"], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ, **ctx.x.env()))
    try:
        if not watcher.stdout.readline().startswith("watching"):
            raise harness.CaseFailure("tray_watch did not start")
        started = boottime_ms()
        program = start(started)
        line = watcher.stdout.readline()
    finally:
        watcher.wait(timeout=30)
    if not line.startswith("docked "):
        raise harness.CaseFailure(f"the tray icon of {wm_class} did not appear")
    return float(line.split()[1]) - started, program


def read_probe(path):
    """The probe's file: its figures (name -> ms since exec) and its marks
    (name -> ms since the launch)."""
    figures, marks = {}, {}
    if os.path.exists(path):
        for line in open(path).read().splitlines():
            words = line.split()
            if len(words) == 3 and words[0] == "mark":
                marks[words[1]] = float(words[2])
            elif len(words) == 2:
                figures[words[0]] = float(words[1])
    return figures, marks


class Probe:
    """The page probe's environment for one start; profile: marks too, and
    preloaded into the bare programs as well."""

    def __init__(self, ctx, library, profile):
        self.ctx, self.library, self.profile = ctx, library, profile
        self.path = os.path.join(ctx.root, f"page-probe-{time.monotonic_ns()}.txt")

    def env(self, launch, **extra):
        env = dict(LD_PRELOAD=self.library, PAGE_PROBE_OUT=self.path, **extra)
        if self.profile:
            env["PAGE_PROBE_LAUNCH"] = f"{launch:.3f}"
        return self.ctx.env(**env)

    def read(self):
        return read_probe(self.path)


def measure_bare_icon(ctx, watch, bare_icon, icon_png, probe_library, profile):
    probe = Probe(ctx, probe_library, profile)
    icon_ms, program = time_to_icon(
        ctx, watch, os.path.basename(bare_icon),
        lambda launch: ctx.spawn([bare_icon, icon_png], log_name="bare-icon",
                                 env=probe.env(launch) if profile else None))
    if profile:
        harness.wait_until(lambda: "embedded" in probe.read()[1], 20, "the bare icon's marks")
    harness.stop_process(program.process)
    return icon_ms, probe.read()[1]


def measure_dicewick(ctx, watch, probe_library, settle, profile):
    """One start: (icon ms, page ms, PSS, PSS by process). The page probe is
    preloaded to report the page's load as bare_webview reports its own."""
    probe = Probe(ctx, probe_library, profile)
    icon_ms, program = time_to_icon(
        ctx, watch, "dicewick",
        lambda launch: ctx.start(env=probe.env(launch, PAGE_PROBE_CHANNEL="dicewick-ipc",
                                               PAGE_PROBE_PAGE="dicewick-app")))

    def probed():
        figures = probe.read()[0]
        return figures if "loaded" in figures and "command" in figures else None
    figures = harness.wait_until(probed, 20, "the page loaded and running")
    page_ms, command_ms = figures["loaded"], figures["command"]
    wait_for_web_processes(program.pid)
    total, parts = settle_memory(lambda: descendants(program.pid), settle)
    harness.stop_process(program.process)
    return {"icon": icon_ms, "page": page_ms, "command": command_ms, "pss": total, "parts": parts,
            "marks": probe.read()[1]}


def measure_bare(ctx, bare, settle, probe_library, profile):
    probe = Probe(ctx, probe_library, profile)
    process = ctx.spawn([bare], log_name="bare", env=probe.env(boottime_ms()) if profile else None)
    loaded = harness.wait_until(lambda: next((l for l in open(process.log_path).read().splitlines()
                                              if l.startswith("loaded ")), None), 20, "the bare page")
    page_ms = float(loaded.split()[1])
    total, parts = settle_memory(lambda: descendants(process.pid), settle)
    harness.stop_process(process.process)
    return page_ms, total, parts, probe.read()[1]


# The marks in the order start-up reaches them.
MARKS = ["main", "gtk_init", "gtk_ready", "status_icon", "embedded", "webkit_opened", "web_context", "web_view",
         "network_process", "load", "web_process", "load_started", "page_request", "load_committed", "page_served",
         "loaded", "command"]


def print_profile(columns):
    """columns: (title, [marks of each run]); medians of each mark, ms since the launch."""
    med = statistics.median
    print("profile: medians of the start-up marks, ms since the launch (bench/probes/page_probe.c)")
    print(f"{'mark':<16}" + "".join(f"{title:>14}" for title, _ in columns))
    for name in MARKS:
        cells = []
        for _, runs in columns:
            values = [marks[name] for marks in runs if name in marks]
            cells.append(f"{med(values):14.1f}" if values else f"{'-':>14}")
        if any(c.strip() != "-" for c in cells):
            print(f"{name:<16}" + "".join(cells))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="Dicewick")
    parser.add_argument("--compare", help="another Dicewick binary measured in the same run (e.g. an older build)")
    parser.add_argument("--bare", required=True, help="the bare WebKitGTK window")
    parser.add_argument("--bare-icon", required=True, help="the bare GtkStatusIcon program")
    parser.add_argument("--icon", required=True, help="the PNG the bare icon shows")
    parser.add_argument("--watch", required=True, help="tray_watch")
    parser.add_argument("--probe", required=True, help="page_probe.so")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds before memory is read")
    parser.add_argument("--profile", action="store_true",
                        help="the start-up marks of every program (the probe preloaded into the bare ones too)")
    options = parser.parse_args()

    in_private_bus()
    watch = os.path.abspath(options.watch)
    programs = [("dicewick", os.path.abspath(options.binary))]
    if options.compare:
        programs.append(("compared", os.path.abspath(options.compare)))
    xstack, logs = start_x_stack()
    results = {name: [] for name, _ in programs}
    bare_icon, bare_page, bare_memory, bare_parts = [], [], [], []
    bare_icon_marks, bare_view_marks = [], []
    probe = os.path.abspath(options.probe)
    load_before = os.getloadavg()
    try:
        for run in range(options.runs):
            ctx = harness.Context(f"bench{run}", programs[0][1], xstack, logs)
            try:
                icon_ms, marks = measure_bare_icon(ctx, watch, os.path.abspath(options.bare_icon),
                                                   os.path.abspath(options.icon), probe, options.profile)
                bare_icon.append(icon_ms)
                bare_icon_marks.append(marks)
                for name, binary in programs:
                    ctx.binary = binary
                    results[name].append(measure_dicewick(ctx, watch, probe, options.settle, options.profile))
                page_ms, total, bare_parts, marks = measure_bare(ctx, os.path.abspath(options.bare), options.settle,
                                                                 probe, options.profile)
                bare_page.append(page_ms)
                bare_view_marks.append(marks)
                bare_memory.append(total)
            finally:
                ctx.close()
    finally:
        xstack.stop()

    med = statistics.median
    load_after = os.getloadavg()
    print(f"runs: {options.runs}; medians; load average {load_before[0]:.1f} before, {load_after[0]:.1f} after"
          f" ({os.cpu_count()} CPUs)")
    print(f"bare status icon  start -> icon docked : {med(bare_icon):7.0f} ms")
    print(f"bare view         exec -> page loaded  : {med(bare_page):7.0f} ms")
    print(f"bare view         PSS, all processes   : {med(bare_memory) / 1024:7.1f} MiB  "
          + ", ".join(f"{n} {k / 1024:.1f}" for n, k in bare_parts))
    for name, _ in programs:
        runs = results[name]
        icon = med(r["icon"] for r in runs)
        pss = med(r["pss"] for r in runs)
        pages = [r["page"] for r in runs]
        print(f"{name:<17} start -> icon docked : {icon:7.0f} ms   "
              f"ratio {icon / med(bare_icon):5.2f}  (target <= 1.20)")
        print(f"{name:<17} exec -> page loaded  : {med(pages):7.0f} ms   "
              f"ratio {med(pages) / med(bare_page):5.2f}  (target <= 1.15)")
        print(f"{name:<17} exec -> first command: {med(r['command'] for r in runs):7.0f} ms   "
              f"ratio {med(r['command'] for r in runs) / med(bare_page):5.2f}  (to the bare page loaded)")
        print(f"{name:<17} PSS, all processes   : {pss / 1024:7.1f} MiB  "
              f"ratio {pss / med(bare_memory):5.2f}  (target <= 1.10)  "
              + ", ".join(f"{n} {k / 1024:.1f}" for n, k in runs[-1]["parts"]))
    print("each run, icon ms: bare " + ", ".join(f"{v:.0f}" for v in bare_icon) + "; "
          + "; ".join(f"{name} " + ", ".join(f"{r['icon']:.0f}" for r in results[name]) for name, _ in programs))
    print("each run, page ms: bare " + ", ".join(f"{v:.0f}" for v in bare_page) + "; "
          + "; ".join(f"{name} " + ", ".join(f"{r['page']:.0f}" for r in results[name])
                      for name, _ in programs))
    print("each run, first command ms: " + "; ".join(
        f"{name} " + ", ".join(f"{r['command']:.0f}" for r in results[name]) for name, _ in programs))
    if options.profile:
        print_profile([("bare icon", bare_icon_marks), ("bare view", bare_view_marks)]
                      + [(name, [r["marks"] for r in results[name]]) for name, _ in programs])
    return 0


if __name__ == "__main__":
    sys.exit(main())
