"""The popover beside the tray icon: left clicks toggle it, a click elsewhere
hides it, the tray menu opens it, keyboard grabs leave it alone."""

import time

from harness import (INVOKE, CaseFailure, case, click_menu_item, open_tray_menu, page_session, popover_windows,
                     start_and_wait_for_icon, wait_until)


MARGIN = 8  # the popover keeps this far from the work area's edges
GAP = 6     # and stands this far from the icon


def left_click(ctx, icon):
    ctx.x.xdotool("mousemove", icon["x"] + icon["width"] // 2, icon["y"] + icon["height"] // 2, "click", "1")


def wait_shown(ctx, what):
    return wait_until(lambda: popover_windows(ctx), 10, what)[0]


def stays_hidden(ctx, what, settle=0.8):
    wait_until(lambda: not popover_windows(ctx), 10, what)
    time.sleep(settle)  # a hide followed by a stray show would show now
    shown = popover_windows(ctx)
    if shown:
        ctx.screenshot("shown-again")
        raise CaseFailure(f"the popover came back after {what}: {shown}")


def work_area(ctx):
    out = ctx.x.run(["xprop", "-root", "_NET_WORKAREA"]) or ""
    numbers = [int(n) for n in out.split("=")[-1].replace(",", " ").split()] if "=" in out else []
    if len(numbers) >= 4:
        return {"x": numbers[0], "y": numbers[1], "width": numbers[2], "height": numbers[3]}
    return {"x": 0, "y": 0, "width": ctx.x.WIDTH, "height": ctx.x.HEIGHT}


def check_beside_icon(ctx, window, icon):
    """The icon sits at the top of the screen, so the popover hangs below it,
    centred on it unless that would cross the margin."""
    area = work_area(ctx)
    where = f"popover {window}, icon {icon}, work area {area}"
    assert window["width"] == 414, where  # the page sets the height to what it shows
    gap = window["y"] - (icon["y"] + icon["height"])
    assert gap == GAP, f"the popover should stand {GAP} px below the icon, gap {gap}: {where}"
    right = area["x"] + area["width"]
    assert window["x"] >= area["x"] + MARGIN and window["x"] + window["width"] <= right - MARGIN, where
    centred = window["x"] + window["width"] / 2
    icon_centre = icon["x"] + icon["width"] / 2
    assert abs(centred - icon_centre) <= 1 or window["x"] + window["width"] == right - MARGIN, where


def focused_window(ctx):
    out = ctx.x.xdotool("getwindowfocus")
    return int(out) if out and out.strip().isdigit() else None


@case("popover-left-click-toggles-beside-the-icon")
def left_click_toggles(ctx):
    start_and_wait_for_icon(ctx)
    icon = ctx.wait_for_icon()
    left_click(ctx, icon)
    window = wait_shown(ctx, "the popover after a left click")
    ctx.screenshot("open")
    check_beside_icon(ctx, window, icon)
    # It has the keyboard: focus-stealing prevention let it take the focus.
    wait_until(lambda: focused_window(ctx) == window["id"], 5, "the popover to have the keyboard focus")

    time.sleep(0.4)
    left_click(ctx, icon)
    stays_hidden(ctx, "a second click on the icon")

    time.sleep(0.4)
    left_click(ctx, icon)
    again = wait_shown(ctx, "the popover after a third click")
    assert (again["x"], again["y"]) == (window["x"], window["y"]), f"moved from {window} to {again}"


@case("popover-click-elsewhere-hides-it")
def click_elsewhere_hides(ctx):
    start_and_wait_for_icon(ctx)
    other = ctx.spawn(["xmessage", "-geometry", "300x120+60+500", "another window"], log_name="xmessage")
    wait_until(lambda: ctx.x.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"]), 10,
               "the other window")
    icon = ctx.wait_for_icon()
    left_click(ctx, icon)
    wait_shown(ctx, "the popover after a left click")
    time.sleep(0.4)  # past the first moments after a show
    ctx.x.xdotool("mousemove", 150, 540, "click", "1")
    stays_hidden(ctx, "a click on another window")
    assert other.running()


@case("popover-tray-menu-settings-shows-it")
def tray_menu_settings(ctx):
    start_and_wait_for_icon(ctx)
    icon = ctx.wait_for_icon()
    menu = open_tray_menu(ctx, icon)
    click_menu_item(ctx, menu, "Settings")
    window = wait_shown(ctx, "the popover after Settings")
    check_beside_icon(ctx, window, icon)
    wait_until(lambda: focused_window(ctx) == window["id"], 5, "the popover to have the keyboard focus")
    ctx.screenshot("settings")


@case("popover-survives-keyboard-grabs")
def survives_keyboard_grabs(ctx):
    """The window manager's switcher and our own tray menu grab the keyboard;
    the popover loses no real focus to them and must stay open."""
    start_and_wait_for_icon(ctx)
    icon = ctx.wait_for_icon()
    left_click(ctx, icon)
    window = wait_shown(ctx, "the popover after a left click")
    wait_until(lambda: focused_window(ctx) == window["id"], 5, "the popover to have the keyboard focus")
    time.sleep(0.4)

    ctx.x.xdotool("keydown", "alt", "key", "Tab")
    time.sleep(0.5)
    during = popover_windows(ctx)
    ctx.x.xdotool("key", "Escape", "keyup", "alt")
    if not during:
        ctx.screenshot("switcher")
        raise CaseFailure("the popover hid while the window switcher held the keyboard")
    time.sleep(0.5)
    assert popover_windows(ctx), "the popover hid after the window switcher was cancelled"

    menu = open_tray_menu(ctx, icon)
    time.sleep(0.3)
    if not popover_windows(ctx):
        ctx.screenshot("menu")
        raise CaseFailure("the popover hid when the tray menu took the keyboard")
    click_menu_item(ctx, menu, "Settings")
    time.sleep(0.5)
    assert popover_windows(ctx), "the popover should stay open after Settings"

    # Switching to another window for real does take the focus.
    ctx.spawn(["xmessage", "-geometry", "300x120+60+500", "another window"], log_name="xmessage")
    wait_until(lambda: ctx.x.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"]), 10,
               "the other window")
    time.sleep(0.3)
    if not popover_windows(ctx):  # a new window may take the focus as it maps
        left_click(ctx, icon)
        wait_shown(ctx, "the popover again")
        time.sleep(0.4)
    ctx.x.xdotool("keydown", "alt", "key", "Tab")
    time.sleep(0.3)
    ctx.x.xdotool("keyup", "alt")
    stays_hidden(ctx, "switching to another window")


def popover_size(ctx):
    shown = popover_windows(ctx)
    return (shown[0]["width"], shown[0]["height"]) if shown else None


@case("popover-size-follows-the-page-both-ways")
def size_follows_the_page(ctx):
    """The page asks for a size; the window grows to it within the work area
    and shrinks again when asked."""
    driver = page_session(ctx)
    # The page asks for the height of what it shows once it has laid it out;
    # let that settle first so its request does not land between ours.
    settled = {"size": None, "since": time.monotonic()}

    def steady():
        size = popover_size(ctx)
        if size != settled["size"]:
            settled.update(size=size, since=time.monotonic())
        return size is not None and time.monotonic() - settled["since"] >= 1.0

    wait_until(steady, 15, "the page's own size request to settle")
    area = work_area(ctx)
    tallest = area["height"] - 2 * MARGIN
    for asked, expected in ((2000, tallest), (300, 300), (480, 480)):
        # Our request goes to the native half behind the page's back; the page
        # may measure itself once more after the window changed and ask for its
        # own height again. The newest request wins, so a lost race is asked again.
        for attempt in range(3):
            answer = driver.async_script(INVOKE, "set_popover_size", {"width": 414, "height": asked})
            assert answer == {"ok": {"width": 414, "height": expected}}, f"asked {asked}: {answer}"
            try:
                wait_until(lambda: popover_size(ctx) == (414, expected), 2 if attempt < 2 else 5,
                           f"the window to be 414 x {expected}")
                break
            except CaseFailure as failure:
                if attempt == 2:
                    raise CaseFailure(f"{failure}; it is {popover_size(ctx)}")
    refused = driver.async_script(INVOKE, "set_popover_size", {"width": 0, "height": 480})
    assert refused == {"refused": "Popover size must be a positive number."}, refused
    assert popover_size(ctx) == (414, 480)


@case("popover-scale-2-in-physical-pixels")
def scale_two(ctx):
    """With GDK_SCALE=2 the page's 414 logical pixels are 828 physical ones
    and the gap and margins double; a page taller than the 800-pixel screen
    allows gives way to the margins."""
    ctx.start(env=ctx.env(GDK_SCALE="2"))
    icon = ctx.wait_for_icon()
    left_click(ctx, icon)
    window = wait_shown(ctx, "the popover after a left click")
    margin = 2 * MARGIN
    tallest = ctx.x.HEIGHT - 2 * margin
    where = f"popover {window}, icon {icon}"
    assert window["width"] == 828 and window["x"] + window["width"] == ctx.x.WIDTH - margin, where
    assert window["height"] <= tallest, where
    if window["height"] == tallest:
        assert window["y"] == margin, where
    else:
        assert window["y"] == icon["y"] + icon["height"] + 2 * GAP, where


@case("popover-shown-without-a-click-takes-the-focus")
def shown_without_a_click(ctx):
    """A second start shows the popover with no input event of ours to stamp
    it; the window manager must still hand it the focus, or the first click
    elsewhere would not hide it."""
    ctx.spawn(["xmessage", "-geometry", "300x120+60+500", "another window"], log_name="xmessage")
    wait_until(lambda: ctx.x.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"]), 10,
               "the other window")
    start_and_wait_for_icon(ctx)
    ctx.x.xdotool("mousemove", 150, 540, "click", "1")  # the user works in the other window
    time.sleep(0.5)
    second = ctx.start()
    assert second.wait(15) == 0, second.log()
    window = wait_shown(ctx, "the popover after a second start")
    # No click has anchored it yet: the icon was asked where it is.
    check_beside_icon(ctx, window, ctx.wait_for_icon())
    wait_until(lambda: focused_window(ctx) == window["id"], 5, "the popover to have the keyboard focus")
    time.sleep(0.4)
    ctx.x.xdotool("mousemove", 150, 540, "click", "1")
    stays_hidden(ctx, "a click on the other window")


# Where the keyboard focus is in the page: "first" when it is on the first control in the tab
# order, else the focused element's tag and label (or "none" for the page itself).
FOCUS_IN_PAGE = """
const tabbable = [...document.querySelectorAll('button, a[href], input, select, textarea, [tabindex]')]
  .filter(e => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0);
const active = document.activeElement;
if (!active || active === document.body) return 'none';
if (active === tabbable[0]) return 'first';
return active.tagName + ' ' + (active.getAttribute('aria-label') || active.textContent.trim().slice(0, 30));
"""


def first_tab_reaches_the_first_control(ctx, driver, window, how):
    wait_until(lambda: focused_window(ctx) == window["id"], 5, f"the popover opened by {how} to have the focus")
    ctx.x.xdotool("key", "Tab")
    try:
        wait_until(lambda: driver.script(FOCUS_IN_PAGE) == "first", 5, "the first Tab to reach the first control")
    except CaseFailure:
        raise CaseFailure(f"opened by {how}, the first Tab left the focus on {driver.script(FOCUS_IN_PAGE)}")


@case("popover-first-tab-reaches-the-page-s-first-control")
def first_tab_reaches_first_control(ctx):
    """Each opening, by the icon or by the shortcut, starts the page's tab order afresh, also after
    the page itself hid the popover on Escape."""
    driver = page_session(ctx)
    icon = ctx.wait_for_icon()
    left_click(ctx, icon)  # the session showed it: this hides it
    stays_hidden(ctx, "a click on the icon", settle=0.4)
    left_click(ctx, icon)
    first_tab_reaches_the_first_control(ctx, driver, wait_shown(ctx, "the popover after a click"), "the icon")
    ctx.x.xdotool("key", "Tab", "key", "Tab")
    wait_until(lambda: driver.script(FOCUS_IN_PAGE) not in ("first", "none"), 5, "the focus to move on")
    ctx.x.xdotool("key", "Escape")
    stays_hidden(ctx, "Escape", settle=0.4)
    ctx.x.xdotool("key", "alt+shift+d")
    first_tab_reaches_the_first_control(ctx, driver, wait_shown(ctx, "the popover after the shortcut"), "the shortcut")


@case("popover-main-shortcut-closes-it-for-good")
def main_shortcut_closes(ctx):
    """The shortcut's key grab takes the keyboard from the open popover for a
    moment. Were that a focus loss, the popover would hide on it and the
    shortcut's toggle would open it again at once."""
    start_and_wait_for_icon(ctx)
    ctx.x.xdotool("key", "alt+shift+d")
    window = wait_shown(ctx, "the popover after the shortcut")
    wait_until(lambda: focused_window(ctx) == window["id"], 5, "the popover to have the keyboard focus")
    time.sleep(0.4)
    ctx.x.xdotool("key", "alt+shift+d")
    stays_hidden(ctx, "the shortcut pressed on the open popover")


@case("popover-performance-mode-keeps-it-open")
def performance_mode(ctx):
    """Performance mode shows the popover at start, before any click on the
    icon, and a focus loss must not end the measured run's window."""
    ctx.spawn(["xmessage", "-geometry", "300x120+60+500", "another window"], log_name="xmessage")
    wait_until(lambda: ctx.x.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"]), 10,
               "the other window")
    program = ctx.start(env=ctx.env(DICEWICK_PERF="1"))
    window = wait_shown(ctx, "the popover at a performance start")
    # Shown during start-up, before the tray has sized the icon: not at the
    # screen's top-left corner, where an unsized icon claims to be.
    assert (window["x"], window["y"]) != (MARGIN, MARGIN), window
    time.sleep(0.4)
    ctx.x.xdotool("mousemove", 150, 540, "click", "1")
    time.sleep(0.8)
    if program.running():
        assert popover_windows(ctx), "the popover hid on a focus loss in performance mode"


def screen_pixel(ctx, x, y):
    """The colour on the screen at (x, y) as (r, g, b), 0-255."""
    out = ctx.x.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"]) or ""
    for line in out.splitlines():
        if line.startswith("0,0:") and "(" in line:
            values = line.split("(", 1)[1].split(")", 1)[0].replace("%", "").split(",")
            return tuple(round(float(v)) for v in values[:3])
    return None


# Asks for several heights in a row, a few milliseconds apart, as the page does
# while a card opens.
SIZE_BURST = """
const done = arguments[arguments.length - 1];
(async () => {
  for (const height of arguments[0]) {
    const r = await fetch('dicewick-ipc://localhost/set_popover_size',
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify({width: 414, height})});
    if (!r.ok) return 'refused ' + await r.text();
    await new Promise(resolve => setTimeout(resolve, Math.random() * 40));
  }
  return 'ok';
})().then(done, e => done(String(e)));
"""

# A block in the page's top left corner, above everything, in the given colour.
PAINT_BLOCK = """
let block = document.getElementById('e2e-paint-block');
if (!block) {
  block = document.createElement('div');
  block.id = 'e2e-paint-block';
  block.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:120px;z-index:2147483647';
  document.body.appendChild(block);
}
block.style.background = arguments[0];
return true;
"""


@case("popover-repaints-after-being-resized")
def repaints_after_resize(ctx):
    """A page that changes what it shows right after asking for new sizes is
    still painted on the screen: resizing the shown window leaves its updates
    running."""
    driver = page_session(ctx)
    colours = (("rgb(255, 0, 0)", (255, 0, 0)), ("rgb(0, 0, 255)", (0, 0, 255)))
    for round_ in range(12):
        height = (480, 520)[round_ % 2]
        answer = driver.async_script(SIZE_BURST, [height - 60, height - 40, height - 20, height])
        assert answer == "ok", answer
        css, rgb = colours[round_ % 2]
        driver.script(PAINT_BLOCK, css)
        # The page asks for its own height again once the window has changed;
        # any height will do, the block must reach the screen.
        window = wait_until(lambda: popover_windows(ctx), 5, "the popover")[0]
        where = (window["x"] + 100, window["y"] + 60)
        try:
            wait_until(lambda: screen_pixel(ctx, *where) == rgb, 2, f"the page's {css} block on the screen")
        except CaseFailure as failure:
            ctx.screenshot(f"unpainted-{round_}")
            raise CaseFailure(f"round {round_}: {failure}; the screen shows {screen_pixel(ctx, *where)}")
