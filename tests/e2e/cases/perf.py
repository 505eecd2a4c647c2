"""Performance mode: DICEWICK_PERF=1 shows the popover, the page times its
rolls, and the program prints exactly one report line and ends with 0."""

import json
import os
import re
import subprocess

from harness import CaseFailure, case

REPORT_LINE = re.compile(r'^PERF (\[\{"expression":"1d20","runs":200,.*\},\{"expression":"100d6","runs":200,.*\}\])$')


def run_perf_mode(ctx, value, timeout):
    log_path = os.path.join(ctx.root, f"perf-{len(os.listdir(ctx.root))}.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([ctx.binary], stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL,
                                   env=ctx.env(DICEWICK_PERF=value), start_new_session=True)
    ctx.on_cleanup(lambda: process.poll() is None and process.kill())
    try:
        out, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        ctx.screenshot("perf-timeout")
        raise CaseFailure(f"performance mode did not end within {timeout} s")
    return process.returncode, out.decode("utf-8", "replace")


@case("perf-mode-prints-one-report-and-exits-zero")
def perf_report(ctx):
    code, out = run_perf_mode(ctx, "1", timeout=120)
    lines = out.splitlines()
    if code != 0:
        raise CaseFailure(f"exit code {code}, output {out!r}")
    if len(lines) != 1 or not REPORT_LINE.match(lines[0]):
        raise CaseFailure(f"expected one report line, got {out!r}")
    samples = json.loads(lines[0][len("PERF "):])
    for sample in samples:
        if not 0 <= sample["p50"] <= sample["max"] or sample["p95"] > sample["max"]:
            raise CaseFailure(f"implausible sample {sample}")


@case("perf-mode-needs-exactly-one")
def perf_switch_off(ctx):
    # "true" is not "1": the program starts normally and keeps running.
    log_path = os.path.join(ctx.root, "perf-off.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([ctx.binary], stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL,
                                   env=ctx.env(DICEWICK_PERF="true"), start_new_session=True)
    ctx.on_cleanup(lambda: process.poll() is None and process.kill())
    ctx.wait_for_icon()
    try:
        process.wait(timeout=5)
        raise CaseFailure(f"the program ended with {process.returncode} although the switch was off")
    except subprocess.TimeoutExpired:
        pass
    process.terminate()
    out, _ = process.communicate(timeout=10)
    if b"PERF" in out:
        raise CaseFailure(f"a report line was printed with the switch off: {out!r}")
