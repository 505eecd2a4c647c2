#!/usr/bin/env python3
"""Rolls through the real program (prints figures; not a test).

Starts the test build under a private X server with WebDriver (the popover
shown), rolls by pressing the quick view's die buttons inside the page, one
roll after the other, each followed by two animation frames, and reads the
memory (PSS) of all the program's processes as it goes.

  python3 bench/rolls.py --binary build-test/dicewick [--rolls 10000] [--every 500]
      3D off: the memory curve over many rolls (it should stay flat).
  python3 bench/rolls.py --binary build-test/dicewick --three-d --rolls 30 --every 5
      3D on: each roll is a throw; the page waits for the dice to rest. Prints
      the memory curve, what the throws added, and the shader compiles and
      program links the page asked WebGL for.
  Each reading shows every process (the program, WebKitWebProcess,
  WebKitNetworkProcess), the web process's anonymous memory, the JavaScript
  heap after the latest collection (JavaScriptCore's own log, JSC_logGC=1)
  and the page's node count, so a step can be put down to its process
  and told apart from garbage. --rest 30 (the default) then leaves the page
  alone and reads again every 10 s: what the collector and the allocator
  give back by themselves.
  --idle 60 afterwards hides the popover and prints the CPU time of all the
      program's processes over that many seconds.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import idle as idle_cost  # noqa: E402
import startup  # noqa: E402

FACES = [4, 6, 8, 10, 12, 20, 100]

# Counts the WebGL calls that make shaders and programs, from now on.
COUNT_GL = """
if (!window.__gl) {
  window.__gl = {};
  for (const kind of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!kind) continue;
    for (const name of ['compileShader', 'linkProgram', 'createTexture', 'deleteTexture']) {
      const original = kind.prototype[name];
      kind.prototype[name] = function (...args) {
        window.__gl[name] = (window.__gl[name] || 0) + 1;
        return original.apply(this, args);
      };
    }
  }
}
return window.__gl;
"""

THREE_D = """
const b = document.querySelector('button.three-toggle');
return b ? {pressed: b.getAttribute('aria-pressed') === 'true', disabled: b.disabled} : null;
"""

# Presses die buttons one after the other: each press waits for two animation
# frames, and with 3D on also for the result to show (the dice at rest).
ROLL = """
const [faces, count, threeD] = arguments;
const done = arguments[arguments.length - 1];
const frame = () => new Promise(resolve => requestAnimationFrame(() => resolve()));
const revealed = async () => {
  for (let i = 0; i < 1200; i++) {
    const total = document.querySelector('.last-roll-total');
    if (total && !total.classList.contains('is-rolling')) return;
    await new Promise(resolve => setTimeout(resolve, 10));
  }
};
(async () => {
  for (let i = 0; i < count; i++) {
    const f = faces[i % faces.length];
    const button = document.querySelector(`button.die-button[aria-label="Roll d${f}"]`);
    if (!button) return done('no Roll d' + f + ' button');
    button.click();
    await frame();
    await frame();
    if (threeD) await revealed();
  }
  done(null);
})();
"""

HIDE = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/hide_popover', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                                 body: '{}'})
  .then(r => done(r.status)).catch(e => done(String(e)));
"""


def program_pid(binary, driver):
    """The program the driver started: its child, not another run's copy of the same binary."""
    wanted = os.path.realpath(binary)
    for pid in startup.descendants(driver.driver.pid):
        try:
            if os.readlink(f"/proc/{pid}/exe") == wanted:
                return pid
        except OSError:
            continue
    raise harness.CaseFailure("the program driven by WebDriver was not found")


# The program's processes by the names the kernel gives them (15 characters at most).
PROCESSES = (("ui", "dicewick"), ("web", "WebKitWebProces"), ("network", "WebKitNetworkPr"))


def rollup(pid):
    """The process's smaps_rollup figures in KiB (Pss, Pss_Anon, Pss_File, Pss_Shmem...)."""
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            name, _, rest = line.partition(":")
            parts = rest.split()
            if len(parts) == 2 and parts[1] == "kB":
                figures[name] = int(parts[0])
    return figures


def memory(pid):
    """PSS of each of the program's processes, and the web process's anonymous share, in KiB."""
    reading = {"ui": 0, "web": 0, "network": 0, "web_anon": 0}
    for child in startup.descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                name = f.read().strip()
            figures = rollup(child)
        except OSError:
            continue
        for key, comm in PROCESSES:
            if name.startswith(comm):
                reading[key] += figures.get("Pss", 0)
                if key == "web":
                    reading["web_anon"] += figures.get("Pss_Anon", 0)
    reading["total"] = reading["ui"] + reading["web"] + reading["network"]
    return reading


def js_heap_kib(log_path):
    """The JavaScript heap after the web process's latest collection, from JavaScriptCore's own
    log (JSC_logGC=1): its lines end "=> <size>kb, ...". None when no collection was logged."""
    heap = None
    try:
        with open(log_path, errors="replace") as f:
            for line in f:
                if line.startswith("[GC<") and "=> " in line and "END]" in line:
                    heap = float(line.rpartition("=> ")[2].partition("kb")[0])
    except OSError:
        return None
    return heap


# Every node of the document: elements, texts and comments (a list left behind shows here).
NODES = """
const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
let count = 0;
while (walker.nextNode()) count++;
return count;
"""


def reading(rolls, pid, driver):
    figures = memory(pid)
    figures["rolls"] = rolls
    figures["js_heap"] = js_heap_kib(driver.driver.log_path)
    figures["nodes"] = driver.script(NODES)
    return figures


def row_text(label, r, first_total):
    heap = "-" if r["js_heap"] is None else f"{r['js_heap'] / 1024:.1f}"
    return (f"{label:>7} {r['total'] / 1024:>8.1f} {(r['total'] - first_total) / 1024:>+8.1f} "
            f"{r['ui'] / 1024:>7.1f} {r['web'] / 1024:>7.1f} {r['web_anon'] / 1024:>9.1f} "
            f"{r['network'] / 1024:>8.1f} {heap:>8} {r['nodes']:>9}")


def roll(driver, faces, count, three_d):
    """Presses die buttons count times; answers an error text or None. A press waits for two
    frames, a throw for its dice to rest: the request may take a while."""
    seconds = 60 + count * (10 if three_d else 0.2)
    return driver.call("POST", "/execute/async", {"script": ROLL, "args": [faces, count, three_d]}, timeout=seconds)


def set_three_d(driver, wanted):
    """Rolls once so the last-roll card (and its 3D switch) shows, then flips
    the switch when it is not as wanted."""
    error = roll(driver, [20], 1, False)
    if error:
        raise harness.CaseFailure(error)
    state = harness.wait_until(lambda: driver.script(THREE_D), 10, "the 3D switch")
    if state["disabled"]:
        raise harness.CaseFailure("3D dice are unavailable in this web view")
    if state["pressed"] != wanted:
        driver.script("document.querySelector('button.three-toggle').click(); return true")
        harness.wait_until(lambda: driver.script(THREE_D)["pressed"] == wanted, 10, "the 3D switch to turn")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-test/dicewick", help="a test build (WebDriver allowed)")
    parser.add_argument("--rolls", type=int, default=10000)
    parser.add_argument("--every", type=int, default=500, help="rolls between two readings")
    parser.add_argument("--three-d", action="store_true", help="throw 3D dice (default: 3D off)")
    parser.add_argument("--rest", type=float, default=30,
                        help="then seconds without rolls, popover still shown, read every 10 s: memory the "
                             "collector and the allocator give back once the page is left alone")
    parser.add_argument("--full-collections", action="store_true",
                        help="every collection a full one (JSC_useGenerationalGC=0): the JS heap column is "
                             "then what the page keeps alive")
    parser.add_argument("--idle", type=float, default=0, help="then seconds of CPU time, popover hidden")
    options = parser.parse_args()

    startup.in_private_bus()
    xstack, logs = startup.start_x_stack()
    ctx = harness.Context("rolls", os.path.abspath(options.binary), xstack, logs)
    load = os.getloadavg()
    try:
        # JavaScriptCore logs every collection with the heap's size after it (the web process's
        # output goes to the driver's log, as the driver starts the program).
        env = {"JSC_logGC": "1"}
        if options.full_collections:
            env["JSC_useGenerationalGC"] = "0"
        driver = harness.page_session(ctx, env=env)
        driver.call("POST", "/timeouts", {"script": 3_600_000})  # a script may roll for minutes
        pid = program_pid(options.binary, driver)
        gl = driver.script(COUNT_GL)
        set_three_d(driver, options.three_d)
        time.sleep(1)
        readings = [reading(0, pid, driver)]
        gl_start = dict(driver.script("return window.__gl"))
        started = time.monotonic()
        rolled = 0
        while rolled < options.rolls:
            chunk = min(options.every, options.rolls - rolled)
            error = roll(driver, FACES, chunk, options.three_d)
            if error:
                raise harness.CaseFailure(error)
            rolled += chunk
            readings.append(reading(rolled, pid, driver))
        seconds = time.monotonic() - started
        resting = []
        waited = 0
        while waited < options.rest:
            step = min(10, options.rest - waited)
            time.sleep(step)
            waited += step
            resting.append((waited, reading(rolled, pid, driver)))
        gl = driver.script("return window.__gl")
        idle = None
        if options.idle:
            driver.async_script(HIDE)
            time.sleep(2)
            before = idle_cost.snapshot(pid)
            time.sleep(options.idle)
            idle = idle_cost.difference(before, idle_cost.snapshot(pid))
    finally:
        ctx.close()
        xstack.stop()

    mode = "3D on (each roll a throw)" if options.three_d else "3D off"
    print(f"{options.rolls} rolls through the page, {mode}, popover shown, in {seconds:.0f} s; "
          f"load average {load[0]:.1f} ({os.cpu_count()} CPUs)")
    print("PSS of each process (MiB), the web process's anonymous share, the JavaScript heap after the web "
          "process's latest collection (JSC_logGC) and the page's node count")
    print(f"{'rolls':>7} {'total':>8} {'change':>8} {'ui':>7} {'web':>7} {'web anon':>9} {'network':>8} "
          f"{'JS heap':>8} {'nodes':>9}")
    first_total = readings[0]["total"]
    for r in readings:
        print(row_text(str(r["rolls"]), r, first_total))
    for waited, r in resting:
        print(row_text(f"+{waited:.0f} s", r, first_total) + "   (no rolls since the last)")
    later = [r for r in readings if r["rolls"] >= readings[-1]["rolls"] / 2]
    for key, label in (("total", "PSS"), ("ui", "ui"), ("web", "web"), ("web_anon", "web anon"),
                       ("network", "network")):
        values = [r[key] for r in later]
        print(f"second half, {label:>8}: {min(values) / 1024:.1f} to {max(values) / 1024:.1f} MiB "
              f"(spread {(max(values) - min(values)) / 1024:.1f}); whole run "
              f"{(readings[-1][key] - readings[0][key]) / 1024:+.1f} MiB")
    calls = {k: gl.get(k, 0) - gl_start.get(k, 0) for k in ("compileShader", "linkProgram", "createTexture",
                                                            "deleteTexture")}
    print("WebGL calls during the rolls: " + ", ".join(f"{k} {v}" for k, v in calls.items()))
    if idle is not None:
        print(f"CPU over {options.idle:.0f} s with the popover hidden afterwards: {idle[0]:.2f} s")
        idle_cost.print_threads("threads", idle[1], options.idle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
