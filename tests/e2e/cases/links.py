"""Rolls from outside: the main global shortcut, a shortcut another X client
holds, and roll links handed over by a second start."""

import json
import os
import shutil
import tempfile
import time

from harness import CaseFailure, WebDriver, case, popover_windows, wait_until

MAIN_SHORTCUT = "alt+shift+d"

# Calls a native command from inside the page, whatever bridge the page uses.
CALL = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/' + encodeURIComponent(arguments[0]),
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(arguments[1])})
  .then(r => r.text().then(t => done({status: r.status, body: t})))
  .catch(e => done({status: 0, body: String(e)}));
"""

# Remembers every answer of take_pending_roll that reaches the page, so the
# case sees the roll even when the page's own shell takes it first.
WATCH_PENDING = """
if (!window.__pendingAnswers) {
  window.__pendingAnswers = [];
  const original = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const response = await original(input, init);
    const address = typeof input === 'string' ? input : input.url;
    if (address.endsWith('/take_pending_roll')) {
      response.clone().text().then(t => window.__pendingAnswers.push(t));
    }
    return response;
  };
}
return true;
"""


def page_session(ctx, *args):
    driver = WebDriver(ctx).open(*args)
    wait_until(lambda: driver.script("return document.readyState") == "complete", 20, "the page to load")
    # The channel answers once the setup step has returned.
    wait_until(lambda: call(driver, "shortcut_status")["status"] == 200, 20, "the first command's answer")
    return driver


def call(driver, name, args=None):
    return driver.async_script(CALL, name, args or {})


def pending_roll_seen(ctx, driver, second_start_args):
    """Hands the arguments to a second start and answers the pending roll the
    page was given (taking it ourselves if the page did not)."""
    assert driver.script(WATCH_PENDING) is True
    second = ctx.start(*second_start_args)
    code = second.wait(15)
    assert code == 0, f"the second start ended with {code}: {second.log()}"
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        answers = [a for a in driver.script("return window.__pendingAnswers") if a != "null"]
        if answers:
            return answers[-1]
        time.sleep(0.2)
    answer = call(driver, "take_pending_roll")
    assert answer["status"] == 200, f"take_pending_roll: {answer}"
    return answer["body"]


@case("links-main-shortcut-toggles-popover")
def main_shortcut_toggles(ctx):
    program = ctx.start()
    ctx.wait_for_icon()
    time.sleep(0.5)
    assert popover_windows(ctx) == []

    ctx.x.xdotool("key", MAIN_SHORTCUT)
    wait_until(lambda: popover_windows(ctx), 10, "the popover after the first press")
    ctx.x.xdotool("key", MAIN_SHORTCUT)
    wait_until(lambda: not popover_windows(ctx), 10, "the popover to hide after the second press")

    # Held down (the server repeats the key about 25 times a second): one
    # toggle only, so the popover stays up through the whole hold.
    ctx.x.xdotool("keydown", MAIN_SHORTCUT)
    try:
        wait_until(lambda: popover_windows(ctx), 10, "the popover while the shortcut is held")
        hidden_samples = 0
        for _ in range(12):
            time.sleep(0.1)
            hidden_samples += not popover_windows(ctx)
    finally:
        ctx.x.xdotool("keyup", MAIN_SHORTCUT)
    time.sleep(0.5)
    if hidden_samples or not popover_windows(ctx):
        ctx.screenshot("held")
        raise CaseFailure(f"holding the shortcut toggled more than once ({hidden_samples} of 12 samples hidden)")
    assert program.running()


@case("links-shortcut-held-elsewhere-is-conflict")
def shortcut_held_elsewhere(ctx):
    # Another X client holds the main shortcut: an instance of its own, with
    # its own user folders.
    # (a short folder: the socket path has a length limit)
    other = tempfile.mkdtemp(prefix="dw-")
    ctx.on_cleanup(lambda: shutil.rmtree(other, ignore_errors=True))
    folders = {name: os.path.join(other, name) for name in ("home", "runtime")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700)
    blocker = ctx.start(env=ctx.env(HOME=folders["home"], XDG_RUNTIME_DIR=folders["runtime"],
                                    XDG_CONFIG_HOME=os.path.join(folders["home"], ".config"),
                                    XDG_DATA_HOME=os.path.join(folders["home"], ".local", "share")))
    ctx.wait_for_icon()
    time.sleep(0.5)
    assert blocker.running()

    driver = page_session(ctx)
    status = call(driver, "shortcut_status")
    assert status == {"status": 200, "body": '{"kind":"conflict","accelerator":"Alt+Shift+D"}'}, status
    # A free combination still registers.
    changed = call(driver, "set_shortcut", {"accelerator": "Control+Alt+J"})
    assert changed["body"] == '{"kind":"registered","accelerator":"Control+Alt+J"}', changed


@case("links-second-start-roll-link-pending")
def second_start_roll_link(ctx):
    driver = page_session(ctx, "--automation-listen")
    answer = pending_roll_seen(ctx, driver, ["dicewick://roll/2d6%2B3"])
    assert answer == '{"kind":"roll","expression":"2d6+3"}', answer
    wait_until(lambda: popover_windows(ctx), 10, "the popover with the pending roll")


@case("links-malformed-link-records-its-code")
def malformed_link(ctx):
    driver = page_session(ctx, "--automation-listen")
    link = "dicewick://roll/%C0%AF"  # an overlong "/": not UTF-8
    answer = pending_roll_seen(ctx, driver, [link])
    assert answer == '{"kind":"not_understood"}', answer
    diagnostics = call(driver, "get_diagnostics")
    assert diagnostics["status"] == 200, diagnostics
    last = json.loads(diagnostics["body"]).get("lastLink")
    assert last == {"reason": "bad_encoding", "length": len(link.encode())}, last
