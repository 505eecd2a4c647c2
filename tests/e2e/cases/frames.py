"""The popover's frames while it grows: the area a growing window has not had
painted yet must show the page's own background, never white. A small X
client (tests/e2e/frame_watch.c, built beside the program's tests) grabs the
screen under the popover as fast as the X server allows while the popover
takes new sizes the ways a person makes it: 3D dice in the tray of the quick
view, wider trays for more dice in the builder, and the views' own heights."""

import json
import os
import signal
import subprocess
import time

from harness import CaseFailure, Skip, case, click, open_popover, page_session, popover, settled_roll, wait_until, whole_number

THREE_D = """
const b = document.querySelector('button.three-toggle');
return b ? {pressed: b.getAttribute('aria-pressed') === 'true', disabled: b.disabled} : null;
"""

# The builder keeps its last expression; its Clear button has no name of its own to click by.
CLEAR_BUILDER = """
for (const b of document.querySelectorAll('button')) if (b.textContent.trim() === 'Clear') b.click();
return true;
"""

BUILDER_EXPRESSION = "return document.querySelector('#builder-expression').value"


def frame_watch(ctx):
    path = os.path.join(os.path.dirname(ctx.binary), "tests", "e2e", "frame_watch")
    if not os.access(path, os.X_OK):
        raise CaseFailure(f"no frame watcher at {path} (built with the program's tests)")
    return path


def three_d_on(ctx, driver):
    click(ctx, driver, 'button.die-button[aria-label="Roll d20"]')
    settled_roll(driver, "the first d20", lambda s: whole_number(s["total"]) is not None, timeout=20)
    state = wait_until(lambda: driver.script(THREE_D), 10, "the 3D switch")
    if state["disabled"]:
        raise Skip("3D dice are unavailable in this web view (no WebGL)")
    if not state["pressed"]:
        click(ctx, driver, "button.three-toggle")
        wait_until(lambda: driver.script(THREE_D)["pressed"], 10, "3D dice to be switched on")


def width_becomes(ctx, width, what):
    return wait_until(lambda: (popover(ctx) or {}).get("width") == width, 15, what)


def roll_in_builder(ctx, driver, dice):
    """From the quick view: the builder, `dice` d6 added, Roll (which goes back to the quick view),
    the dice at rest."""
    click(ctx, driver, ".custom-roll-link")
    wait_until(lambda: driver.script("return !!document.querySelector('#builder-expression')"), 10, "the builder")
    driver.script(CLEAR_BUILDER)
    wait_until(lambda: driver.script(BUILDER_EXPRESSION) == "", 10, "the builder cleared")
    for _ in range(dice):
        click(ctx, driver, 'button[aria-label="Add d6"]')
    wait_until(lambda: driver.script(BUILDER_EXPRESSION) == f"{dice}d6", 10, f"{dice}d6 in the builder")
    click(ctx, driver, ".builder-roll")
    settled_roll(driver, f"the {dice}d6 total once the dice rest",
                 lambda s: whole_number(s["total"]) is not None, timeout=30)


def back_to_quick_view(ctx, driver):
    if driver.script("return !!document.querySelector('.quick-view')"):
        return
    click(ctx, driver, 'button[aria-label="Back"]')
    wait_until(lambda: driver.script("return !!document.querySelector('.quick-view')"), 10, "the quick view")


@case("frames-popover-grows-without-white")
def popover_grows_without_white(ctx):
    watcher = frame_watch(ctx)
    driver = page_session(ctx)
    window = open_popover(ctx)
    three_d_on(ctx, driver)
    worst = os.path.join(ctx.artifacts, f"{ctx.name}-worst-frame.ppm")
    watching = subprocess.Popen([watcher, str(window["id"]), "300", worst], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=ctx.env(), start_new_session=True)
    widths = set()
    try:
        time.sleep(0.5)
        for _ in range(2):
            # 3D on: a d20 in the compact tray, 8d6 in the medium one, 12d6 in the large one.
            click(ctx, driver, 'button.die-button[aria-label="Roll d20"]')
            settled_roll(driver, "a d20 at rest", lambda s: whole_number(s["total"]) is not None, timeout=20)
            widths.add(width_becomes(ctx, 414, "the compact popover"))
            roll_in_builder(ctx, driver, 8)
            widths.add(width_becomes(ctx, 562, "the popover as wide as the medium tray"))
            back_to_quick_view(ctx, driver)
            roll_in_builder(ctx, driver, 12)
            widths.add(width_becomes(ctx, 720, "the popover as wide as the large tray"))
            back_to_quick_view(ctx, driver)
            # The settings view is taller than the quick view.
            click(ctx, driver, 'button[aria-label="Settings"]')
            wait_until(lambda: driver.script("return !!document.querySelector('.settings-view')"), 10,
                       "the settings view")
            time.sleep(0.5)
            back_to_quick_view(ctx, driver)
        time.sleep(0.5)
    finally:
        watching.send_signal(signal.SIGTERM)
        out, err = watching.communicate(timeout=20)
    try:
        seen = json.loads(out.decode().strip().splitlines()[-1])
    except (ValueError, IndexError):
        raise CaseFailure(f"the frame watcher printed {out!r} {err!r}")
    print(f"  {seen['frames']} grabs ({seen['grabs_per_second']:.0f} a second) over {seen['sizes']} sizes; "
          f"{seen['white_frames']} with white areas (at most {seen['white_max']} pixels)")
    if seen["sizes"] < 4 or seen["frames"] < 200:
        raise CaseFailure(f"the popover was not watched growing: {seen}")
    if seen["white_frames"]:
        raise CaseFailure(f"{seen['white_frames']} of {seen['frames']} grabs showed unpainted white areas, "
                          f"the worst {seen['white_max']} pixels in a {seen['worst_size']} popover "
                          f"(picture: {worst}); {seen}")
