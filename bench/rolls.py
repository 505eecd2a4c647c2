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
  --profile (with --three-d) also prints where the web process's memory went at
      each reading: the kinds of mappings, the live WebGL textures and buffers,
      the 2D canvases not yet collected, and the JavaScript heap after the last
      garbage collection; the first reading is taken with 3D still off.
  Each reading shows every process (the program, WebKitWebProcess,
  WebKitNetworkProcess), the web process's anonymous share, the anonymous
  memory of all of them, the JavaScript heap after the latest collection
  (JavaScriptCore's own log, JSC_logGC=1) and the page's node count, so a
  step can be put down to its process and told apart from garbage.
  --full-collections makes every collection a full one
  (JSC_useGenerationalGC=0): the heap column is then what the page keeps
  alive. --rest 30 (the default) then leaves the page alone and reads again
  every 10 s: what the collector and the allocator give back by themselves.
  --idle 60 afterwards hides the popover and prints the CPU time of all the
      program's processes over that many seconds.
"""

import argparse
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import idle as idle_cost  # noqa: E402
import memory_kinds  # noqa: E402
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

# The bench reaches the dice store through the app Vue keeps on its mount element: 3D on without a
# roll starts the engine (library, renderer, WebGL context) and throws nothing.
DICE_STORE = "document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('dice')"
START_ENGINE = f"const dice = {DICE_STORE}; if (!dice.enabled) dice.toggle(); return dice.status"
ENGINE_STATUS = f"return {DICE_STORE}.status"

HIDE = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/hide_popover', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                                 body: '{}'})
  .then(r => done(r.status)).catch(e => done(String(e)));
"""


GC_LINE = re.compile(r"\[GC<[^>]*>:.*?=> (\d+)kb")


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
    """The process's smaps_rollup figures in KiB (Pss, Pss_Anon, Anonymous...)."""
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            name, _, rest = line.partition(":")
            parts = rest.split()
            if len(parts) == 2 and parts[1] == "kB":
                figures[name] = int(parts[0])
    return figures


def per_process(pid):
    """PSS of each of the program's processes, the web process's anonymous share of it, and the
    anonymous memory of all of them (unlike PSS, it does not move when other programs on the
    machine map the same libraries), in KiB."""
    reading = {"ui": 0, "web": 0, "network": 0, "web_anon": 0, "anon": 0}
    for child in startup.descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                name = f.read().strip()
            figures = rollup(child)
        except OSError:
            continue  # a helper process that has just ended
        reading["anon"] += figures.get("Anonymous", 0)
        for key, comm in PROCESSES:
            if name.startswith(comm):
                reading[key] += figures.get("Pss", 0)
                if key == "web":
                    reading["web_anon"] += figures.get("Pss_Anon", 0)
    reading["total"] = reading["ui"] + reading["web"] + reading["network"]
    return reading


def memory(pid):
    """(PSS of all processes, PSS of the web process, anonymous memory of all), in KiB."""
    reading = per_process(pid)
    return reading["total"], reading["web"], reading["anon"]


# Every node of the document: elements, texts and comments (a list left behind shows here).
NODES = """
const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
let count = 0;
while (walker.nextNode()) count++;
return count;
"""


def curve_reading(rolls, pid, driver):
    figures = per_process(pid)
    figures["rolls"] = rolls
    figures["js_heap"] = js_heap_kib(driver.driver.log_path)
    figures["nodes"] = driver.script(NODES)
    return figures


def as_tuple(r):
    """(rolls, PSS of all, PSS of the web process, anonymous of all): a profile reading's figures."""
    return r["rolls"], r["total"], r["web"], r["anon"]


def row_text(label, r, first):
    heap = "-" if r["js_heap"] is None else f"{r['js_heap'] / 1024:.1f}"
    return (f"{label:>7} {r['total'] / 1024:>8.1f} {(r['total'] - first['total']) / 1024:>+8.1f} "
            f"{r['ui'] / 1024:>7.1f} {r['web'] / 1024:>7.1f} {r['web_anon'] / 1024:>9.1f} "
            f"{r['network'] / 1024:>8.1f} {r['anon'] / 1024:>9.1f} {(r['anon'] - first['anon']) / 1024:>+8.1f} "
            f"{heap:>8} {r['nodes']:>7}")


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


def web_pid(pid):
    for child in startup.descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().startswith("WebKitWebProces"):
                    return child
        except OSError:
            continue  # a helper process that has just ended
    raise harness.CaseFailure("the web process was not found")


def js_heap_kib(log_path):
    """The JavaScript heap after the web process's last garbage collection (JSC_logGC), or None."""
    found = None
    with open(log_path, errors="replace") as f:
        for line in f:
            match = GC_LINE.search(line)
            if match:
                found = int(match.group(1))
    return found


def profile_reading(driver, pid, log_path):
    kinds = memory_kinds.smaps_kinds(web_pid(pid))
    return {"kinds": kinds, "gl": driver.script(memory_kinds.GL_PROBE), "js": js_heap_kib(log_path)}


def print_profile(readings):
    """One column a reading: the web process's memory by kind, what the page holds in WebGL and canvases."""
    kinds = sorted({k for *_, p in readings for k in p["kinds"]},
                   key=lambda k: -readings[-1][-1]["kinds"].get(k, [0])[0])
    print("\nweb process by kind, PSS MiB (anonymous MiB), at each reading:")
    print(f"{'':>22}" + "".join(f"{label:>14}" for label, *_ in readings))
    for name, column in (("PSS all processes", 2), ("PSS web process", 3), ("anonymous, all", 4)):
        print(f"{name:>22}" + "".join(f"{reading[column] / 1024:>14.1f}" for reading in readings))
    for kind in kinds:
        cells = []
        for *_, p in readings:
            pss, anon, _ = p["kinds"].get(kind, [0, 0, 0])
            cells.append(f"{pss / 1024:>7.1f} ({anon / 1024:>4.1f})")
        print(f"{kind[:22]:>22}" + "".join(f"{c:>14}" for c in cells))
    rows = [("WebGL contexts", lambda g: g["contexts"]), ("live textures", lambda g: g["textures"]),
            ("  their MiB", lambda g: g["textureMiB"]), ("live buffers", lambda g: g["buffers"]),
            ("  their MiB", lambda g: g["bufferMiB"]), ("render buffers MiB", lambda g: g["renderbufferMiB"]),
            ("2D canvases held", lambda g: g["canvases"]), ("  their MiB", lambda g: g["canvasMiB"]),
            ("programs linked", lambda g: g["calls"].get("linkProgram", 0)),
            ("texture uploads", lambda g: g["calls"].get("texImage2D", 0) + g["calls"].get("texSubImage2D", 0))]
    for name, value in rows:
        print(f"{name:>22}" + "".join(f"{value(p['gl']):>14}" for *_, p in readings))
    js = [p["js"] for *_, p in readings]
    print(f"{'JS heap MiB after GC':>22}" + "".join(f"{(v / 1024 if v else 0):>14.1f}" for v in js))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-test/dicewick", help="a test build (WebDriver allowed)")
    parser.add_argument("--rolls", type=int, default=10000)
    parser.add_argument("--every", type=int, default=500, help="rolls between two readings")
    parser.add_argument("--three-d", action="store_true", help="throw 3D dice (default: 3D off)")
    parser.add_argument("--profile", action="store_true", help="where the web process's memory went")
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
    profile = []
    try:
        # JavaScriptCore logs every collection with the heap's size after it (the web process's
        # output goes to the driver's log, as the driver starts the program).
        env = {"JSC_logGC": "1"}
        if options.full_collections:
            env["JSC_useGenerationalGC"] = "0"
        driver = harness.page_session(ctx, env=env)
        log_path = driver.driver.log_path
        driver.call("POST", "/timeouts", {"script": 3_600_000})  # a script may roll for minutes
        pid = program_pid(options.binary, driver)
        gl = driver.script(COUNT_GL)
        if options.profile:
            # 3D is on by default and starts with the popover: switch it off and load the page
            # again, so the first reading has no 3D at all and the probe sees every WebGL call.
            set_three_d(driver, False)
            driver.script("location.reload(); return true")
            time.sleep(1)
            harness.wait_until(lambda: driver.script("return document.body && document.body.dataset.ready")
                               == "true", 20, "the page to load again")
            driver.script(memory_kinds.GL_PROBE)
            driver.script(COUNT_GL)
            time.sleep(2)
            profile.append(("no 3D", 0, *memory(pid), profile_reading(driver, pid, log_path)))
            driver.script(START_ENGINE)
            harness.wait_until(lambda: driver.script(ENGINE_STATUS) != "loading", 30, "the 3D engine")
            time.sleep(2)
            profile.append(("engine", 0, *memory(pid), profile_reading(driver, pid, log_path)))
        set_three_d(driver, options.three_d)
        time.sleep(1)
        curve = [curve_reading(0, pid, driver)]
        readings = [as_tuple(curve[0])]
        if options.profile:
            profile.append(("3D on", 0, *readings[0][1:], profile_reading(driver, pid, log_path)))
        gl_start = dict(driver.script("return window.__gl"))
        started = time.monotonic()
        rolled = 0
        while rolled < options.rolls:
            chunk = min(options.every, options.rolls - rolled)
            # Each chunk goes on through the die types where the last one stopped.
            turn = rolled % len(FACES)
            error = roll(driver, FACES[turn:] + FACES[:turn], chunk, options.three_d)
            if error:
                raise harness.CaseFailure(error)
            rolled += chunk
            curve.append(curve_reading(rolled, pid, driver))
            readings.append(as_tuple(curve[-1]))
            if options.profile:
                profile.append((f"{rolled} throws", rolled, *readings[-1][1:],
                                profile_reading(driver, pid, log_path)))
        seconds = time.monotonic() - started
        resting = []
        waited = 0
        while waited < options.rest:
            step = min(10, options.rest - waited)
            time.sleep(step)
            waited += step
            resting.append((waited, curve_reading(rolled, pid, driver)))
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
    print("PSS of each process (MiB), the web process's anonymous share, the anonymous memory of all, the "
          "JavaScript heap after the web process's latest collection (JSC_logGC) and the page's node count")
    print(f"{'rolls':>7} {'total':>8} {'change':>8} {'ui':>7} {'web':>7} {'web anon':>9} {'network':>8} "
          f"{'anon all':>9} {'change':>8} {'JS heap':>8} {'nodes':>7}")
    for r in curve:
        print(row_text(str(r["rolls"]), r, curve[0]))
    for waited, r in resting:
        print(row_text(f"+{waited:.0f} s", r, curve[0]) + "   (no rolls since the last)")
    later = [r for r in curve if r["rolls"] >= curve[-1]["rolls"] / 2]
    for key, label in (("total", "PSS"), ("ui", "ui"), ("web", "web"), ("network", "network"),
                       ("anon", "anonymous")):
        values = [r[key] for r in later]
        print(f"second half, {label:>9}: {min(values) / 1024:.1f} to {max(values) / 1024:.1f} MiB "
              f"(spread {(max(values) - min(values)) / 1024:.1f}); whole run "
              f"{(curve[-1][key] - curve[0][key]) / 1024:+.1f} MiB")
    calls = {k: gl.get(k, 0) - gl_start.get(k, 0) for k in ("compileShader", "linkProgram", "createTexture",
                                                            "deleteTexture")}
    print("WebGL calls during the rolls: " + ", ".join(f"{k} {v}" for k, v in calls.items()))
    if profile:
        before, after = profile[0], profile[-1]
        print(f"3D added (last reading against the page before 3D started): "
              f"{(after[2] - before[2]) / 1024:+.1f} MiB PSS, {(after[4] - before[4]) / 1024:+.1f} MiB anonymous")
        if resting:
            # A reading right after a throw holds what the throw still had in hand; after the rest
            # it is what stays.
            rested = min(r["anon"] for _, r in resting)
            print(f"3D added after the rest (the lowest reading of it): {(rested - before[4]) / 1024:+.1f} MiB anonymous")
        print_profile(profile)
    if idle is not None:
        print(f"CPU over {options.idle:.0f} s with the popover hidden afterwards: {idle[0]:.2f} s")
        idle_cost.print_threads("threads", idle[1], options.idle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
