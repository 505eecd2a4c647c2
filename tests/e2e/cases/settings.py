"""The settings panel and favourites management in the real program, driven
with the real pointer and keyboard: the tray menu's Settings, a new main
shortcut recorded from the keyboard, the links switch, colours kept across a
restart, a tray image through the web view's own file chooser, a colour
dragged in the colour chooser and dismissed, and favourites reordered and
removed. WebDriver only reads the page and says where an element is."""

import base64
import json
import math
import os
import struct
import time
import wave

from harness import (CaseFailure, case, click, click_menu_item, open_popover, open_tray_menu, page_session,
                     popover, popover_windows, quit_from_tray, small_jpeg, steady_place, wait_until)

TEXT = "const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null"
EXISTS = "return !!document.querySelector(arguments[0])"
ATTRIBUTE = "const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null"
FOCUSED_LABEL = "const e = document.activeElement; return e ? e.getAttribute('aria-label') : null"
NAMES = "return [...document.querySelectorAll('.manage-name')].map(e => e.textContent.trim())"


def data_file(ctx, name):
    return os.path.join(ctx.env()["XDG_DATA_HOME"], "app.dicewick.desktop", name)


def stored(ctx, name):
    try:
        with open(data_file(ctx, name), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def favourite_names(ctx):
    favorites = stored(ctx, "favorites.json") or []
    items = favorites if isinstance(favorites, list) else favorites.get("favorites", [])
    return [item.get("name") for item in items]


def stored_settings(ctx):
    return stored(ctx, "settings.json") or {}


def quit_from_the_menu(ctx):
    """Quits from the tray menu, with the popover hidden first: the tall settings panel may cover
    the icon on this small screen."""
    if shows_popover(ctx):
        ctx.x.xdotool("key", "Escape")
        wait_until(lambda: not shows_popover(ctx), 10, "the popover to hide")
        time.sleep(0.4)
    quit_from_tray(ctx)


def open_settings(ctx, driver):
    """Opens the popover from the tray and the panel from the header's button."""
    open_popover(ctx)
    click(ctx, driver, 'header button[aria-label="Settings"]')
    wait_until(lambda: driver.script(EXISTS, ".settings-view"), 10, "the settings panel")


def shows_popover(ctx):
    return bool(popover_windows(ctx))


def program_windows(ctx):
    return {w["id"] for w in ctx.x.visible_windows(min_size=1)}


def new_window(ctx, before, what, timeout=15):
    """A window of the program that was not there before (a dialog the web view opened)."""
    return wait_until(lambda: next((w for w in ctx.x.visible_windows(min_size=100) if w["id"] not in before
                                    and w not in popover_windows(ctx)), None), timeout, what)


def choose_file_in_dialog(ctx, path):
    """Types the path into the GTK file chooser as a person would: Control+L for
    the location field, the path, Enter."""
    ctx.x.xdotool("key", "ctrl+l")
    time.sleep(0.3)
    ctx.x.xdotool("type", "--delay", "15", path)
    time.sleep(0.3)
    ctx.x.xdotool("key", "Return")


@case("settings-tray-menu-opens-the-panel")
def tray_menu_opens_panel(ctx):
    driver = page_session(ctx)
    if popover(ctx):
        # The session showed it; the menu is used on a hidden popover.
        ctx.x.xdotool("key", "Escape")
        wait_until(lambda: not popover(ctx), 10, "the popover to hide")
        time.sleep(0.4)
    click_menu_item(ctx, open_tray_menu(ctx, ctx.wait_for_icon()), "Settings")
    wait_until(lambda: popover(ctx), 10, "the popover after the tray menu's Settings")
    wait_until(lambda: driver.script(TEXT, "h1") == "Settings", 10, "the Settings title")
    assert driver.script(EXISTS, ".settings-view"), "no settings panel"
    assert not driver.script(EXISTS, 'header button[aria-label="Settings"]'), "the header still offers Settings"
    ctx.screenshot("settings-panel")


@case("settings-new-main-shortcut-recorded-by-keys")
def new_main_shortcut(ctx):
    driver = page_session(ctx)
    open_settings(ctx, driver)
    click(ctx, driver, 'button[aria-label="Change global shortcut"]')
    wait_until(lambda: driver.script(EXISTS, ".shortcut-recorder.is-recording"), 10, "the recorder to listen")
    ctx.x.xdotool("key", "ctrl+alt+j")
    wait_until(lambda: driver.script(TEXT, ".settings-view .recorder-keys") == "Control+Alt+J", 10,
               "the new shortcut in the panel")
    wait_until(lambda: stored_settings(ctx).get("shortcut") == "Control+Alt+J", 10, "the shortcut in settings.json")
    line = driver.script(TEXT, ".settings-section .message-line")
    assert line == "", f"the shortcut line says {line!r}"

    ctx.x.xdotool("key", "Escape")
    wait_until(lambda: not shows_popover(ctx), 10, "Escape to hide the popover")
    time.sleep(0.5)
    ctx.x.xdotool("key", "alt+shift+d")
    time.sleep(1.0)
    if shows_popover(ctx):
        ctx.screenshot("old-shortcut")
        raise CaseFailure("the old shortcut still opens the popover")
    ctx.x.xdotool("key", "ctrl+alt+j")
    wait_until(lambda: shows_popover(ctx), 10, "the new shortcut to show the popover")
    time.sleep(0.5)
    ctx.x.xdotool("key", "ctrl+alt+j")
    wait_until(lambda: not shows_popover(ctx), 10, "the new shortcut to hide it again")


@case("settings-links-off-a-roll-link-only-opens")
def links_off(ctx):
    driver = page_session(ctx, "--automation-listen")
    open_settings(ctx, driver)
    selector = 'button[role="switch"][aria-describedby]'  # the links switch, the one with a hint
    assert driver.script(ATTRIBUTE, selector, "aria-checked") == "true", "links start on"
    click(ctx, driver, selector)
    wait_until(lambda: driver.script(ATTRIBUTE, selector, "aria-checked") == "false", 10, "the switch off")
    wait_until(lambda: stored_settings(ctx).get("allowLinks") is False, 10, "allowLinks false in settings.json")
    hint = driver.script(TEXT, f"#{driver.script(ATTRIBUTE, selector, 'aria-describedby')}")
    assert hint == "Links and commands only open Dicewick.", hint

    ctx.x.xdotool("key", "Escape")
    wait_until(lambda: not shows_popover(ctx), 10, "the popover to hide")
    second = ctx.start("dicewick://roll/2d6%2B3")
    assert second.wait(15) == 0, second.log()
    wait_until(lambda: shows_popover(ctx), 10, "the link to open the popover")
    time.sleep(1.0)
    rolled = driver.script("return !!document.querySelector('section.last-roll .last-roll-total')")
    if rolled:
        ctx.screenshot("link-rolled")
        raise CaseFailure("a roll link rolled while links are off")


@case("settings-tray-colour-by-keyboard-kept-across-restart")
def tray_colour_by_keyboard(ctx):
    driver = page_session(ctx)
    open_settings(ctx, driver)
    click(ctx, driver, '[role="radio"][aria-label="Dark felt"]')
    wait_until(lambda: driver.script(FOCUSED_LABEL) == "Dark felt", 5, "the focus on Dark felt")
    ctx.x.xdotool("key", "Right")
    wait_until(lambda: driver.script(FOCUSED_LABEL) == "Green felt", 5, "the focus on Green felt")
    ctx.x.xdotool("key", "End")
    wait_until(lambda: driver.script(FOCUSED_LABEL) == "Black", 5, "End to reach Black")
    wait_until(lambda: stored_settings(ctx).get("trayColor") == "black", 10, "trayColor black in settings.json")

    quit_from_the_menu(ctx)
    driver.close()
    driver = page_session(ctx)
    open_settings(ctx, driver)
    checked = driver.script(ATTRIBUTE, '[role="radio"][aria-label="Black"]', "aria-checked")
    assert checked == "true", f"Black after the restart: aria-checked {checked}"
    assert stored_settings(ctx).get("trayColor") == "black", stored_settings(ctx)


# Tab stops of the panel before "Choose image": Back, Close, Change, the dice sounds switch, Play,
# Choose sound and the switch of each natural, Manage, the dice colour's selected swatch and "+",
# the tray colour's selected swatch and "+".
TABS_TO_CHOOSE_IMAGE = 16
# And before "Choose sound for a natural 20": Back, Close, Change, the dice sounds switch, Play.
TABS_TO_CHOOSE_TWENTY = 6


def choose_through_the_file_chooser(ctx, tabs, path, stored_name):
    """Without WebDriver: a WebDriver session answers the page's file choosers itself, so the
    program runs on its own here and is driven by the keyboard alone. Opens the panel from the
    tray menu, Tabs to the button, opens the chooser and types the path; the popover stays."""
    ctx.start()
    ctx.wait_for_icon()
    time.sleep(3.0)  # the page loads hidden at start; a navigate sent before it listens is lost
    click_menu_item(ctx, open_tray_menu(ctx, ctx.wait_for_icon()), "Settings")
    wait_until(lambda: popover(ctx), 10, "the popover after the tray menu's Settings")
    time.sleep(1.0)  # the page shows the panel and takes its height
    for _ in range(tabs):
        ctx.x.xdotool("key", "Tab")
        time.sleep(0.05)
    before = program_windows(ctx)
    ctx.x.xdotool("key", "space")
    dialog = new_window(ctx, before, "the file chooser")
    ctx.screenshot("file-chooser")
    assert shows_popover(ctx), "the popover hid when the file chooser took the focus"
    choose_file_in_dialog(ctx, path)
    wait_until(lambda: os.path.exists(data_file(ctx, stored_name)), 15, stored_name)
    wait_until(lambda: not any(w["id"] == dialog["id"] for w in ctx.x.visible_windows(min_size=1)), 10,
               "the file chooser to close")
    time.sleep(1.0)
    if not shows_popover(ctx):
        ctx.screenshot("after-chooser")
        raise CaseFailure("the popover hid after the file chooser closed")
    ctx.screenshot("after-chooser")


@case("settings-tray-image-chosen")
def tray_image_through_chooser(ctx):
    image = os.path.join(ctx.root, "felt.jpg")
    with open(image, "wb") as f:
        f.write(small_jpeg("80x60"))
    choose_through_the_file_chooser(ctx, TABS_TO_CHOOSE_IMAGE, image, "tray-image.jpg")
    with open(data_file(ctx, "tray-image.jpg"), "rb") as f:
        stored_jpeg = f.read()
    assert stored_jpeg[:3] == b"\xff\xd8\xff", "tray-image.jpg is not a JPEG"

    # The chosen picture is the tray's: the page shows it when it loads again.
    quit_from_the_menu(ctx)
    driver = page_session(ctx)
    expected = "data:image/jpeg;base64," + base64.b64encode(stored_jpeg).decode()
    look = wait_until(lambda: driver.script(
        "return getComputedStyle(document.documentElement).getPropertyValue('--tray-image').trim()"), 15,
        "the stored tray image on the page")
    assert expected in look, f"--tray-image is {look[:80]!r}"


def short_wav(path, seconds=0.3, rate=22050):
    """A short tone as a WAV file."""
    frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 660 * i / rate)))
                      for i in range(int(seconds * rate)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)
    with open(path, "rb") as f:
        return f.read()


@case("settings-natural-20-sound-chosen")
def natural_twenty_sound_through_chooser(ctx):
    sound = os.path.join(ctx.root, "crit.wav")
    wav = short_wav(sound)
    choose_through_the_file_chooser(ctx, TABS_TO_CHOOSE_TWENTY, sound, "natural-20-sound")
    with open(data_file(ctx, "natural-20-sound"), "rb") as f:
        assert f.read() == wav, "the stored natural 20 sound holds other bytes than the chosen file"

    # Back after a restart, the panel offers the default sound again for the natural 20 only.
    quit_from_the_menu(ctx)
    driver = page_session(ctx)
    open_settings(ctx, driver)
    wait_until(lambda: driver.script(EXISTS, 'button[aria-label="Use default sound for a natural 20"]'), 10,
               "Use default for the natural 20")
    assert not driver.script(EXISTS, 'button[aria-label="Use default sound for a natural 1"]')


# Notes what the colour input hears from the web view's colour chooser.
WATCH_COLOUR = """
const input = document.querySelector('.color-choice input[type=color]');
window.__colourEvents = [];
for (const type of ['input', 'change', 'cancel']) {
  input.addEventListener(type, () => window.__colourEvents.push(type + ' ' + input.value), true);
}
return true;
"""


@case("settings-colour-dragged-and-dismissed-stores-nothing")
def colour_dragged_and_dismissed(ctx):
    driver = page_session(ctx)
    open_settings(ctx, driver)
    before_settings = stored(ctx, "settings.json")
    assert driver.script(WATCH_COLOUR) is True
    before = program_windows(ctx)
    click(ctx, driver, 'button[aria-label="Custom dice color…"]')
    chooser = new_window(ctx, before, "the colour chooser")
    assert shows_popover(ctx), "the popover hid when the colour chooser took the focus"
    # "+" under Custom opens the chooser's editor; a drag across its plane changes the colour.
    ctx.x.xdotool("mousemove", chooser["x"] + 36, chooser["y"] + chooser["height"] - 64, "click", "1")
    time.sleep(0.8)
    ctx.screenshot("colour-editor")
    start = (chooser["x"] + chooser["width"] // 3, chooser["y"] + chooser["height"] // 3)
    ctx.x.xdotool("mousemove", *start, "mousedown", "1")
    for step in range(1, 10):
        ctx.x.xdotool("mousemove", start[0] + step * 10, start[1] + step * 6)
        time.sleep(0.08)
    ctx.x.xdotool("mouseup", "1")
    time.sleep(0.5)
    dragged = driver.script("return window.__colourEvents.slice()")
    ctx.screenshot("colour-dragged")
    ctx.x.xdotool("key", "Escape")
    wait_until(lambda: not any(w["id"] == chooser["id"] for w in ctx.x.visible_windows(min_size=1)), 10,
               "the colour chooser to close")
    time.sleep(1.5)
    events = driver.script("return window.__colourEvents")
    print(f"  while dragging: {dragged}; after dismissing: {events[len(dragged):]}; popover shown: {shows_popover(ctx)}")
    after = stored(ctx, "settings.json")
    assert after == before_settings, f"settings.json changed: {before_settings} -> {after}"
    assert shows_popover(ctx), "the popover hid after the colour chooser was dismissed"


@case("settings-favourites-dragged-and-removed")
def favourites_dragged_and_removed(ctx):
    driver = page_session(ctx)
    open_settings(ctx, driver)
    click(ctx, driver, 'button[aria-label="Manage favorites"]')
    wait_until(lambda: driver.script(NAMES) == ["Longsword", "Stealth", "Fireball"], 10, "the seeded favourites")
    handle, window = steady_place(ctx, driver, ".manage-row:nth-child(1) .drag-handle")
    target, _ = steady_place(ctx, driver, ".manage-row:nth-child(3) .manage-name")
    ratio = handle["ratio"] or 1
    x0 = window["x"] + round((handle["x"] + handle["width"] / 2) * ratio)
    y0 = window["y"] + round((handle["y"] + handle["height"] / 2) * ratio)
    x1 = window["x"] + round((target["x"] + target["width"] / 2) * ratio)
    y1 = window["y"] + round((target["y"] + target["height"] / 2) * ratio)
    # Pressed on the handle and moved past the drag threshold, the web view starts its drag a
    # moment later; only then does it follow the pointer to the drop.
    ctx.x.xdotool("mousemove", x0, y0, "mousedown", "1")
    time.sleep(0.2)
    ctx.x.xdotool("mousemove", x0 + 4, y0 + 12)
    time.sleep(0.6)
    for step in range(1, 11):
        ctx.x.xdotool("mousemove", x0 + (x1 - x0) * step // 10, y0 + (y1 - y0) * step // 10)
        time.sleep(0.1)
    # A few moves over the target, so the web view has answered that it takes the drop.
    for dx in (2, 4, 6):
        ctx.x.xdotool("mousemove", x1 + dx, y1)
        time.sleep(0.2)
    ctx.x.xdotool("mouseup", "1")
    order = ["Stealth", "Fireball", "Longsword"]
    wait_until(lambda: driver.script(NAMES) == order, 10, f"the order {order} on the page")
    wait_until(lambda: favourite_names(ctx) == order, 10, "the new order in favorites.json")

    click(ctx, driver, 'button[aria-label="Remove Fireball"]')
    wait_until(lambda: driver.script(FOCUSED_LABEL) == "Confirm remove Fireball", 5, "the armed Remove button")
    assert favourite_names(ctx) == order, "removed on the first press"
    click(ctx, driver, 'button[aria-label="Confirm remove Fireball"]')
    wait_until(lambda: favourite_names(ctx) == ["Stealth", "Longsword"], 10, "Fireball gone from favorites.json")
    assert driver.script(NAMES) == ["Stealth", "Longsword"], driver.script(NAMES)
