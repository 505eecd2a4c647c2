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


def program_pid(binary):
    wanted = os.path.realpath(binary)
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == wanted:
                    return int(entry)
            except OSError:
                continue
    raise harness.CaseFailure("the program driven by WebDriver was not found")


def memory(pid):
    total, parts = startup.pss_kib(startup.descendants(pid))
    web = sum(k for n, k in parts if n.startswith("WebKitWebProces"))
    return total, web


def cpu_seconds(pids):
    ticks = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rpartition(")")[2].split()
            ticks += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            continue
    return ticks / startup.CLOCK_TICKS


def set_three_d(driver, wanted):
    """Rolls once so the last-roll card (and its 3D switch) shows, then flips
    the switch when it is not as wanted."""
    error = driver.async_script(ROLL, [20], 1, False)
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
    parser.add_argument("--idle", type=float, default=0, help="then seconds of CPU time, popover hidden")
    options = parser.parse_args()

    startup.in_private_bus()
    xstack, logs = startup.start_x_stack()
    ctx = harness.Context("rolls", os.path.abspath(options.binary), xstack, logs)
    load = os.getloadavg()
    try:
        driver = harness.page_session(ctx)
        pid = program_pid(options.binary)
        gl = driver.script(COUNT_GL)
        set_three_d(driver, options.three_d)
        time.sleep(1)
        readings = [(0, *memory(pid))]
        gl_start = dict(driver.script("return window.__gl"))
        started = time.monotonic()
        rolled = 0
        while rolled < options.rolls:
            chunk = min(options.every, options.rolls - rolled)
            error = driver.async_script(ROLL, FACES, chunk, options.three_d)
            if error:
                raise harness.CaseFailure(error)
            rolled += chunk
            readings.append((rolled, *memory(pid)))
        seconds = time.monotonic() - started
        gl = driver.script("return window.__gl")
        idle = None
        if options.idle:
            driver.async_script(HIDE)
            time.sleep(2)
            pids = startup.descendants(pid)
            before = cpu_seconds(pids)
            time.sleep(options.idle)
            idle = cpu_seconds(pids) - before
    finally:
        ctx.close()
        xstack.stop()

    mode = "3D on (each roll a throw)" if options.three_d else "3D off"
    print(f"{options.rolls} rolls through the page, {mode}, popover shown, in {seconds:.0f} s; "
          f"load average {load[0]:.1f} ({os.cpu_count()} CPUs)")
    print(f"{'rolls':>7} {'PSS MiB':>9} {'web MiB':>9} {'change':>8}")
    first_total = readings[0][1]
    for rolls, total, web in readings:
        print(f"{rolls:>7} {total / 1024:>9.1f} {web / 1024:>9.1f} {(total - first_total) / 1024:>+8.1f}")
    later = [total for rolls, total, _ in readings if rolls >= readings[-1][0] / 2]
    print(f"second half: PSS from {min(later) / 1024:.1f} to {max(later) / 1024:.1f} MiB "
          f"(spread {(max(later) - min(later)) / 1024:.1f} MiB); "
          f"whole run {(readings[-1][1] - first_total) / 1024:+.1f} MiB")
    calls = {k: gl.get(k, 0) - gl_start.get(k, 0) for k in ("compileShader", "linkProgram", "createTexture",
                                                            "deleteTexture")}
    print("WebGL calls during the rolls: " + ", ".join(f"{k} {v}" for k, v in calls.items()))
    if idle is not None:
        print(f"CPU over {options.idle:.0f} s with the popover hidden afterwards: {idle:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
