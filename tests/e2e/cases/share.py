"""Sharing rolls to Discord in the real program, with a local HTTPS server
standing in for Discord: the link stored through the page's channel into the
keyring, the Share switch clicked beside the last roll, a die button rolled,
and what reached the server. The link holds a secret: it must not show up in
any file under the data folder nor in the program's output."""

import json
import os
import re
import secrets
import signal
import subprocess
import time

from discord_standin import DiscordStandIn, forget_link
from harness import INVOKE, CaseFailure, case, centre, click, open_popover, page_session, popover, settled_roll, wait_until

SHARE_SWITCH = 'button[role="switch"][aria-label="Share rolls to Discord"]'
D20 = 'button.die-button[aria-label="Roll d20"]'
STATUS = "const s = document.querySelector('p.status'); return s ? s.textContent.trim() : null"
SWITCH_STATE = "const e = document.querySelector(arguments[0]); return e ? e.getAttribute('aria-checked') : null"
SLOW_DOWN = "Discord asked Dicewick to slow down. Some rolls were not posted."
GONE = "Discord no longer accepts this webhook. Share is off."


def roll_d20(ctx, driver, posts_before, discord):
    """Rolls with the d20 button; answers the shown total and the post it made."""
    click(ctx, driver, D20)
    wait_until(lambda: len(discord.received()) > posts_before, 20, "the roll's post at the local Discord")
    shown = settled_roll(driver, "the d20 result", lambda s: re.fullmatch(r"\d+", s["total"] or ""), timeout=20)
    return int(shown["total"]), discord.received()[posts_before]


def files_under(folder):
    for parent, _, names in os.walk(folder):
        for name in names:
            yield os.path.join(parent, name)


def holds(path, secret):
    try:
        with open(path, "rb") as f:
            return secret.encode() in f.read()
    except OSError:
        return False


def stop_keyring(ctx):
    """Stops the keyring daemon of the run's bus (alive, but it answers nothing); answers the
    function that starts it again, which also runs when the case ends."""
    owner = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                            "string:org.freedesktop.secrets"], capture_output=True, text=True, timeout=5)
    found = re.search(r"uint32 (\d+)", owner.stdout)
    if not found:
        raise CaseFailure(f"no keyring daemon on the bus: {owner.stderr.strip()}")
    pid = int(found.group(1))
    os.kill(pid, signal.SIGSTOP)

    def start_again():
        os.kill(pid, signal.SIGCONT)
    ctx.on_cleanup(start_again)
    return start_again


# Calls the sharing commands that ask the keyring one after the other, and, once the first has
# gone, a command that does not ask it; answers that one's answer and how many of the others had
# answered by then. window.__keyring keeps the others' answers, with the milliseconds each took.
KEYRING_CHAIN = """
const done = arguments[arguments.length - 1];
const invoke = (name, args) => {
  const start = performance.now();
  return fetch('dicewick-ipc://localhost/' + name,
               {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(args)})
    .then(async r => [name, r.ok ? 'ok' : 'refused', await r.text(), Math.round(performance.now() - start)],
          e => [name, 'failed', String(e), Math.round(performance.now() - start)]);
};
const keyring = window.__keyring = {answers: [], done: false};
(async () => {
  for (const [name, args] of arguments[0]) keyring.answers.push(await invoke(name, args));
  keyring.done = true;
})();
invoke('app_info', {}).then(answer => done([answer, keyring.answers.length]));
"""
KEYRING_ANSWERS = """
const done = arguments[arguments.length - 1];
const wait = () => window.__keyring.done ? done(window.__keyring.answers) : setTimeout(wait, 50);
wait();
"""


@case("share-keyring-that-does-not-answer")
def share_keyring_that_does_not_answer(ctx):
    """A keyring daemon that is alive but answers nothing: each sharing command that asks it
    answers as without a keyring once the keyring has had its time, and meanwhile the program
    goes on: another command answers and the tray icon still hides the popover."""
    ctx.on_cleanup(forget_link)
    driver = page_session(ctx)
    open_popover(ctx)
    start_again = stop_keyring(ctx)
    link = "https://discord.com/api/webhooks/4242/e2e-stopped-keyring"
    calls = [["save_discord_webhook", {"link": link}], ["discord_status", {}], ["set_sharing", {"on": True}],
             ["send_discord_test", {}], ["remove_discord_webhook", {}]]
    (name, kind, _, _), answered = driver.async_script(KEYRING_CHAIN, calls)
    if kind != "ok" or answered:
        raise CaseFailure(f"{name} answered only after {answered} command(s) that wait on the keyring")
    ctx.x.xdotool("mousemove", *centre(ctx.wait_for_icon()), "click", "1")
    wait_until(lambda: not popover(ctx), 10, "the popover to hide after a click on the tray icon")
    if driver.script("return window.__keyring.done"):
        raise CaseFailure("the popover hid only after the commands that wait on the keyring")
    answers = driver.async_script(KEYRING_ANSWERS)
    start_again()
    expected = [
        ["save_discord_webhook", "refused", '"store_failed"'],
        ["discord_status", "ok", json.dumps({"saved": False, "sharing": False, "name": ""}, separators=(",", ":"))],
        ["set_sharing", "ok", "false"],
        ["send_discord_test", "ok", '"no_webhook"'],
        ["remove_discord_webhook", "refused", '"store_failed"'],
    ]
    if [answer[:3] for answer in answers] != expected:
        raise CaseFailure(f"with the keyring stopped the commands answered {answers}, expected {expected}")


@case("share-roll-posted-to-a-local-discord")
def share_roll_posted(ctx):
    discord = DiscordStandIn()
    ctx.on_cleanup(discord.close)
    token = "e2e-" + secrets.token_urlsafe(24)
    link = f"https://discord.com/api/webhooks/4242/{token}"
    ctx.on_cleanup(forget_link)
    driver = page_session(ctx, env=discord.env())

    stored = driver.async_script(INVOKE, "save_discord_webhook", {"link": link})
    if stored != {"ok": None}:
        raise CaseFailure(f"save_discord_webhook answered {stored}")
    status = driver.async_script(INVOKE, "discord_status", {})
    if status != {"ok": {"saved": True, "sharing": False, "name": ""}}:
        raise CaseFailure(f"discord_status answered {status}")
    # The page asks for the sharing status when it loads.
    driver.script("location.reload()")
    wait_until(lambda: driver.script("return document.body && document.body.dataset.ready") == "true",
               20, "the page after the reload")

    open_popover(ctx)
    click(ctx, driver, D20)
    settled_roll(driver, "the first d20 result", lambda s: re.fullmatch(r"\d+", s["total"] or ""), timeout=20)
    click(ctx, driver, SHARE_SWITCH)
    wait_until(lambda: driver.script(SWITCH_STATE, SHARE_SWITCH) == "true", 10, "Share to switch on")
    time.sleep(0.5)
    if discord.received():
        raise CaseFailure("a roll made before Share was on reached Discord")

    total, (method, path, headers, body) = roll_d20(ctx, driver, 0, discord)
    time.sleep(1.0)
    if len(discord.received()) != 1:
        raise CaseFailure(f"{len(discord.received())} posts reached Discord for one roll")
    if method != "POST" or path != f"/api/webhooks/4242/{token}":
        raise CaseFailure("the post went to another address than the stored link")
    sent = dict((name.lower(), value) for name, value in headers)
    if sent.get("user-agent") != "Dicewick" or sent.get("content-type") != "application/json; charset=utf-8":
        raise CaseFailure(f"unexpected headers {sorted(sent)}: {sent.get('user-agent')}, {sent.get('content-type')}")
    message = json.loads(body)
    expected = {"content": f"1d20: {total}  [{total}]", "allowed_mentions": {"parse": []}, "flags": 4}
    if message != expected:
        raise CaseFailure(f"Discord received {message}, expected {expected}")

    # Discord asks for a pause: the slow-down notice, Share stays on.
    discord.answer_next(429, [("Retry-After", "1")])
    roll_d20(ctx, driver, 1, discord)
    wait_until(lambda: driver.script(STATUS) == SLOW_DOWN, 10, "the slow-down notice")
    if driver.script(SWITCH_STATE, SHARE_SWITCH) != "true":
        raise CaseFailure("a pause switched Share off")
    time.sleep(1.2)  # the pause ends

    # Discord no longer knows the webhook: Share goes off with its notice.
    discord.answer_next(404)
    roll_d20(ctx, driver, 2, discord)
    wait_until(lambda: driver.script(STATUS) == GONE, 10, "the notice that the webhook is gone")
    wait_until(lambda: driver.script(SWITCH_STATE, SHARE_SWITCH) == "false", 10, "Share to switch off")

    # The link is in the keyring only.
    data = os.path.join(ctx.env()["XDG_DATA_HOME"], "app.dicewick.desktop")
    leaked = [path for path in files_under(ctx.home) if holds(path, token)]
    if leaked:
        raise CaseFailure(f"the link is written in {len(leaked)} file(s) under the home, e.g. "
                          f"{os.path.relpath(leaked[0], ctx.home)}")
    if not os.path.isdir(data):
        raise CaseFailure("no data folder was made")
    driver.close()
    for path in files_under(ctx.root):
        if path.endswith(".log") and holds(path, token):
            raise CaseFailure(f"the link is in the program's output ({os.path.basename(path)})")
