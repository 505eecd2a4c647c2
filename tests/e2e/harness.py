"""End-to-end harness for the real program: a private X server with a window
manager and a tray host, fresh user folders per case, the program started and
driven the way a person would (xdotool), and WebKitWebDriver for the page.

Python 3 standard library only. Everything started here is stopped by PID.
"""

import contextlib
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import http.server
import urllib.error
import urllib.parse
import urllib.request

from local_server import LocalServer

CASES = []  # (name, function), in registration order


def case(name):
    """Registers a case: a function taking a Context. It fails by raising
    (assert or CaseFailure) and skips by raising Skip."""

    def register(function):
        CASES.append((name, function))
        return function

    return register


class CaseFailure(Exception):
    pass


class Skip(Exception):
    pass


def wait_until(predicate, timeout, what, interval=0.1):
    """Polls predicate until it answers something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CaseFailure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def stop_process(process, grace=3.0):
    """Ends a Popen we started: SIGTERM to its process group, then SIGKILL."""
    if process is None or process.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(process.pid, sig)
        try:
            process.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---------------------------------------------------------------- X server


class XStack:
    """Xvfb on a free display, openbox, and trayer docked at the top right."""

    WIDTH, HEIGHT = 1280, 800

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.processes = []
        self.display = None

    def start(self):
        read_fd, write_fd = os.pipe()
        xvfb = self._spawn(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.WIDTH}x{self.HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            "xvfb", pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                os.close(read_fd)
                raise CaseFailure("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        self._spawn(["openbox"], "openbox")
        wait_until(lambda: self._x_ok(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], "window id"),
                   15, "openbox")
        self._spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                     "--height", "28", "--SetDockType", "true", "--transparent", "false"], "trayer")
        wait_until(lambda: self.tray_panel(), 15, "the trayer panel")

    def env(self):
        return {"DISPLAY": self.display}

    def _spawn(self, argv, name, **kwargs):
        log = open(os.path.join(self.log_dir, f"{name}.log"), "wb")
        env = dict(os.environ)
        if self.display:
            env["DISPLAY"] = self.display
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   env=env, start_new_session=True, **kwargs)
        log.close()
        self.processes.append(process)
        return process

    def _x_ok(self, argv, needle):
        out = self.run(argv)
        return out is not None and needle in out

    def run(self, argv, timeout=10):
        """Runs an X client; its standard output, or None when it failed."""
        env = dict(os.environ, DISPLAY=self.display)
        try:
            done = subprocess.run(argv, env=env, capture_output=True, timeout=timeout, text=True,
                                  stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout if done.returncode == 0 else None

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)
        self.processes = []

    # --- what is on the screen

    def tree(self):
        """Every window: (depth, id, name, class, width, height, abs_x, abs_y)."""
        out = self.run(["xwininfo", "-root", "-tree"]) or ""
        windows = []
        pattern = re.compile(
            r'^(\s*)(0x[0-9a-f]+) (?:"(.*?)"|\(has no name\)):\s*(?:\((.*?)\))?\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)')
        for line in out.splitlines():
            m = pattern.match(line)
            if m:
                windows.append((len(m.group(1)), m.group(2), m.group(3) or "", m.group(4) or "",
                                int(m.group(5)), int(m.group(6)), int(m.group(7)), int(m.group(8))))
        return windows

    def tray_panel(self):
        for _, wid, name, cls, w, h, x, y in self.tree():
            if name == "panel" and "trayer" in cls:
                return {"id": wid, "x": x, "y": y, "width": w, "height": h}
        return None

    def tray_icons(self, wm_class="dicewick"):
        """Icons of the program docked inside trayer's panel, each a dict."""
        icons = []
        inside = None
        for depth, wid, name, cls, w, h, x, y in self.tree():
            if inside is not None and depth <= inside:
                inside = None
            if name == "panel" and "trayer" in cls:
                inside = depth
                continue
            if inside is not None and f'"{wm_class}"' in cls and w > 1 and h > 1:
                icons.append({"id": wid, "x": x, "y": y, "width": w, "height": h})
        return icons

    def visible_windows(self, wm_class="dicewick", min_size=50):
        """Viewable top-level windows of the program (not its tray icon)."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--class", wm_class]) or ""
        icon_ids = {int(icon["id"], 16) for icon in self.tray_icons(wm_class)}
        found = []
        for line in out.split():
            wid = int(line)
            if wid in icon_ids:
                continue
            geometry = self.run(["xdotool", "getwindowgeometry", "--shell", str(wid)]) or ""
            values = dict(item.split("=", 1) for item in geometry.split() if "=" in item)
            width, height = int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))
            if width >= min_size and height >= min_size:
                found.append({"id": wid, "x": int(values.get("X", 0)), "y": int(values.get("Y", 0)),
                              "width": width, "height": height})
        return found

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], timeout=20)
        return path

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)])


# ---------------------------------------------------------------- the program


class Keyring:
    """An unlocked GNOME Keyring on the run's private session bus, in a home
    of its own, so the program's secrets never reach the user's keyring."""

    PASSWORD = b"dicewick-e2e"

    def __init__(self):
        self.home = None
        self.process = None

    def start(self):
        if shutil.which("gnome-keyring-daemon") is None:
            raise CaseFailure("gnome-keyring-daemon is not installed")
        self.home = tempfile.mkdtemp(prefix="dicewick-e2e-keyring-")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "XDG_RUNTIME_DIR": self.home,
               "DBUS_SESSION_BUS_ADDRESS": os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")}
        self.process = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
            start_new_session=True)
        self.process.stdin.write(self.PASSWORD)
        self.process.stdin.close()
        wait_until(self._owns_name, 15, "the keyring on the session bus")

    def _owns_name(self):
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                               "string:org.freedesktop.secrets"], capture_output=True, text=True, timeout=5)
        return "boolean true" in done.stdout

    def stop(self):
        if self.process:
            stop_process(self.process)
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)


class Program:
    def __init__(self, process, log_path):
        self.process = process
        self.log_path = log_path

    @property
    def pid(self):
        return self.process.pid

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailure(f"the program (pid {self.pid}) did not end within {timeout:.0f} s")

    def running(self):
        return self.process.poll() is None

    def log(self):
        with contextlib.suppress(OSError), open(self.log_path, errors="replace") as f:
            return f.read()
        return ""


class Context:
    """What a case gets: the X stack, the binary, fresh folders, helpers.
    Everything a case starts through it is stopped when the case ends."""

    def __init__(self, name, binary, xstack, artifacts, sound=None):
        self.name = name
        self.binary = binary
        self.x = xstack
        self.sound = sound  # the run's sound server (sound.SoundServer), or None
        self.artifacts = artifacts
        self.root = tempfile.mkdtemp(prefix=f"dicewick-e2e-{name}-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.runtime):
            os.makedirs(folder, mode=0o700)
        self._processes = []
        self._cleanups = []
        self._count = 0

    def env(self, **extra):
        """The program's environment: this case's own home and XDG folders."""
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "DICEWICK_", "WEBKIT_", "PULSE_"))}
        env.update(self.x.env())
        if self.sound is not None:
            env.update(self.sound.env())
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
        })
        env.update(extra)
        return env

    def start(self, *args, env=None):
        """Starts the program with these arguments."""
        self._count += 1
        log_path = os.path.join(self.root, f"program-{self._count}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen([self.binary, *args], stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, env=env or self.env(),
                                       start_new_session=True)
        self._processes.append(process)
        return Program(process, log_path)

    def spawn(self, argv, env=None, log_name="process"):
        """Starts a helper process that the case owns."""
        self._count += 1
        log_path = os.path.join(self.root, f"{log_name}-{self._count}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       env=env or self.env(), start_new_session=True)
        self._processes.append(process)
        return Program(process, log_path)

    def on_cleanup(self, function):
        self._cleanups.append(function)

    def screenshot(self, label):
        path = os.path.join(self.artifacts, f"{self.name}-{label}.png")
        return self.x.screenshot(path)

    def wait_for_icon(self, timeout=20):
        """The program's single tray icon, once it is docked and sized."""
        return wait_until(lambda: self.x.tray_icons(), timeout, "the tray icon in trayer")[0]

    def logs(self):
        parts = []
        for name in sorted(os.listdir(self.root)):
            if name.endswith(".log"):
                with open(os.path.join(self.root, name), errors="replace") as f:
                    text = f.read().strip()
                if text:
                    parts.append(f"--- {name}\n{text[-3000:]}")
        return "\n".join(parts)

    def close(self):
        for function in reversed(self._cleanups):
            with contextlib.suppress(Exception):
                function()
        for process in reversed(self._processes):
            stop_process(process)
        shutil.rmtree(self.root, ignore_errors=True)


# ---------------------------------------------------------------- tray and popover, shared by the cases

MENU_ITEMS = ["Open", "Settings", "Diagnostics", "Quit"]
def centre(rect):
    return rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2


def open_tray_menu(ctx, icon):
    """Right-clicks the icon; answers the menu's window once it is shown."""
    before = {w["id"] for w in ctx.x.visible_windows()}
    x, y = centre(icon)
    ctx.x.xdotool("mousemove", x, y, "click", "3")
    return wait_until(lambda: next((w for w in ctx.x.visible_windows() if w["id"] not in before), None),
                      10, "the tray menu")


def click_menu_item(ctx, menu, label):
    """Clicks an item of the four-item tray menu by its position."""
    index = MENU_ITEMS.index(label)
    x = menu["x"] + menu["width"] // 2
    y = menu["y"] + menu["height"] * (2 * index + 1) // (2 * len(MENU_ITEMS))
    ctx.x.xdotool("mousemove", x, y)
    time.sleep(0.2)  # let the item take the pointer before the click
    ctx.x.xdotool("click", "1")


POPOVER_TITLE = "Dicewick"


def popover_windows(ctx):
    """The popover while it is shown: the program's window with the popover's
    title and at least its narrowest width (414). The page sets its height,
    so that tells nothing; the tray menu has no title and the icon's tooltip
    is narrower."""
    return [w for w in ctx.x.visible_windows(min_size=1)
            if w["width"] >= 300 and (ctx.x.xdotool("getwindowname", w["id"]) or "").strip() == POPOVER_TITLE]


# Where an element is inside the view, after scrolling it into sight.
ELEMENT_BOX = """
const element = document.querySelector(arguments[0]);
if (!element) return null;
element.scrollIntoView({block: 'nearest'});
const r = element.getBoundingClientRect();
return {x: r.left, y: r.top, width: r.width, height: r.height, ratio: window.devicePixelRatio};
"""


def popover(ctx):
    windows = popover_windows(ctx)
    return windows[0] if windows else None


def open_popover(ctx):
    """Left-clicks the tray icon; answers the popover window. A WebDriver
    session shows the popover when it starts: the first click hides it then."""
    x, y = centre(ctx.wait_for_icon())
    if popover(ctx):
        ctx.x.xdotool("mousemove", x, y, "click", "1")
        wait_until(lambda: not popover(ctx), 10, "the popover to hide after a click on the tray icon")
        time.sleep(0.4)  # clicks right after a hide are taken as part of it
    ctx.x.xdotool("mousemove", x, y, "click", "1")
    return wait_until(lambda: popover(ctx), 10, "the popover after a click on the tray icon")


def steady_place(ctx, driver, selector, timeout=10):
    """Where an element is on the screen, once three reads in a row agree: the
    page lays itself out and the popover takes the page's height after each
    change of view, and a click in between would land elsewhere."""
    reads = []

    def settled():
        box = driver.script(ELEMENT_BOX, selector)
        window = popover(ctx)
        reads.append((box, window) if box and window else None)
        recent = reads[-3:]
        return recent[-1] if len(recent) == 3 and recent[0] and recent.count(recent[0]) == 3 else None

    return wait_until(settled, timeout, f"{selector} to stand still on the screen", interval=0.15)


def click(ctx, driver, selector, timeout=10):
    """Clicks the middle of an element of the page with the real pointer."""
    box, window = steady_place(ctx, driver, selector, timeout)
    ratio = box["ratio"] or 1
    x = window["x"] + round((box["x"] + box["width"] / 2) * ratio)
    y = window["y"] + round((box["y"] + box["height"] / 2) * ratio)
    ctx.x.xdotool("mousemove", x, y, "click", "1")


def small_jpeg(size, orientation=None):
    """A red JPEG; with an orientation, an Exif block carrying it after the JFIF header."""
    done = subprocess.run(["convert", "-size", size, "xc:#c01818", "-quality", "90", "jpg:-"],
                          capture_output=True, check=True, timeout=20)
    jpeg = done.stdout
    assert jpeg[:4] == b"\xff\xd8\xff\xe0", "ImageMagick did not write a JFIF JPEG"
    if orientation is None:
        return jpeg
    # Big-endian TIFF header, one IFD entry: Orientation (0x0112), SHORT, count 1.
    tiff = (b"MM\x00\x2a\x00\x00\x00\x08" + b"\x00\x01"
            + b"\x01\x12\x00\x03\x00\x00\x00\x01" + orientation.to_bytes(2, "big") + b"\x00\x00"
            + b"\x00\x00\x00\x00")
    body = b"Exif\x00\x00" + tiff
    app1 = b"\xff\xe1" + (len(body) + 2).to_bytes(2, "big") + body
    after_jfif = 4 + int.from_bytes(jpeg[4:6], "big")
    return jpeg[:after_jfif] + app1 + jpeg[after_jfif:]


# The card of the last roll as the page shows it.
LAST_ROLL = """
const card = document.querySelector('section.last-roll');
const total = card && card.querySelector('.last-roll-total');
const title = card && card.querySelector('.last-roll-title strong');
return {
  total: total ? total.textContent.trim() : null,
  rolling: total ? total.classList.contains('is-rolling') : null,
  title: title ? title.textContent.trim() : null,
};
"""


def last_roll(driver):
    return driver.script(LAST_ROLL)


def settled_roll(driver, what, accept, timeout=15):
    """Waits until the card shows a revealed roll that accept() likes."""
    def ready():
        shown = last_roll(driver)
        return shown if shown["total"] and shown["rolling"] is False and accept(shown) else None
    return wait_until(ready, timeout, what)


def start_and_wait_for_icon(ctx, *args):
    program = ctx.start(*args)
    ctx.wait_for_icon()
    if not program.running():
        raise CaseFailure(f"the program ended at start with code {program.process.returncode}")
    return program


def whole_number(text):
    return int(text) if re.fullmatch(r"\d+", text or "") else None


def quit_from_tray(ctx):
    """Quits through the tray menu, as a person would."""
    click_menu_item(ctx, open_tray_menu(ctx, ctx.wait_for_icon()), "Quit")
    wait_until(lambda: not ctx.x.tray_icons(), 15, "the program to quit and leave the tray")


# Calls a command the way the page's transport does: one POST per call to the channel.
INVOKE = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/' + encodeURIComponent(arguments[0]),
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(arguments[1] || {})})
  .then(async r => {
    const text = await r.text();
    let value = text;
    try { value = JSON.parse(text); } catch (e) {}
    done(r.ok ? {ok: value} : {refused: value});
  }, e => done({refused: String(e)}));
"""


def invoke(driver, name, args=None):
    """Calls a command as the page does; answers its value, or fails the case when it is refused."""
    answer = driver.async_script(INVOKE, name, args or {})
    if "ok" not in answer:
        raise CaseFailure(f"{name} was refused: {answer}")
    return answer["ok"]


# ---------------------------------------------------------------- WebDriver


class WebDriver:
    """A WebKitWebDriver session that starts the program with --automation.
    Every request has a time limit: the driver hangs rather than failing when
    the program ends early."""

    def __init__(self, ctx, timeout=20, env=None):
        if shutil.which("WebKitWebDriver") is None:
            raise Skip("WebKitWebDriver is not installed")
        self.ctx = ctx
        self.timeout = timeout
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        # The program the driver starts gets the driver's environment.
        self.driver = ctx.spawn(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                env=ctx.env(**(env or {})), log_name="webdriver")
        ctx.on_cleanup(self.close)
        wait_until(self._ready, 15, "WebKitWebDriver")

    def _ready(self):
        try:
            return self.request("GET", "/status", timeout=2).get("value", {}).get("ready")
        except (OSError, CaseFailure):
            return False

    def request(self, method, path, body=None, timeout=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout or self.timeout) as response:
                payload = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            payload = json.loads(error.read() or b"{}")
            raise CaseFailure(f"WebDriver {method} {path}: {payload.get('value', payload)}")
        except (socket.timeout, TimeoutError):
            raise CaseFailure(f"WebDriver {method} {path} timed out")
        return payload

    def open(self, *extra_args):
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": self.ctx.binary, "args": ["--automation", *extra_args]}}}}
        answer = self.request("POST", "/session", capabilities, timeout=40)
        self.session = answer["value"]["sessionId"]
        return self

    def call(self, method, path, body=None, timeout=None):
        answer = self.request(method, f"/session/{self.session}{path}", body, timeout)
        return answer.get("value")

    def url(self):
        return self.call("GET", "/url")

    def navigate(self, address, timeout=15):
        return self.call("POST", "/url", {"url": address}, timeout)

    def script(self, source, *args):
        return self.call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        return self.call("POST", "/execute/async", {"script": source, "args": list(args)})

    def close(self):
        if self.session:
            with contextlib.suppress(Exception):
                self.request("DELETE", f"/session/{self.session}", timeout=5)
            self.session = None
        stop_process(self.driver.process)


class LocalSite:
    """A page on 127.0.0.1 that tries the program's command channel and
    reports what happened to this server."""

    def __init__(self, page):
        site = self
        self.reports = []
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.requests.append(self.path)
                if self.path.startswith("/report"):
                    site.reports.append(urllib.parse.unquote(self.path.partition("?")[2]))
                    body = b"ok"
                    kind = "text/plain"
                else:
                    body = page.encode()
                    kind = "text/html"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = LocalServer(Handler)
        self.port = self.server.port

    @property
    def address(self):
        return f"http://127.0.0.1:{self.port}/"

    def close(self):
        self.server.close()


def page_session(ctx, *args, env=None):
    """A WebDriver session on the program's page, once the page is ready;
    `env` adds to the program's environment."""
    driver = WebDriver(ctx, env=env).open(*args)
    wait_until(lambda: driver.script("return document.body && document.body.dataset.ready") == "true",
               20, "the page to answer its first command")
    return driver
