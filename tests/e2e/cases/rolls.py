"""Rolling in the real program as a person does: the tray icon, the popover's
buttons and keys, favourites kept across a restart, 3D dice in the tray and a
stored tray image. WebDriver only reads what the page shows (and where an
element is, so xdotool can click it)."""

import base64
import json
import os
import subprocess
import time

from harness import (CaseFailure, case, click, last_roll, open_popover, page_session, quit_from_tray, settled_roll,
                     small_jpeg, steady_place, wait_until, whole_number)

# Notes every key press the page receives, before any of its own handlers.
WATCH_KEYS = """
if (!window.__keys) {
  window.__keys = [];
  window.addEventListener('keydown', e => window.__keys.push(
    {key: e.key, code: e.code, metaKey: e.metaKey, ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey}),
    true);
}
window.__keys.length = 0;
return true;
"""

CALL_BYTES = """
const done = arguments[arguments.length - 1];
const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
fetch('dicewick-ipc://localhost/' + arguments[0],
      {method: 'POST', headers: {'Content-Type': 'application/octet-stream'}, body: bytes})
  .then(r => r.text().then(t => done({status: r.status, body: t})))
  .catch(e => done({status: 0, body: String(e)}));
"""

TRAY_LOOK = """
const tray = document.querySelector('.dice-tray');
return {
  image: getComputedStyle(document.documentElement).getPropertyValue('--tray-image').trim(),
  background: tray ? getComputedStyle(tray).backgroundImage : null,
};
"""

# What the page's image preparation needs from the web view, tried inside the real page.
IMAGE_FEATURES = """
const done = arguments[arguments.length - 1];
const bytes = b64 => Uint8Array.from(atob(b64), c => c.charCodeAt(0));
const report = {secureContext: window.isSecureContext, violations: []};
document.addEventListener('securitypolicyviolation',
  e => report.violations.push(e.violatedDirective + ' ' + (e.blockedURI || '').slice(0, 30)));
(async () => {
  try {
    const id = crypto.randomUUID();
    report.randomUUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(id) ? 'ok' : id;
  } catch (e) { report.randomUUID = 'threw ' + e; }
  const plain = new Blob([bytes(arguments[0])], {type: 'image/jpeg'});
  const turned = new Blob([bytes(arguments[1])], {type: 'image/jpeg'});
  try {
    const b = await createImageBitmap(plain, {resizeWidth: 32, resizeHeight: 24, resizeQuality: 'high',
                                              imageOrientation: 'from-image'});
    report.resized = [b.width, b.height];
    const canvas = document.createElement('canvas');
    canvas.width = b.width; canvas.height = b.height;
    const context = canvas.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(b, 0, 0, b.width, b.height);
    const pixel = context.getImageData(16, 12, 1, 1).data;
    report.resizedPixel = [pixel[0], pixel[1], pixel[2]];
    const blob = await new Promise(resolve => canvas.toBlob(resolve, 'image/jpeg', 0.85));
    if (blob) {
      const head = new Uint8Array(await blob.arrayBuffer()).slice(0, 3);
      report.toBlob = blob.type + ' ' + Array.from(head, v => v.toString(16)).join(' ');
    } else {
      report.toBlob = null;
    }
    b.close();
  } catch (e) { report.resized = 'threw ' + e; }
  try {
    const b = await createImageBitmap(turned, {imageOrientation: 'from-image'});
    report.turned = [b.width, b.height];
    b.close();
  } catch (e) { report.turned = 'threw ' + e; }
  const address = 'data:image/jpeg;base64,' + arguments[0];
  report.dataImage = await new Promise(resolve => {
    const image = new Image();
    image.onload = () => resolve('loaded ' + image.naturalWidth + 'x' + image.naturalHeight);
    image.onerror = () => resolve('error');
    image.src = address;
  });
  const probe = document.createElement('div');
  probe.style.setProperty('--probe', 'url("' + address + '")');
  probe.style.backgroundImage = 'var(--probe)';
  document.body.appendChild(probe);
  report.dataBackground = getComputedStyle(probe).backgroundImage.slice(0, 28);
  probe.remove();
  await new Promise(resolve => setTimeout(resolve, 300));
  done(report);
})();
"""


# ---------------------------------------------------------------- helpers


def favorites_file(ctx):
    return os.path.join(ctx.env()["XDG_DATA_HOME"], "app.dicewick.desktop", "favorites.json")


FOCUSED = "const e = document.querySelector(arguments[0]); return !!e && document.activeElement === e"
VALUE = "const e = document.querySelector(arguments[0]); return e ? e.value : null"


def type_into(ctx, driver, selector, text, replace=False):
    """Clicks a text field, types into it with the keyboard, and waits for the text to land."""
    click(ctx, driver, selector)
    wait_until(lambda: driver.script(FOCUSED, selector), 5, f"{selector} to take the focus")
    if replace:
        ctx.x.xdotool("key", "ctrl+a")
    ctx.x.xdotool("type", "--delay", "20", text)
    wait_until(lambda: driver.script(VALUE, selector) == text, 10, f"{text!r} in {selector}")


def screen_pixels(ctx, label, box):
    """The RGB bytes of a screen region, from a screenshot kept as an artifact."""
    path = ctx.screenshot(label)
    geometry = f"{box['width']}x{box['height']}+{box['x']}+{box['y']}"
    done = subprocess.run(["convert", path, "-crop", geometry, "+repage", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=20)
    return done.stdout


def changed_share(before, after):
    """The share of pixels whose colour moved by more than a faint shimmer."""
    count = min(len(before), len(after)) // 3
    moved = sum(1 for i in range(0, count * 3, 3)
                if max(abs(before[i + k] - after[i + k]) for k in range(3)) > 24)
    return moved / max(1, count)


def hide_scene(driver):
    """Hides the 3D scene so a picture of the tray shows its background only."""
    driver.script("document.querySelector('.dice-tray-slot').style.visibility = 'hidden'")
    wait_until(lambda: driver.script(
        "return getComputedStyle(document.querySelector('.dice-tray-slot')).visibility") == "hidden",
        5, "the scene to be hidden")
    time.sleep(0.3)  # one frame for the compositor


def on_screen(ctx, driver, selector):
    box, window = steady_place(ctx, driver, selector)
    ratio = box["ratio"] or 1
    return {"x": window["x"] + round(box["x"] * ratio), "y": window["y"] + round(box["y"] * ratio),
            "width": round(box["width"] * ratio), "height": round(box["height"] * ratio)}


def switch_three_d_on(ctx, driver):
    three = wait_until(lambda: driver.script(
        "const b = document.querySelector('button.three-toggle');"
        "return b && {pressed: b.getAttribute('aria-pressed'), disabled: b.disabled}"), 10, "the 3D switch")
    if three["disabled"]:
        ctx.screenshot("3d-unavailable")
        raise CaseFailure("the page reports 3D dice unavailable (no WebGL in the view)")
    if three["pressed"] != "true":
        click(ctx, driver, "button.three-toggle")
        wait_until(lambda: driver.script(
            "return document.querySelector('button.three-toggle').getAttribute('aria-pressed')") == "true",
            10, "3D dice to be switched on")


def dice_cover(ctx, driver, label):
    """The share of the tray's pixels that the dice on screen cover: the tray as shown, against the
    same tray with the scene's canvas hidden, where the tray's own background shows."""
    tray = on_screen(ctx, driver, ".dice-tray")
    shown = screen_pixels(ctx, label, tray)
    hide_scene(driver)
    shares = []

    # The screen can lag behind the page for a moment after the popover takes a new height, so
    # the picture without the dice is taken again until it shows the change.
    def dice_were_drawn():
        shares.append(changed_share(screen_pixels(ctx, label + "-hidden", tray), shown))
        return shares[-1] > 0.01

    try:
        wait_until(dice_were_drawn, 8, "the tray without its dice on the screen", interval=0.5)
    except CaseFailure:
        raise CaseFailure(f"{label}: the dice changed at most {max(shares):.2%} of the tray's pixels")
    driver.script("document.querySelector('.dice-tray-slot').style.visibility = ''")
    return shares[-1]


# ---------------------------------------------------------------- cases


@case("rolls-tray-click-d20-favorite-and-damage-key")
def tray_click_d20_and_keys(ctx):
    driver = page_session(ctx)
    open_popover(ctx)
    click(ctx, driver, 'button.die-button[aria-label="Roll d20"]')
    shown = settled_roll(driver, "the d20 result", lambda s: whole_number(s["total"]) is not None, timeout=20)
    total = whole_number(shown["total"])
    if not 1 <= total <= 20:
        ctx.screenshot("d20")
        raise CaseFailure(f"a d20 showed {shown}")

    # Key 1 rolls the first favourite (the seeded Longsword), then D its damage.
    ctx.x.xdotool("key", "1")
    settled_roll(driver, "the Longsword roll", lambda s: s["title"] == "Longsword", timeout=20)
    ctx.x.xdotool("key", "d")
    shown = settled_roll(driver, "the Longsword damage",
                         lambda s: s["title"] in ("Longsword damage", "Longsword critical damage"), timeout=20)
    damage = whole_number(shown["total"])
    low, high = (5, 19) if shown["title"] == "Longsword critical damage" else (4, 11)
    assert damage is not None and low <= damage <= high, f"damage card {shown}"


@case("rolls-favorite-added-kept-across-restart")
def favorite_added_kept(ctx):
    name = "Sneak attack"
    driver = page_session(ctx)
    open_popover(ctx)
    click(ctx, driver, 'button[aria-label="Add favorite"]')
    type_into(ctx, driver, "#builder-expression", "3d6+4", replace=True)
    type_into(ctx, driver, ".favorite-name-field", name)

    # The recorder hears Super from the real keyboard as metaKey.
    click(ctx, driver, 'button[aria-label="Set shortcut"]')
    wait_until(lambda: driver.script("return !!document.querySelector('.shortcut-recorder.is-recording')"),
               10, "the recorder to listen")
    assert driver.script(WATCH_KEYS) is True
    ctx.x.xdotool("key", "super+slash")
    keys = wait_until(lambda: [k for k in driver.script("return window.__keys") if k["code"] == "Slash"],
                      10, "the slash key press on the page")
    assert keys[0]["metaKey"] is True and not (keys[0]["ctrlKey"] or keys[0]["altKey"]), \
        f"Super+/ reached the page as {keys[0]}"
    recorded = wait_until(lambda: driver.script(
        "const k = document.querySelector('.recorder-keys'); return k && k.textContent.trim()"),
        10, "the recorded shortcut")
    assert recorded == "Super+/", f"the recorder shows {recorded!r}"

    click(ctx, driver, "button.favorite-save")

    def stored():
        try:
            with open(favorites_file(ctx), encoding="utf-8") as f:
                favorites = json.load(f)
        except (OSError, ValueError):
            return None
        items = favorites if isinstance(favorites, list) else favorites.get("favorites", [])
        return next((item for item in items if item.get("name") == name), None)

    saved = wait_until(stored, 15, f"{name!r} in favorites.json")
    assert saved.get("expression") == "3d6+4", f"stored favourite {saved}"

    quit_from_tray(ctx)
    driver.close()

    driver = page_session(ctx)
    open_popover(ctx)
    selector = f'.favorite-main[aria-label="Roll {name}"]'
    for _ in range(10):
        if driver.script("return !!document.querySelector(arguments[0])", selector):
            break
        before = driver.script("const p = document.querySelector('.pager-text'); return p && p.textContent")
        if before is None:
            break
        ctx.x.xdotool("key", "bracketright")
        wait_until(lambda: driver.script(
            "const p = document.querySelector('.pager-text'); return p && p.textContent") != before,
            5, "the next favourites page")
    if not driver.script("return !!document.querySelector(arguments[0])", selector):
        ctx.screenshot("after-restart")
        raise CaseFailure(f"{name!r} is not in the quick view after a restart")
    again = stored()
    assert again and again.get("expression") == "3d6+4", f"favorites.json after the restart: {again}"


@case("rolls-2d6-in-3d-shows-dice-then-total")
def dice_in_3d(ctx):
    driver = page_session(ctx)
    open_popover(ctx)
    switch_three_d_on(ctx, driver)

    click(ctx, driver, ".custom-roll-link")
    click(ctx, driver, 'button[aria-label="Add d6"]')
    click(ctx, driver, 'button[aria-label="Add d6"]')
    wait_until(lambda: driver.script("return document.querySelector('#builder-expression').value") == "2d6",
               10, "2d6 in the builder")
    click(ctx, driver, ".builder-roll")
    wait_until(lambda: last_roll(driver)["rolling"] is True, 10, "the total to stay hidden while the dice roll")
    # The throw is under way once the tray is on the card.
    wait_until(lambda: driver.script("return !!document.querySelector('.dice-tray')"), 10, "the dice tray")
    tray = on_screen(ctx, driver, ".dice-tray")
    assert tray["width"] > 50 and tray["height"] > 50, f"tray on screen {tray}"
    ctx.screenshot("roll-pressed")
    settled = settled_roll(driver, "the 2d6 total to show once the dice rest",
                           lambda s: whole_number(s["total"]) is not None, timeout=12)
    total = whole_number(settled["total"])
    assert 2 <= total <= 12, f"2d6 showed {settled}"
    print(f"  the rested dice cover {dice_cover(ctx, driver, 'dice-rested'):.1%} of the tray")


@case("rolls-3d-dice-at-rest-shown-again-after-other-views")
def dice_shown_again(ctx):
    driver = page_session(ctx)
    open_popover(ctx)
    switch_three_d_on(ctx, driver)
    click(ctx, driver, 'button.die-button[aria-label="Roll d20"]')
    settled_roll(driver, "the d20 total once the die rests", lambda s: whole_number(s["total"]) is not None,
                 timeout=12)
    wait_until(lambda: driver.script("return document.querySelector('.dice-tray').dataset.state") == "settled",
               10, "the throw to end")
    # Away to another view and back, as a person goes to Settings or the builder and returns.
    for away, title in (('header button[aria-label="Settings"]', "Settings"), (".custom-roll-link", "Custom roll")):
        click(ctx, driver, away)
        wait_until(lambda: driver.script("return document.querySelector('h1').textContent.trim()") == title,
                   10, f"the {title} view")
        click(ctx, driver, 'header button[aria-label="Back"]')
        wait_until(lambda: driver.script("return !!document.querySelector('.dice-tray')"), 10, "the tray again")
        share = dice_cover(ctx, driver, f"back-from-{title.lower().replace(' ', '-')}")
        print(f"  back from {title}, the resting die covers {share:.1%} of the tray")
    # Hidden and shown again from the tray icon.
    open_popover(ctx)
    print(f"  shown again, the resting die covers {dice_cover(ctx, driver, 'shown-again'):.1%} of the tray")


@case("rolls-tray-image-stored-and-shown-after-restart")
def tray_image_kept(ctx):
    jpeg = small_jpeg("64x48")
    driver = page_session(ctx)
    answer = driver.async_script(CALL_BYTES, "save_tray_image", base64.b64encode(jpeg).decode())
    assert answer == {"status": 200, "body": "null"}, f"save_tray_image answered {answer}"
    stored = os.path.join(ctx.env()["XDG_DATA_HOME"], "app.dicewick.desktop", "tray-image.jpg")
    with open(stored, "rb") as f:
        assert f.read() == jpeg, "tray-image.jpg holds other bytes than the ones sent"

    quit_from_tray(ctx)
    driver.close()
    driver = page_session(ctx)
    expected = 'url("data:image/jpeg;base64,' + base64.b64encode(jpeg).decode() + '")'
    look = wait_until(lambda: (lambda l: l if l["image"] else None)(driver.script(TRAY_LOOK)),
                      15, "the stored tray image on the page")
    assert look["image"] == expected, f"--tray-image is {look['image'][:80]!r}"
    # The tray shows under the card of a roll thrown in 3D.
    open_popover(ctx)
    click(ctx, driver, 'button.die-button[aria-label="Roll d20"]')
    settled_roll(driver, "the d20 result", lambda s: whole_number(s["total"]) is not None, timeout=20)
    look = wait_until(lambda: (lambda l: l if l["background"] else None)(driver.script(TRAY_LOOK)),
                      10, "the dice tray under the card")
    assert look["background"] and "data:image/jpeg;base64," in look["background"], \
        f"the tray's background is {str(look['background'])[:120]!r}"
    # The red picture shows through the tray's vignette (with the dice out of the way).
    hide_scene(driver)
    box = on_screen(ctx, driver, ".dice-tray")
    pixels = screen_pixels(ctx, "tray-image", {"x": box["x"] + box["width"] // 2 - 5,
                                               "y": box["y"] + box["height"] // 2 - 5, "width": 10, "height": 10})
    red, green, blue = (sum(pixels[k::3]) // max(1, len(pixels) // 3) for k in range(3))
    assert red > 120 and red > 2 * green and red > 2 * blue, f"the tray's middle is rgb({red}, {green}, {blue})"


@case("rolls-web-view-prepares-images")
def web_view_image_features(ctx):
    plain = base64.b64encode(small_jpeg("64x48")).decode()
    # 40 wide and 20 high as stored, marked to be shown turned a quarter (orientation 6).
    turned = base64.b64encode(small_jpeg("40x20", orientation=6)).decode()
    driver = page_session(ctx)
    report = driver.async_script(IMAGE_FEATURES, plain, turned)
    with open(os.path.join(ctx.artifacts, f"{ctx.name}-report.json"), "w") as f:
        json.dump(report, f, indent=1)
    problems = []
    expectations = [
        ("secureContext", True),
        ("randomUUID", "ok"),
        ("resized", [32, 24]),
        ("toBlob", "image/jpeg ff d8 ff"),
        ("turned", [20, 40]),
        ("dataImage", "loaded 64x48"),
        ("violations", []),
    ]
    for key, wanted in expectations:
        if report.get(key) != wanted:
            problems.append(f"{key}: {report.get(key)!r} (wanted {wanted!r})")
    pixel = report.get("resizedPixel") or [0, 0, 0]
    if not (pixel[0] > 150 and pixel[1] < 80 and pixel[2] < 80):
        problems.append(f"resized picture's colour {pixel}")
    if not str(report.get("dataBackground", "")).startswith('url("data:image/jpeg'):
        problems.append(f"dataBackground: {report.get('dataBackground')!r}")
    assert not problems, "; ".join(problems)
