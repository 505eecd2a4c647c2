"""The diagnostics panel and the open-source notices in the real program: the
tray menu's Diagnostics item, the report on the real clipboard, a link that
was not understood, and the notices of what this build contains."""

import json
import time

from harness import (CaseFailure, case, click, click_menu_item, invoke, open_popover, open_tray_menu, page_session,
                     popover_windows, wait_until)

ROWS = """
const panel = document.querySelector('.diagnostics');
if (!panel || !panel.querySelector('dl')) return null;
const labels = [...panel.querySelectorAll('dt')].map(e => e.textContent);
const values = [...panel.querySelectorAll('dd')].map(e => e.textContent);
const shortcut = panel.querySelector('.shortcut');
return {rows: labels.map((l, i) => [l, values[i]]),
        shortcut: shortcut ? shortcut.textContent : null,
        status: panel.querySelector('[role="status"]').textContent,
        title: document.querySelector('main.popover h1').textContent};
"""

# Opens a view the way the shell does when asked for one (the settings panel, which links to the
# notices, is not in this build).
GO_TO_VIEW = """
const app = document.querySelector('#app').__vue_app__;
const pinia = app.config.globalProperties.$pinia;
pinia._s.get('navigation').go(arguments[0]);
return true;
"""

NOTICES = """
const list = document.querySelector('.packages');
if (!list) return null;
return [...list.querySelectorAll('.package-button')].map(b => ({
  name: b.querySelector('.name').textContent, version: b.querySelector('.version').textContent,
  license: b.querySelector('.license').textContent, expanded: b.getAttribute('aria-expanded'),
  controls: b.getAttribute('aria-controls')}));
"""


def panel(driver):
    shown = driver.script(ROWS)
    if shown:
        shown["labels"] = [label for label, _ in shown["rows"]]
        shown["rows"] = dict(shown["rows"])
    return shown


def number_text(n):
    """A number as the page writes it: 414.0 shows as 414."""
    return str(int(n)) if float(n).is_integer() else repr(n)


def rect_text(r):
    return f"{number_text(r['x'])}, {number_text(r['y'])} · {number_text(r['width'])} × {number_text(r['height'])}"


def open_diagnostics_from_tray(ctx, driver, icon):
    menu = open_tray_menu(ctx, icon)
    click_menu_item(ctx, menu, "Diagnostics")
    wait_until(lambda: popover_windows(ctx), 10, "the popover after Diagnostics")
    return wait_until(lambda: panel(driver), 10, "the diagnostics panel")


@case("diagnostics-tray-menu-shows-the-panel-and-copies-the-report")
def tray_menu_shows_diagnostics(ctx):
    driver = page_session(ctx)
    icon = ctx.wait_for_icon()
    # A left click gives the placement its tray rectangle; the menu's item then shows the panel.
    open_popover(ctx)
    shown = open_diagnostics_from_tray(ctx, driver, icon)
    ctx.screenshot("diagnostics")

    screen = {"x": 0, "y": 0, "width": ctx.x.WIDTH, "height": ctx.x.HEIGHT}
    rows = shown["rows"]
    assert shown["title"] == "Diagnostics", shown
    assert shown["labels"] == ["System", "Tray icon", "Monitor", "Work area", "Scale", "Requested", "Placement",
                          "Monitors", "Last link not understood"], rows
    assert rows["System"].startswith("linux · Dicewick "), rows
    assert rows["Tray icon"] == rect_text(icon), f"tray row {rows['Tray icon']!r}, icon {icon}"
    assert rows["Monitor"] == rect_text(screen), rows
    assert rows["Scale"] == "1", rows
    assert rows["Monitors"] == "1", rows
    assert rows["Last link not understood"] == "None", rows
    assert shown["shortcut"] == "Shortcut Alt+Shift+D is active", shown

    record = invoke(driver, "get_diagnostics")
    assert record["platform"] == "linux", record
    assert record["tray"] == {k: float(v) for k, v in icon.items() if k != "id"}, (record["tray"], icon)
    monitor = record["monitors"][0]
    assert monitor["bounds"] == {k: float(v) for k, v in screen.items()}, monitor
    assert monitor["name"] is None or isinstance(monitor["name"], str), monitor
    window = popover_windows(ctx)[0]
    placed = record["placement"]
    assert (round(placed["x"]), round(placed["y"]), round(placed["width"])) == (window["x"], window["y"], window["width"]), \
        (placed, window)

    # The report is the record the panel shows, on the real clipboard.
    report = copy_report(ctx, driver)
    shown = panel(driver)
    for label, key in (("Tray icon", "tray"), ("Monitor", "monitor"), ("Work area", "workArea"), ("Placement", "placement")):
        assert shown["rows"][label] == rect_text(report[key]), (label, shown["rows"][label], report[key])
    assert shown["rows"]["Requested"] == f"{report['requested'][0]} × {report['requested'][1]}", (shown, report)

    # Refresh clears "Copied"; once the popover has its size the report equals a fresh record.
    click(ctx, driver, ".diagnostics .actions button:nth-of-type(1)")  # Refresh
    wait_until(lambda: panel(driver)["status"] == "", 10, "Refresh to clear the status")
    time.sleep(0.5)
    click(ctx, driver, ".diagnostics .actions button:nth-of-type(1)")
    time.sleep(0.5)
    record = invoke(driver, "get_diagnostics")
    assert copy_report(ctx, driver) == record


def copy_report(ctx, driver):
    click(ctx, driver, ".diagnostics .actions button:nth-of-type(2)")  # Copy report
    wait_until(lambda: panel(driver)["status"] == "Copied", 10, '"Copied"')
    copied = ctx.x.run(["xclip", "-selection", "clipboard", "-o"])
    if copied is None:
        raise CaseFailure("xclip could not read the clipboard")
    assert copied.startswith('{\n  "platform": "linux",\n  "appVersion": '), copied
    return json.loads(copied)


@case("diagnostics-shows-a-link-not-understood")
def link_not_understood(ctx):
    driver = page_session(ctx, "--automation-listen")
    icon = ctx.wait_for_icon()
    link = "dicewick://roll/2d6é"  # not ASCII: its length counts bytes, not letters
    second = ctx.start(link)
    code = second.wait(15)
    assert code == 0, f"the second start ended with {code}: {second.log()}"
    shown = open_diagnostics_from_tray(ctx, driver, icon)
    expected = f"bad_character · {len(link.encode())} bytes"
    row = wait_until(lambda: (panel(driver)["rows"]["Last link not understood"] != "None"
                              and panel(driver)["rows"]["Last link not understood"]), 10, "the row of the link")
    assert row == expected, f"{row!r}, not {expected!r}"
    record = invoke(driver, "get_diagnostics")
    assert record["lastLink"] == {"reason": "bad_character", "length": len(link.encode())}, record
    assert shown["rows"]["Monitors"] == "1", shown


@case("notices-list-the-page-packages-and-the-linked-libraries")
def notices_view(ctx):
    driver = page_session(ctx)
    icon = ctx.wait_for_icon()
    open_popover(ctx)
    driver.script(GO_TO_VIEW, "licenses")
    listed = wait_until(lambda: driver.script(NOTICES), 20, "the notices list")
    ctx.screenshot("notices")
    names = {p["name"] for p in listed}
    for wanted in ("@vue/runtime-core", "pinia", "three", "cannon-es", "@3d-dice/dice-box-threejs",
                   "libgtk-3-0", "libwebkit2gtk-4.1-0", "libc6", "nlohmann-json3-dev"):
        assert wanted in names, f"{wanted} is not listed: {sorted(names)}"
    assert "libcpp-httplib0.11" not in names and not any("httplib" in n for n in names), sorted(names)
    assert all(p["license"] for p in listed), [p for p in listed if not p["license"]]
    focused = driver.script("return document.activeElement && document.activeElement.className")
    assert focused == "package-button", f"focus on {focused!r}"

    for name in ("libgtk-3-0", "three"):
        index = next(i for i, p in enumerate(listed) if p["name"] == name)
        click(ctx, driver, f".packages li:nth-child({index + 1}) .package-button")
        state = wait_until(lambda: driver.script(NOTICES)[index]["expanded"] == "true" and driver.script(NOTICES)[index],
                           10, f"{name} to expand")
        assert state["controls"] == f"license-text-{index}", state
        text = driver.script("return document.getElementById(arguments[0]).textContent", state["controls"])
        assert len(text) > 200 and "copyright" in text.lower(), f"{name}: {text[:200]!r}"
        assert "\ufffd" not in text[:2000], f"{name}: unreadable text {text[:200]!r}"
