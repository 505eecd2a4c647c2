"""Start-up, tray, second start, the embedded page and its command channel."""

import re
import time

from harness import (INVOKE, CaseFailure, LocalSite, WebDriver, case, click_menu_item, open_popover, open_tray_menu,
                     page_session, popover_windows, quit_from_tray, start_and_wait_for_icon, wait_until)

PAGE_ORIGIN = "dicewick-app://localhost"


@case("starts-hidden-with-tray-icon")
def starts_hidden_with_tray_icon(ctx):
    program = start_and_wait_for_icon(ctx)
    time.sleep(1.0)  # a window shown late would show now
    icons = ctx.x.tray_icons()
    assert len(icons) == 1, f"expected one icon in the tray, found {icons}"
    assert 8 <= icons[0]["width"] <= 64 and 8 <= icons[0]["height"] <= 64, f"icon size {icons[0]}"
    shown = ctx.x.visible_windows()
    assert shown == [], f"no window should be visible at start, found {shown}"
    assert program.running()


# What GLib's logging prints for a fault GTK, GDK or GLib found in how they are used.
TOOLKIT_COMPLAINT = re.compile(r"\b(?:Gdk|Gtk|GLib(?:-\w+)?)-(?:CRITICAL|WARNING)\b")


@case("normal-start-prints-no-toolkit-warning")
def normal_start_prints_no_toolkit_warning(ctx):
    """A start, the popover opened and hidden by the icon, and a quit from the tray menu
    leave nothing from GTK, GDK or GLib on the program's output."""
    program = start_and_wait_for_icon(ctx)
    open_popover(ctx)
    icon = ctx.x.tray_icons()[0]
    ctx.x.xdotool("mousemove", icon["x"] + icon["width"] // 2, icon["y"] + icon["height"] // 2, "click", "1")
    wait_until(lambda: not popover_windows(ctx), 10, "the popover to hide after a click on the icon")
    quit_from_tray(ctx)
    assert program.wait(15) == 0
    complaints = [line for line in program.log().splitlines() if TOOLKIT_COMPLAINT.search(line)]
    assert not complaints, "the toolkit complained:\n" + "\n".join(complaints)


@case("tray-menu-quit-exits-zero")
def tray_menu_quit_exits_zero(ctx):
    program = start_and_wait_for_icon(ctx)
    menu = open_tray_menu(ctx, ctx.x.tray_icons()[0])
    ctx.screenshot("menu-open")
    click_menu_item(ctx, menu, "Quit")
    code = program.wait(15)
    assert code == 0, f"exit code {code}"
    wait_until(lambda: not ctx.x.tray_icons(), 10, "the icon to leave the tray")


@case("tray-menu-open-shows-popover")
def tray_menu_open_shows_popover(ctx):
    start_and_wait_for_icon(ctx)
    menu = open_tray_menu(ctx, ctx.x.tray_icons()[0])
    click_menu_item(ctx, menu, "Open")
    window = wait_until(lambda: popover_windows(ctx), 10, "the popover window")[0]
    # 414 logical pixels wide; the page sets the height to what it shows.
    assert window["width"] == 414, f"popover size {window}"


@case("second-start-hands-over-and-exits-zero")
def second_start_hands_over(ctx):
    first = start_and_wait_for_icon(ctx)
    assert popover_windows(ctx) == []
    second = ctx.start("roll", "1d20")
    code = second.wait(15)
    assert code == 0, f"second start ended with {code}: {second.log()}"
    # The running instance heard it: the popover comes up.
    wait_until(lambda: popover_windows(ctx), 10, "the popover after the second start")
    time.sleep(0.5)
    icons = ctx.x.tray_icons()
    assert len(icons) == 1, f"a second start must not add an icon: {icons}"
    assert first.running()


@case("overlong-command-line-starts-and-hands-over")
def overlong_command_line(ctx):
    # Beyond the 64 KiB a hand-over carries: the first start still starts (its
    # own command line is a request too long to act on, which the page hears
    # as not understood), and a second start with such a line still hands
    # over what fits and ends with 0.
    first = start_and_wait_for_icon(ctx, "roll", "1" * 70_000)
    wait_until(lambda: popover_windows(ctx), 10, "the popover for the request too long")
    second = ctx.start("roll", "2" * 70_000)
    code = second.wait(15)
    assert code == 0, f"second start ended with {code}: {second.log()}"
    time.sleep(0.5)
    assert len(ctx.x.tray_icons()) == 1, "a second start must not add an icon"
    assert first.running()


# The policy as the view enforces it: a refused eval reports the policy that
# refused it. The page carries no <meta> policy, so it came with the response.
POLICY_IN_FORCE = """
const done = arguments[arguments.length - 1];
const meta = document.querySelector('meta[http-equiv]');
document.addEventListener('securitypolicyviolation',
  e => done({policy: e.originalPolicy, directive: e.violatedDirective, meta: !!meta, type: document.contentType}),
  {once: true});
let evaluated = 'refused';
try { evaluated = 'ran ' + eval('1 + 1'); } catch (e) { evaluated = 'refused ' + e.name; }
if (evaluated.startsWith('ran')) done({evaluated, meta: !!meta});
"""

@case("page-loads-from-embedded-assets-with-csp")
def page_loads_with_csp(ctx):
    driver = page_session(ctx)
    address = driver.url()
    assert address.startswith(PAGE_ORIGIN + "/"), f"page address {address}"
    title = driver.script("return document.querySelector('main.popover h1').textContent")
    assert title == "Dicewick", f"page title {title!r}"
    answer = driver.async_script(POLICY_IN_FORCE)
    assert "evaluated" not in answer, f"the policy must refuse eval: {answer}"
    assert not answer.get("meta"), "the policy must come from the response header, not the page"
    assert answer.get("type") == "text/html", f"content type {answer.get('type')}"
    policy = answer.get("policy") or ""
    for directive in ("default-src 'self'", "script-src 'self'", "connect-src dicewick-ipc://localhost",
                      "object-src 'none'", "frame-ancestors 'none'"):
        assert directive in policy, f"the policy in force lacks {directive!r}: {policy!r}"
    # The channel answers our own page, and refuses names outside its list.
    assert driver.async_script(INVOKE, "plugin:app|version", {}) == {"ok": "1.0.1"}
    unknown = driver.async_script(INVOKE, "no_such_command", {})
    assert unknown == {"refused": "Command no_such_command not found"}, unknown


FOREIGN_PAGE = """<!doctype html><html><body><script>
const report = (what) => { new Image().src = '/report?' + encodeURIComponent(what); };
report('loaded');
fetch('dicewick-ipc://localhost/' + encodeURIComponent('plugin:app|version'),
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'})
  .then(r => r.text().then(t => report('answered ' + r.status + ' ' + t)))
  .catch(e => report('failed ' + e));
</script></body></html>"""


# Leaves the page from inside it, the way a script on the page could.
LEAVE_BY_SCRIPT = """
const done = arguments[arguments.length - 1];
const how = arguments[1];
try {
  if (how === 'open') window.open(arguments[0], '_blank'); else location.href = arguments[0];
} catch (e) {}
setTimeout(() => done(location.href), 700);
"""


@case("channel-refuses-other-origins")
def channel_refuses_other_origins(ctx):
    site = LocalSite(FOREIGN_PAGE)
    ctx.on_cleanup(site.close)
    driver = page_session(ctx)
    foreign = (site.address, "data:text/html,<p>elsewhere</p>", "about:blank")
    for address in foreign:
        for how in ("assign", "open"):
            where = driver.async_script(LEAVE_BY_SCRIPT, address, how)
            assert where.startswith(PAGE_ORIGIN + "/"), f"the view followed {how} to {where}"
    # WebDriver's own navigation: a refused one never finishes loading, so the
    # request times out and the view stays.
    try:
        driver.navigate(site.address, timeout=5)
    except CaseFailure:
        pass
    assert driver.url().startswith(PAGE_ORIGIN + "/"), f"the view went to {driver.url()}"
    time.sleep(1.0)  # a foreign page that did load somewhere would report by now
    answered = [r for r in site.reports if r.startswith("answered 200")]
    assert not answered, f"a page from another origin got an answer: {site.reports}"
    assert driver.async_script(INVOKE, "plugin:app|version", {}) == {"ok": "1.0.1"}, "our page lost its channel"
