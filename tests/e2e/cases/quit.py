"""Quitting through the tray menu while the network says nothing: a shared
roll's post, a test post and an update check are under way at a server on
127.0.0.1 that takes each connection and never answers. The program must
still end, with exit status 0, and (in a sanitizer build) without a report."""

import os

from discord_standin import SilentServer, forget_link
from harness import INVOKE, CaseFailure, case, page_session, quit_from_tray, wait_until

LINK = "https://discord.com/api/webhooks/4242/quit-token"
ROLL = {"label": "Attack", "expression": "1d20", "mode": "normal", "values": [12]}
# Starts the calls and returns at once: their answers never come before the quit.
START_CALLS = """
for (const [name, args] of arguments[0]) {
  fetch('dicewick-ipc://localhost/' + encodeURIComponent(name),
        {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(args)})
    .catch(() => {});
}
"""
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer")


def with_exit_status(ctx):
    """The driver starts the program and keeps its exit status to itself: a
    small script in between writes it to a file once the program has ended."""
    status = os.path.join(ctx.root, "exit-status")
    wrapper = os.path.join(ctx.root, "run-dicewick")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\n"
                f"'{os.path.abspath(ctx.binary)}' \"$@\"\n"
                f"echo $? > '{status}.part' && mv '{status}.part' '{status}'\n")
    os.chmod(wrapper, 0o755)
    ctx.binary = wrapper
    return status


def exit_status(path):
    try:
        with open(path) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


@case("quit-while-the-network-says-nothing")
def quit_while_network_silent(ctx):
    silent = SilentServer()
    ctx.on_cleanup(silent.close)
    status = with_exit_status(ctx)
    driver = page_session(ctx, env={**silent.discord_env(), **silent.update_env()})
    ctx.on_cleanup(forget_link)
    for name, args in (("save_discord_webhook", {"link": LINK}), ("set_sharing", {"on": True})):
        answer = driver.async_script(INVOKE, name, args)
        if answer.get("ok", "refused") not in (None, True):
            raise CaseFailure(f"{name} answered {answer}")

    before = silent.connections()
    driver.script(START_CALLS, [["share_roll", {"roll": ROLL}], ["send_discord_test", {}],
                                ["check_for_update", {}]])
    wait_until(lambda: silent.connections() >= before + 3, 20,
               "the roll's post, the test post and the update check to reach the silent server")

    quit_from_tray(ctx)
    # A failure guard only: the program is expected to end within a few frames.
    wait_until(lambda: exit_status(status) is not None, 60, "the program to end after Quit")
    code = exit_status(status)
    if code != 0:
        raise CaseFailure(f"the program ended with exit status {code}")
    for name in sorted(os.listdir(ctx.root)):
        if name.endswith(".log"):
            with open(os.path.join(ctx.root, name), errors="replace") as f:
                found = [line.strip() for line in f if any(report in line for report in SANITIZER_REPORTS)]
            if found:
                raise CaseFailure(f"{name}: {found[0]}")
