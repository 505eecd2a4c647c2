#!/usr/bin/env python3
"""The page's start-up script and the first open of each view (prints figures; not a test).

  python3 bench/views.py [--binary build-test/dicewick] [--dist DIR] [--compare OTHER_TEST_BUILD]
      [--compare-dist DIR] [--runs 3]

First the built page (--dist, by default the ui-dist folder beside the binary):
the script index.html loads and the modules it preloads (what the page must
fetch and run before it can show anything), in KiB, then every other script
with its size. --compare names another test build (e.g. one made before a
change), measured in turn with the first; --compare-dist another build's page
(by default the one beside --compare), whose sizes are printed beside.

Then the real program (a test build, WebDriver) under a private X server, the
popover shown: once the page has fetched its other views at idle (a warm
page), each view other than the quick view is opened from the quick view
through the navigation store, twice. Each open is timed from the call to the
animation frame after the one that drew the view (the frame that shows it has
been made), in ms and in frame intervals, beside the same view's second open
(its baseline). Each run starts the program twice: once as a user meets it,
where a view's first open also grows the popover to a height it never had
(a window's first growth is slow by itself, whatever grows it), and once with
the popover grown to its tallest and back before, so what is left is the
page's own cost. Medians over the runs.
"""

import argparse
import html.parser
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import startup  # noqa: E402

VIEWS = ["builder", "favorites", "settings", "licenses", "diagnostics"]


class EntryParser(html.parser.HTMLParser):
    """The module script index.html runs, the modules and style sheets it links."""

    def __init__(self):
        super().__init__()
        self.scripts, self.preloads, self.styles = [], [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "script" and a.get("type") == "module" and a.get("src"):
            self.scripts.append(a["src"])
        elif tag == "link" and a.get("rel") == "modulepreload":
            self.preloads.append(a["href"])
        elif tag == "link" and a.get("rel") == "stylesheet":
            self.styles.append(a["href"])


def page_figures(dist):
    """{entry: [(file, bytes)], styles: [...], others: [...]} of a built page."""
    parser = EntryParser()
    with open(os.path.join(dist, "index.html")) as f:
        parser.feed(f.read())

    def sized(paths):
        return [(os.path.basename(p), os.path.getsize(os.path.join(dist, p))) for p in paths]

    entry = sized(parser.scripts + parser.preloads)
    named = {name for name, _ in entry}
    assets = os.path.join(dist, "assets")
    others = sorted(((n, os.path.getsize(os.path.join(assets, n))) for n in os.listdir(assets)
                     if n.endswith(".js") and n not in named), key=lambda item: -item[1])
    return {"entry": entry, "styles": sized(parser.styles), "others": others,
            "preloads": len(parser.preloads)}


def kib(size):
    return f"{size / 1024:.1f}"


def print_page(label, dist):
    figures = page_figures(dist)
    total = sum(size for _, size in figures["entry"])
    print(f"{label}: page {dist}")
    print(f"  entry script plus its {figures['preloads']} preloaded modules: {kib(total)} KiB "
          f"({', '.join(f'{n} {kib(s)}' for n, s in figures['entry'])}); target <= 120 KiB")
    print(f"  style sheets index.html links: {', '.join(f'{n} {kib(s)} KiB' for n, s in figures['styles'])}")
    print("  scripts fetched later: " + (", ".join(f"{n} {kib(s)}" for n, s in figures["others"]) or "none"))
    return total


NAVIGATION = "document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('navigation')"

# Opens a view and waits for the frame after the one that drew it. `patched` is when the view's
# element went into the panel (a mutation record, after Vue's update).
OPEN = f"""
const [view] = arguments;
const done = arguments[arguments.length - 1];
const navigation = {NAVIGATION};
const panel = document.querySelector('.panel-content');
const before = panel.firstElementChild;
const frame = () => new Promise(resolve => requestAnimationFrame(resolve));
const shown = () => panel.firstElementChild && panel.firstElementChild !== before;
(async () => {{
  await frame();
  let patched = null;
  const observer = new MutationObserver(() => {{ if (patched === null && shown()) patched = performance.now(); }});
  observer.observe(panel, {{childList: true}});
  const start = performance.now();
  navigation.go(view);
  let frames = 0;
  while (!shown()) {{
    await frame();
    frames++;
    if (frames > 600) return done({{error: view + ' was not shown'}});
  }}
  await frame();
  observer.disconnect();
  done({{ms: performance.now() - start, patched: patched === null ? null : patched - start}});
}})();
"""

HOME = f"""
const done = arguments[arguments.length - 1];
{NAVIGATION}.home();
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""

# The median interval between animation frames over 60 frames.
FRAME_INTERVAL = """
const done = arguments[arguments.length - 1];
const times = [];
const step = (t) => { times.push(t); if (times.length < 61) requestAnimationFrame(step); else {
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  done(gaps[30]); } };
requestAnimationFrame(step);
"""

# Grows the popover to its tallest once and back: a window's first growth to a new height is slow
# in itself (the web view's new surface), whatever grows it.
GROW = """
const done = arguments[arguments.length - 1];
const frame = () => new Promise(resolve => requestAnimationFrame(resolve));
(async () => {
  const start = window.innerHeight;
  const tall = document.createElement('div');
  tall.style.height = '900px';
  document.querySelector('.panel-content').appendChild(tall);
  for (let i = 0; i < 300 && window.innerHeight <= start; i++) await frame();
  const grown = window.innerHeight;
  tall.remove();
  for (let i = 0; i < 300 && window.innerHeight >= grown; i++) await frame();
  await frame();
  done([start, grown, window.innerHeight]);
})();
"""

# The style sheets the page has linked by now: the views fetched at idle bring theirs.
LINKED_STYLES = "return [...document.querySelectorAll('link[rel=stylesheet]')].map(l => l.href.split('/').pop())"
IDLE_CALLBACKS = "return typeof requestIdleCallback === 'function'"


def lazy_styles(dist):
    """The style sheets of the scripts fetched later (a view's own sheet comes with it)."""
    linked = {name for name, _ in page_figures(dist)["styles"]}
    assets = os.path.join(dist, "assets")
    return sorted(n for n in os.listdir(assets) if n.endswith(".css") and n not in linked)


def one_run(ctx, styles, grown):
    driver = harness.page_session(ctx)
    try:
        driver.call("POST", "/timeouts", {"script": 60_000})
        # Warm: the page has fetched every view's script (their style sheets are linked first).
        harness.wait_until(lambda: set(styles) <= set(driver.script(LINKED_STYLES)), 20,
                           "the views to be fetched at idle")
        time.sleep(0.5)
        interval = driver.async_script(FRAME_INTERVAL)
        if grown:
            driver.async_script(GROW)
        opens = {}
        for view in VIEWS:
            first = driver.async_script(OPEN, view)
            driver.async_script(HOME)
            second = driver.async_script(OPEN, view)
            driver.async_script(HOME)
            for answer in (first, second):
                if "error" in answer:
                    raise harness.CaseFailure(answer["error"])
            opens[view] = (first, second)
        return interval, driver.script(IDLE_CALLBACKS), opens
    finally:
        driver.close()


def beside(binary):
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "ui-dist")


def print_opens(runs, interval):
    for grown, title in ((False, "as the user meets it: the popover grows to the view's height for the first time"),
                         (True, "the popover grown to its tallest once before: what is left is the page's own")):
        print(f"  {title}")
        print(f"  {'view':>12} {'first ms':>9} {'frames':>7} {'in panel':>9} {'second ms':>10} {'frames':>7} "
              f"{'in panel':>9} {'first-second':>13}   first, each run")
        mine = [r for r in runs if r[0] == grown]
        for view in VIEWS:
            first = [r[3][view][0] for r in mine]
            second = [r[3][view][1] for r in mine]
            f_ms = statistics.median(o["ms"] for o in first)
            s_ms = statistics.median(o["ms"] for o in second)
            f_in = statistics.median(o["patched"] or 0 for o in first)
            s_in = statistics.median(o["patched"] or 0 for o in second)
            print(f"  {view:>12} {f_ms:>9.1f} {f_ms / interval:>7.1f} {f_in:>9.1f} {s_ms:>10.1f} "
                  f"{s_ms / interval:>7.1f} {s_in:>9.1f} {f_ms - s_ms:>+13.1f}   "
                  + " ".join(f"{o['ms']:.0f}" for o in first))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-test/dicewick", help="a test build (WebDriver allowed)")
    parser.add_argument("--dist", help="the built page (default: ui-dist beside the binary)")
    parser.add_argument("--compare", help="another test build, run in turn with the first")
    parser.add_argument("--compare-dist", help="the other build's page (default: ui-dist beside --compare)")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    builds = [(options.binary, options.dist or beside(options.binary))]
    if options.compare or options.compare_dist:
        builds.append((options.compare, options.compare_dist or beside(options.compare)))

    startup.in_private_bus()
    print("the page's start-up script")
    totals = [print_page(binary or "compared with", dist) for binary, dist in builds]
    if len(totals) == 2:
        print(f"  entry change: {kib(totals[0] - totals[1])} KiB ({totals[0] / totals[1]:.2f}x)")
    driven = [(binary, lazy_styles(dist)) for binary, dist in builds if binary]

    xstack, logs = startup.start_x_stack()
    runs = {binary: [] for binary, _ in driven}
    loads = []
    try:
        for number in range(options.runs):
            for binary, styles in driven:
                for grown in (False, True):
                    loads.append(os.getloadavg()[0])
                    ctx = harness.Context(f"views-{number}", os.path.abspath(binary), xstack, logs)
                    try:
                        runs[binary].append((grown, *one_run(ctx, styles, grown)))
                    finally:
                        ctx.close()
    finally:
        xstack.stop()

    every = [r for rs in runs.values() for r in rs]
    interval = statistics.median(r[1] for r in every)
    print(f"\nfirst open of each view on a warm page, {options.runs} runs of each kind, load average "
          f"{min(loads):.1f} to {max(loads):.1f} ({os.cpu_count()} CPUs); frame interval {interval:.1f} ms; idle "
          f"callbacks {'yes' if every[0][2] else 'no (one-off timer)'}")
    print("from the call to the frame after the one that drew the view, ms (median; each run), and in frame "
          "intervals; the view in the panel (after Vue's update), ms; baseline: the same view's second open; "
          "target: the first open within two frames, as the second")
    for binary, _ in driven:
        print(f"\n{binary}")
        print_opens(runs[binary], interval)
    return 0


if __name__ == "__main__":
    sys.exit(main())
