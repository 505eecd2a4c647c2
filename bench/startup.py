#!/usr/bin/env python3
"""Start-up benchmark (prints figures; not a test).

For Dicewick: time from exec to its tray icon docked in trayer, time from exec
to its page loaded, and the memory (PSS) of all its processes (the program,
WebKitWebProcess, WebKitNetworkProcess). For a bare WebKitGTK window loading
an empty page: time from exec to the page loaded and its PSS. Both measured in
the same run under the same private X server; medians of --runs starts.

Times from exec use the kernel's record of each process's start
(/proc/<pid>/stat), so they do not depend on how the process was launched.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import harness  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def start_epoch(pid):
    """The process's start as seconds since the epoch (10 ms steps)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    ticks = int(fields[19])  # field 22 of the whole line
    with open("/proc/stat") as f:
        boot = next(int(line.split()[1]) for line in f if line.startswith("btime"))
    return boot + ticks / CLOCK_TICKS


def ms_since_start(pid):
    """Milliseconds since the process started, by the boot-time clock."""
    with open(f"/proc/{pid}/stat") as f:
        ticks = int(f.read().rpartition(")")[2].split()[19])
    return time.clock_gettime(time.CLOCK_BOOTTIME) * 1000 - ticks * 1000 / CLOCK_TICKS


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


def measure_dicewick(ctx, settle):
    program = ctx.start()
    icon_ms = None
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if ctx.x.tray_icons():
            icon_ms = ms_since_start(program.pid)
            break
        time.sleep(0.005)
    if icon_ms is None:
        raise harness.CaseFailure("the tray icon did not appear")
    wait_for_web_processes(program.pid)
    total, parts = settle_memory(lambda: descendants(program.pid), settle)
    harness.stop_process(program.process)
    return icon_ms, total, parts


PAGE_LOADED = """
const done = arguments[arguments.length - 1];
const finish = () => {
  const entry = performance.getEntriesByType('navigation')[0];
  done(performance.timeOrigin + entry.loadEventEnd);
};
if (document.readyState === 'complete') setTimeout(finish, 0);
else window.addEventListener('load', () => setTimeout(finish, 0), {once: true});
"""


def measure_dicewick_page(ctx):
    """Exec to the page's load event, in a test build driven by WebDriver."""
    driver = harness.WebDriver(ctx).open()
    loaded_epoch_ms = driver.async_script(PAGE_LOADED)
    pids = [int(p) for p in os.listdir("/proc") if p.isdigit()]
    program = None
    for pid in pids:
        try:
            if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(ctx.binary):
                program = pid
        except OSError:
            continue
    if program is None:
        raise harness.CaseFailure("the program driven by WebDriver was not found")
    page_ms = loaded_epoch_ms - start_epoch(program) * 1000
    driver.close()
    return page_ms


def measure_bare(ctx, bare, settle):
    process = ctx.spawn([bare], log_name="bare")
    loaded = harness.wait_until(lambda: next((l for l in open(process.log_path).read().splitlines()
                                              if l.startswith("loaded ")), None), 20, "the bare page")
    page_ms = float(loaded.split()[1])
    total, parts = settle_memory(lambda: descendants(process.pid), settle)
    harness.stop_process(process.process)
    return page_ms, total, parts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="Dicewick; a test build also gives the page time")
    parser.add_argument("--bare", required=True, help="the bare WebKitGTK window")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds before memory is read")
    options = parser.parse_args()

    if os.environ.get("DICEWICK_E2E_BUS") != "1":
        env = dict(os.environ, DICEWICK_E2E_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)

    logs = os.path.join("/tmp", f"dicewick-bench-{os.getpid()}")
    os.makedirs(logs, exist_ok=True)
    xstack = harness.XStack(logs)
    xstack.start()
    icon, page, memory, bare_page, bare_memory = [], [], [], [], []
    last_parts = bare_parts = []
    try:
        for run in range(options.runs):
            ctx = harness.Context(f"bench{run}", os.path.abspath(options.binary), xstack, logs)
            try:
                icon_ms, total, last_parts = measure_dicewick(ctx, options.settle)
                icon.append(icon_ms)
                memory.append(total)
                try:
                    page.append(measure_dicewick_page(ctx))
                except harness.CaseFailure as error:
                    print(f"[bench] page time not measured: {error}", file=sys.stderr)
                page_ms, total, bare_parts = measure_bare(ctx, os.path.abspath(options.bare), options.settle)
                bare_page.append(page_ms)
                bare_memory.append(total)
            finally:
                ctx.close()
    finally:
        xstack.stop()

    med = statistics.median
    print(f"runs: {options.runs}; medians")
    print(f"dicewick  exec -> tray icon docked : {med(icon):7.0f} ms")
    if page:
        print(f"dicewick  exec -> page loaded      : {med(page):7.0f} ms")
    print(f"bare view exec -> page loaded      : {med(bare_page):7.0f} ms")
    print(f"dicewick  PSS, all processes       : {med(memory) / 1024:7.1f} MiB  "
          + ", ".join(f"{n} {k / 1024:.1f}" for n, k in last_parts))
    print(f"bare view PSS, all processes       : {med(bare_memory) / 1024:7.1f} MiB  "
          + ", ".join(f"{n} {k / 1024:.1f}" for n, k in bare_parts))
    if page:
        print(f"ratio page loaded dicewick / bare  : {med(page) / med(bare_page):7.2f}")
    print(f"ratio PSS dicewick / bare          : {med(memory) / med(bare_memory):7.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
