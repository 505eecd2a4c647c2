#!/usr/bin/env python3
"""Quit benchmark (prints figures; not a test), on the real test build under
a private X server, session bus and keyring: the time from the click on the
tray menu's Quit to the end of the program's process, with nothing under way
beside the same with a shared roll's post under way (and with a post, a test
post and an update check under way) at a server on 127.0.0.1 that takes the
connection and never answers. Medians and ranges over --runs starts each.

    python3 bench/quit.py [--binary build-test/dicewick] [--runs 5]
"""

import argparse
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "cases"))

import harness  # noqa: E402
from discord_standin import SilentServer, forget_link  # noqa: E402
from quit import LINK, ROLL, START_CALLS  # noqa: E402
from updates import program_processes  # noqa: E402

LOADS = {
    "nothing under way": [],
    "a shared roll's post under way": [["share_roll", {"roll": ROLL}]],
    "a post, a test post and an update check under way": [["share_roll", {"roll": ROLL}], ["send_discord_test", {}],
                                                           ["check_for_update", {}]],
}


def quit_time(ctx, silent, calls):
    """Seconds from the Quit click to the program's end."""
    driver = harness.page_session(ctx, env={**silent.discord_env(), **silent.update_env()})
    for name, args in (("save_discord_webhook", {"link": LINK}), ("set_sharing", {"on": True})):
        driver.async_script(harness.INVOKE, name, args)
    pids = list(program_processes(ctx.binary))
    if len(pids) != 1:
        raise harness.CaseFailure(f"expected one program process, found {pids}")
    ended = os.pidfd_open(pids[0])
    try:
        before = silent.connections()
        if calls:
            driver.script(START_CALLS, calls)
            harness.wait_until(lambda: silent.connections() >= before + len(calls), 20, "the calls under way")
            time.sleep(0.5)  # well into the wait for an answer
        menu = harness.open_tray_menu(ctx, ctx.wait_for_icon())
        index = harness.MENU_ITEMS.index("Quit")
        x = menu["x"] + menu["width"] // 2
        y = menu["y"] + menu["height"] * (2 * index + 1) // (2 * len(harness.MENU_ITEMS))
        ctx.x.xdotool("mousemove", x, y)
        time.sleep(0.2)
        clicked = time.monotonic()
        ctx.x.xdotool("click", "1")
        if not select.select([ended], [], [], 60)[0]:
            raise harness.CaseFailure("the program did not end within 60 s of Quit")
        return time.monotonic() - clicked
    finally:
        os.close(ended)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-test/dicewick")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if os.environ.get("DICEWICK_E2E_BUS") != "1":
        env = dict(os.environ, DICEWICK_E2E_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)
    binary = os.path.abspath(options.binary)

    logs = tempfile.mkdtemp(prefix="dicewick-quit-bench-")
    xstack = harness.XStack(logs)
    keyring = harness.Keyring()
    xstack.start()
    keyring.start()
    silent = SilentServer()
    times = {load: [] for load in LOADS}
    try:
        for _ in range(options.runs):
            for load, calls in LOADS.items():
                ctx = harness.Context("quit-bench", binary, xstack, logs)
                try:
                    times[load].append(quit_time(ctx, silent, calls))
                finally:
                    forget_link()
                    ctx.close()
    finally:
        silent.close()
        keyring.stop()
        xstack.stop()
    shutil.rmtree(logs, ignore_errors=True)

    load_average = os.getloadavg()[0]
    for load, seconds in times.items():
        ms = [s * 1000 for s in seconds]
        print(f"Quit to process end, {load}: median {statistics.median(ms):.0f} ms "
              f"(min {min(ms):.0f}, max {max(ms):.0f}; {len(ms)} runs; load average {load_average:.1f})")


if __name__ == "__main__":
    main()
