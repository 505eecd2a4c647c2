"""Every view of the popover at its narrowest width, filled as a user's own data fills it: names
as long as they may be, shortcuts on favourites (one of them unavailable), custom natural sounds
chosen, a stored webhook and the longest texts. No view may scroll sideways, and no control may
lie outside the panel. WebDriver reads the layout and clicks through the page's own buttons;
each view's picture is kept for a person to look at."""

import os
import subprocess
import time

from harness import (CaseFailure, case, click_menu_item, invoke, open_tray_menu, page_session, popover,
                     quit_from_tray, wait_until)
from sound import sine_wav

WIDTH = 414
LONG_NAME = "Wand of Unbelievably Long Fireballs!"  # as long as a name may be
FAVORITES = [
    {"name": LONG_NAME, "expression": "10d100+10d10+4d20+2d12+2d8+2d6+2d4+20", "mode": "normal",
     "shortcut": "Control+Alt+Shift+Super+F12"},
    # The main shortcut's own combination: the native half reports it unavailable.
    {"name": "Sneak Attack Against Unaware Guards", "expression": "1d20+12", "mode": "advantage",
     "damage": "8d6+4d6+12", "critical": "16d6+8d6+24", "shortcut": "Alt+Shift+D"},
    {"name": "Stealth", "expression": "1d20+7", "mode": "normal", "shortcut": "Control+Alt+Shift+Page_Down"},
    {"name": "Initiative", "expression": "1d20+3", "mode": "disadvantage"},
    {"name": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "expression": "4d6dl1", "mode": "normal",
     "shortcut": "Control+Alt+Shift+Super+Insert"},
    {"name": "Healing", "expression": "2d4+2", "mode": "normal"},
]

# Everything in the page that breaks the panel's width, as readable lines.
LAYOUT = """
const frame = document.querySelector('main.popover').getBoundingClientRect();
const problems = [];
const ruler = document.createElement('canvas').getContext('2d');
const named = (el) => (el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent || '')
  .trim().replace(/\\s+/g, ' ').slice(0, 40) || el.tagName.toLowerCase() + '.' + el.className;
const shown = (el) => {
  const r = el.getBoundingClientRect();
  return r.width > 1 && r.height > 1 && getComputedStyle(el).visibility !== 'hidden'
    && !el.closest('.visually-hidden, .scene-parking');
};
// The lines the text of an element takes (its drawings left out): pieces of text whose heights
// overlap stand on one line.
const lines = (el) => {
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  const rects = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim() || node.parentElement.closest('svg')) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    rects.push(...[...range.getClientRects()].filter((r) => r.width > 0));
  }
  rects.sort((a, b) => a.top - b.top);
  let count = 0;
  let bottom = -Infinity;
  for (const r of rects) {
    if (r.top >= bottom - 1) count += 1;
    bottom = r.top >= bottom - 1 ? r.bottom : Math.max(bottom, r.bottom);
  }
  return count;
};
const scrollers = [document.scrollingElement, ...document.querySelectorAll('*')]
  .filter((el) => el === document.scrollingElement || /auto|scroll/.test(getComputedStyle(el).overflowX));
for (const el of scrollers) {
  if (el.scrollWidth > el.clientWidth) problems.push(`${named(el).slice(0, 20)} scrolls sideways: ${el.scrollWidth} > ${el.clientWidth}`);
}
for (const el of document.querySelectorAll('button, input, select, textarea, a[href], [role="switch"], [role="radio"]')) {
  if (!shown(el)) continue;
  const r = el.getBoundingClientRect();
  if (r.left < frame.left - 0.5 || r.right > frame.right + 0.5) {
    problems.push(`"${named(el)}" lies outside the panel: ${Math.round(r.left)}..${Math.round(r.right)} of ${Math.round(frame.left)}..${Math.round(frame.right)}`);
  }
  // A package's button may wrap between its name, version and licence; its words are checked below.
  if (el.tagName === 'BUTTON' && !el.matches('.favorite-main, .package-button') && el.textContent.trim() && lines(el) > 1) {
    problems.push(`"${named(el)}" wraps onto ${lines(el)} lines`);
  }
}
// A word never breaks inside: a text without a blank takes one line.
for (const el of document.querySelectorAll('main.popover *')) {
  if (el.children.length || !shown(el) || el.closest('svg')) continue;
  const text = el.textContent.trim();
  if (text && !/\\s/.test(text) && lines(el) > 1) problems.push(`"${text.slice(0, 40)}" breaks inside the word`);
}
// A placeholder is read whole.
for (const el of document.querySelectorAll('input[placeholder]')) {
  if (!shown(el) || el.value) continue;
  const style = getComputedStyle(el);
  ruler.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const needed = ruler.measureText(el.placeholder).width;
  if (needed > room + 0.5) problems.push(`placeholder "${el.placeholder}" is cut: ${Math.round(needed)} > ${Math.round(room)}`);
}
// The two digits on a ten-sided die's drawing stay on its kite-shaped face: the ink of the digits
// (measured in the mark's own font) inside the outline and over none of the other faces.
const tenSided = 'M16 2L29.5 13.5L27.5 21L16 30L4.5 21L2.5 13.5Z';
for (const text of document.querySelectorAll('svg.die-art text')) {
  const outline = text.parentNode.querySelector('path');
  if (outline.getAttribute('d') !== tenSided || text.textContent.length < 2) continue;
  const style = getComputedStyle(text);
  const size = parseFloat(text.getAttribute('font-size'));
  ruler.font = `${style.fontWeight} 100px ${style.fontFamily}`;
  const ink = ruler.measureText(text.textContent);
  const box = text.getBBox();
  const k = size / 100;
  const spacing = parseFloat(text.getAttribute('letter-spacing') || '0') * (text.textContent.length - 1);
  // A mark given a length is narrowed to it, glyphs and all.
  const squeeze = box.width / (ink.width * k + spacing);
  const baseline = parseFloat(text.getAttribute('y'));
  const left = box.x - ink.actualBoundingBoxLeft * k * squeeze;
  const right = box.x + (ink.actualBoundingBoxRight * k + spacing) * squeeze;
  const top = baseline - ink.actualBoundingBoxAscent * k;
  const bottom = baseline + ink.actualBoundingBoxDescent * k;
  const facets = [...text.parentNode.querySelectorAll('.die-facet')];
  const off = [[left, top], [right, top], [left, bottom], [right, bottom]].filter(([x, y]) => {
    const point = new DOMPoint(x, y);
    return !outline.isPointInFill(point) || facets.some((facet) => facet.isPointInFill(point));
  });
  if (off.length) {
    const die = text.closest('button')?.getAttribute('aria-label') || 'a die';
    problems.push(`the mark "${text.textContent}" of "${die}" spills over its face: ink ` +
      `${left.toFixed(1)}..${right.toFixed(1)} x ${top.toFixed(1)}..${bottom.toFixed(1)}`);
  }
}
// Rows of the same kind line up: the sound rows' labels and buttons on one line each, at the same places.
const sounds = [...document.querySelectorAll('.sound-row')];
for (const row of sounds) {
  for (const part of row.querySelectorAll('span[id], button')) {
    if (lines(part) > 1) problems.push(`"${named(part)}" of a sound row takes ${lines(part)} lines`);
  }
}
if (sounds.length === 2) {
  const place = (row) => {
    const frame = row.getBoundingClientRect();
    const label = row.querySelector('span[id]').getBoundingClientRect();
    const controls = row.querySelector('.row-controls').getBoundingClientRect();
    return [label.left - frame.left, label.top - frame.top, controls.right - frame.right, controls.top - frame.top,
      frame.height].map(Math.round).join(' ');
  };
  const [twenty, one] = sounds.map(place);
  if (twenty !== one) problems.push(`the sound rows are out of line: ${twenty} against ${one}`);
}
return {width: window.innerWidth, title: document.querySelector('h1').textContent.trim(), problems};
"""

CLICK = """
const el = document.querySelector(arguments[0]);
if (!el) return false;
el.click();
return true;
"""

TITLE = "const h = document.querySelector('h1'); return h ? h.textContent.trim() : null"
# Scrolls the panel to its end (or back to its top) and answers after the page has drawn it.
SCROLL_PANEL = """
const done = arguments[arguments.length - 1];
const panel = document.querySelector('.panel');
panel.scrollTop = arguments[0] ? panel.scrollHeight : 0;
requestAnimationFrame(() => requestAnimationFrame(() => done(panel.scrollTop)));
"""


def press(driver, selector, title=None):
    if not driver.script(CLICK, selector):
        raise CaseFailure(f"no {selector} to press")
    if title:
        wait_until(lambda: driver.script(TITLE) == title, 10, f"the {title} view")


def still_layout(driver):
    """The layout once three reads in a row agree: the popover takes each view's height a moment later."""
    reads = []

    def settled():
        reads.append(driver.script(LAYOUT))
        return reads[-1] if len(reads) >= 3 and reads[-1] == reads[-2] == reads[-3] else None

    return wait_until(settled, 10, "the view to stand still", interval=0.2)


def popover_picture(ctx, label):
    """A picture of the popover alone, beside the case's other artifacts."""
    whole = ctx.screenshot(label)
    window = popover(ctx)
    if window is None:
        return whole
    cut = whole[:-4] + "-popover.png"
    geometry = f"{window['width']}x{window['height']}+{window['x']}+{window['y']}"
    subprocess.run(["convert", whole, "-crop", geometry, "+repage", cut], check=True, timeout=20)
    return cut


def look(ctx, driver, label, found):
    """Notes what breaks the panel in the view shown, with a picture of its top and of its end."""
    layout = still_layout(driver)
    if layout["width"] != WIDTH:
        raise CaseFailure(f"the {layout['title']} view is {layout['width']} px wide, not {WIDTH}")
    pictures = [popover_picture(ctx, label)]
    if driver.async_script(SCROLL_PANEL, True) > 0:
        time.sleep(0.3)  # one frame for the compositor
        pictures.append(popover_picture(ctx, label + "-end"))
        driver.async_script(SCROLL_PANEL, False)
    print(f"  {label}: {', '.join(os.path.basename(p) for p in pictures)}")
    found.extend(f"{label}: {problem}" for problem in layout["problems"])


@case("views-fit-the-popover-with-the-longest-texts")
def views_fit(ctx):
    data = os.path.join(ctx.env()["XDG_DATA_HOME"], "app.dicewick.desktop")
    os.makedirs(data, exist_ok=True)
    for slot in ("natural-20-sound", "natural-1-sound"):
        with open(os.path.join(data, slot), "wb") as f:
            f.write(sine_wav(0.4, 440))
    driver = page_session(ctx)
    invoke(driver, "save_three_d", {"enabled": False})
    # The answer lists the favourites whose shortcut did not register.
    unavailable = invoke(driver, "save_favorites", {"favorites": [dict(f, id=f"fav-{i}") for i, f in enumerate(FAVORITES)]})
    assert "fav-1" in unavailable and "fav-0" not in unavailable, f"unavailable shortcuts {unavailable}"
    invoke(driver, "save_discord_name", {"name": "W" * 32})
    quit_from_tray(ctx)
    driver.close()
    driver = page_session(ctx)
    wait_until(lambda: driver.script(TITLE) == "Dicewick", 10, "the quick view")
    found = []

    look(ctx, driver, "quick", found)
    press(driver, ".custom-roll-link", "Custom roll")
    for faces in (4, 6, 8, 10, 12, 20, 100):
        press(driver, f'button[aria-label="Add d{faces}"]')
    look(ctx, driver, "builder", found)
    press(driver, ".builder-actions button.secondary")
    wait_until(lambda: driver.script("return !!document.querySelector('.favorite-form')"), 10, "the favourite form")
    look(ctx, driver, "builder-form", found)
    press(driver, 'header button[aria-label="Back"]', "Dicewick")

    press(driver, 'header button[aria-label="Settings"]', "Settings")
    look(ctx, driver, "settings", found)
    # A custom sound for the natural 20 only: the two rows still line up.
    press(driver, 'button[aria-label="Use default sound for a natural 1"]')
    wait_until(lambda: not driver.script("return !!document.querySelector("
                                         "'button[aria-label=\"Use default sound for a natural 1\"]')"),
               10, "the natural 1 back on its default sound")
    look(ctx, driver, "settings-one-sound", found)
    press(driver, 'button[aria-label="Manage favorites"]', "Favorites")
    press(driver, f'button[aria-label="Remove {FAVORITES[1]["name"]}"]')
    wait_until(lambda: driver.script("return !!document.querySelector('.row-button.is-confirming')"), 10,
               "the armed Remove button")
    look(ctx, driver, "favorites", found)
    press(driver, f'button[aria-label="Edit {LONG_NAME}"]', "Custom roll")
    look(ctx, driver, "edit-form", found)
    press(driver, 'header button[aria-label="Back"]', "Favorites")
    press(driver, 'header button[aria-label="Back"]', "Settings")

    # With a link stored, the field offers to replace it and the test and remove buttons show.
    invoke(driver, "save_discord_webhook", {"link": "https://discord.com/api/webhooks/123456789012345678/" + "a" * 68})
    press(driver, 'header button[aria-label="Back"]', "Dicewick")
    press(driver, 'header button[aria-label="Settings"]', "Settings")
    wait_until(lambda: driver.script("return !!document.querySelector('button[aria-label=\"Send a test to Discord\"]')"),
               10, "the stored webhook's buttons")
    look(ctx, driver, "settings-webhook", found)
    press(driver, ".settings-footer button", "Third-party licenses")
    wait_until(lambda: driver.script("return document.querySelectorAll('.packages li').length > 3"),
               20, "the notices list")
    look(ctx, driver, "licenses", found)

    # The tall popover may cover the tray icon: the menu is opened with it hidden.
    ctx.x.xdotool("key", "Escape")
    wait_until(lambda: not popover(ctx), 10, "the popover to hide")
    time.sleep(0.4)  # a click right after a hide is taken as part of it
    click_menu_item(ctx, open_tray_menu(ctx, ctx.wait_for_icon()), "Diagnostics")
    wait_until(lambda: driver.script(TITLE) == "Diagnostics", 10, "the diagnostics view")
    look(ctx, driver, "diagnostics", found)

    if found:
        raise CaseFailure("views that do not fit the popover:\n    " + "\n    ".join(found))
