"""Roll sounds in the real program, heard on the run's null sink: a d20 makes a
sound at its reveal, none once the dice sounds are switched off, and a custom
natural-20 sound stored through the command channel is what plays on a natural 20.
Rolls are clicked with the real pointer; WebDriver only calls the channel, notes
when the result is revealed and (test builds only) fixes the next die's face."""

import base64
import time

from harness import (INVOKE, CaseFailure, case, click, open_popover, page_session, quit_from_tray, settled_roll,
                     wait_until, whole_number)
from sound import sine_wav, tone_power

D20 = 'button.die-button[aria-label="Roll d20"]'

# Notes the wall-clock time (ms) whenever the spoken result appears: the page sets it right
# after the reveal, also when two rolls in a row give the same total.
WATCH_REVEALS = """
if (!window.__reveals) {
  window.__reveals = [];
  const live = document.querySelector('[aria-live="polite"]');
  let before = live.textContent.trim();
  new MutationObserver(() => {
    const now = live.textContent.trim();
    if (now && now !== before) window.__reveals.push(Date.now());
    if (now !== before) before = now;
  }).observe(live, {childList: true, characterData: true, subtree: true});
}
window.__reveals.length = 0;
return true;
"""

# Every word the page reads from the random source while the flag is set gives a die of that
# many sides its highest face. The page reads its words in blocks and keeps the rest for later
# dice: set the flag before the page's first roll (a fresh page), so its first block is forced.
FORCE_HIGHEST = """
if (!window.__forcing) {
  const real = crypto.getRandomValues.bind(crypto);
  crypto.getRandomValues = (buffer) => {
    if (window.__forcing.on && buffer instanceof Uint32Array) {
      buffer.fill(window.__forcing.sides - 1);
      return buffer;
    }
    return real(buffer);
  };
  window.__forcing = {};
}
window.__forcing.on = arguments[0];
window.__forcing.sides = arguments[1];
return true;
"""

STORE_SOUND = """
const done = arguments[arguments.length - 1];
const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
fetch('dicewick-ipc://localhost/save_sound',
      {method: 'POST', headers: {'Content-Type': 'application/octet-stream', 'slot': arguments[0]}, body: bytes})
  .then(r => r.text().then(t => done({status: r.status, body: t})))
  .catch(e => done({status: 0, body: String(e)}));
"""

QUIET = 0.003  # below any sound of the program; the null sink's silence is exact zeros


def command(driver, name, args):
    answer = driver.async_script(INVOKE, name, args)
    if "refused" in answer:
        raise CaseFailure(f"{name} was refused: {answer['refused']}")
    return answer["ok"]


def restart(ctx, driver):
    quit_from_tray(ctx)
    driver.close()
    return page_session(ctx)


def listening(ctx):
    if ctx.sound is None:
        raise CaseFailure("this run has no sound server (pulseaudio with a null sink)")
    return ctx.sound


def popover_with_sounds(ctx, driver):
    """Shows the popover, which loads the clips, and gives them a moment to decode."""
    open_popover(ctx)
    assert driver.script(WATCH_REVEALS) is True
    time.sleep(1.5)


def roll_d20_and_listen(ctx, driver, after=1.5, accept=lambda total: 1 <= total <= 20):
    """Clicks the d20 while recording the sink; answers (recording, click time, reveal time)."""
    driver.script("window.__reveals.length = 0; return true")
    recording = listening(ctx).record()
    try:
        time.sleep(0.2)
        clicked = time.time()
        click(ctx, driver, D20)
        shown = settled_roll(driver, "the d20 result", lambda s: whole_number(s["total"]) is not None, timeout=20)
        total = whole_number(shown["total"])
        if not accept(total):
            raise CaseFailure(f"the d20 showed {shown}")
        reveals = wait_until(lambda: driver.script("return window.__reveals"), 5, "the spoken result")
        revealed = reveals[-1] / 1000
        time.sleep(max(0.0, revealed + after - time.time()))
    finally:
        recording.stop()
    return recording, clicked, revealed


@case("sounds-d20-heard-at-reveal-and-silent-with-dice-sounds-off")
def d20_heard_then_silent(ctx):
    listening(ctx)
    driver = page_session(ctx)
    # Results without a throw: the roll sound comes at the reveal itself.
    command(driver, "save_three_d", {"enabled": False})
    driver = restart(ctx, driver)
    popover_with_sounds(ctx, driver)

    # The first roll since the popover opened: the audio output started with the show.
    recording, clicked, revealed = roll_d20_and_listen(ctx, driver, after=1.5)
    onset = recording.onset(clicked - 0.05, QUIET)
    if onset is None:
        raise CaseFailure("nothing was heard on the sink after the first d20 was rolled")
    delay, peak = onset - revealed, recording.peak(onset, onset + 1)
    print(f"[sounds] first d20: sound {delay * 1000:.0f} ms after the reveal, peak {peak:.3f}")
    assert -0.1 <= delay <= 1.0, f"the sound began {delay:+.3f} s from the reveal"
    assert peak > 0.05, f"the roll sound reached only a peak of {peak:.3f}"

    command(driver, "save_sounds", {"dice": False, "naturalTwenty": True, "naturalOne": True})
    driver = restart(ctx, driver)
    popover_with_sounds(ctx, driver)
    recording, clicked, revealed = roll_d20_and_listen(ctx, driver, after=2.0)
    loudest = recording.peak(clicked - 0.05, revealed + 2.0)
    assert loudest < QUIET, f"with the dice sounds off the sink still got a peak of {loudest:.3f}"


@case("sounds-custom-natural-20-plays-on-a-natural-20")
def custom_natural_twenty(ctx):
    listening(ctx)
    driver = page_session(ctx)
    command(driver, "save_three_d", {"enabled": False})
    # Two seconds of a steady 440 Hz: nothing the program makes itself sounds like that.
    stored = driver.async_script(STORE_SOUND, "natural-20", base64.b64encode(sine_wav(2.0, 440)).decode())
    assert stored["status"] == 200, f"save_sound answered {stored}"
    driver = restart(ctx, driver)
    popover_with_sounds(ctx, driver)

    # Forced before the first roll: the page's first block of words is read by that roll.
    assert driver.script(FORCE_HIGHEST, True, 20) is True
    try:
        recording, clicked, revealed = roll_d20_and_listen(ctx, driver, after=2.6, accept=lambda total: total == 20)
    finally:
        driver.script(FORCE_HIGHEST, False, 20)
    onset = recording.onset(clicked - 0.05, QUIET)
    if onset is None:
        raise CaseFailure("nothing was heard on the sink after the natural 20")
    # After the short roll sound only the natural-20 sound is left.
    tail = recording.window(onset + 0.6, onset + 1.6)
    own, chime = tone_power(tail, 440), max(tone_power(tail, f) for f in (1318.5, 1975.5, 2637))
    assert own > 0 and own > 20 * chime, f"440 Hz power {own:.2e} against the chime's {chime:.2e}"
    ended = recording.peak(onset + 2.4, onset + 2.6)
    assert ended < QUIET, f"the 2 s sound was still playing 2.4 s later (peak {ended:.3f})"
