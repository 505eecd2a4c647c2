"""Updates in the real program: a test build pointed at an update server on
127.0.0.1 (its certificate authority made by test_ca, its signing key here),
checking, installing over its own program file and restarting into the new one."""

import base64
import http.server
import json
import os
import shutil
import signal
import subprocess

from harness import CaseFailure, Skip, WebDriver, case, popover_windows, start_and_wait_for_icon, wait_until
from local_server import LocalServer
from test_ca import LOOPBACK_ADDRESS, make_certificates

CALL = """
const done = arguments[arguments.length - 1];
fetch('dicewick-ipc://localhost/' + encodeURIComponent(arguments[0]),
      {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'})
  .then(r => r.text().then(t => done({status: r.status, body: t})))
  .catch(e => done({status: 0, body: String(e)}));
"""


def tool(*argv, cwd=None):
    result = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if result.returncode != 0:
        raise CaseFailure(f"{argv[0]} failed: {result.stderr.decode(errors='replace')[-500:]}")


class SigningKey:
    """A minisign key pair made with the real tool."""

    def __init__(self, folder, name):
        self.public = os.path.join(folder, f"{name}.pub")
        self.secret = os.path.join(folder, f"{name}.key")
        tool("minisign", "-G", "-W", "-f", "-p", self.public, "-s", self.secret)

    def public_base64(self):
        with open(self.public, "rb") as f:
            return base64.b64encode(f.read()).decode()

    def sign_base64(self, path, version):
        signature = path + ".minisig"
        tool("minisign", "-S", "-s", self.secret, "-t", f"version:{version}", "-x", signature, "-m", path)
        with open(signature, "rb") as f:
            return base64.b64encode(f.read()).decode()


class UpdateServer:
    """HTTPS on 127.0.0.1: the manifest and one package; records each request."""

    def __init__(self, folder):
        server = self
        self.manifest = b"{}"
        self.package = b""
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append((self.path, self.headers.get("User-Agent", "")))
                if self.path == "/updates/latest.json":
                    body, kind = server.manifest, "application/json"
                elif self.path == "/packages/dicewick":
                    body, kind = server.package, "application/octet-stream"
                else:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = LocalServer(Handler, certificates=folder)
        self.port = self.server.port

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def offer(self, version, package, signature):
        self.package = package
        self.manifest = json.dumps({"version": version, "platforms": {"linux-x86_64": {
            "url": self.url("/packages/dicewick"), "signature": signature}}}).encode()

    def close(self):
        self.server.close()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def program_processes(path):
    """Pids of processes running the program file at `path` (or its replaced
    former self, which the kernel shows with " (deleted)")."""
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if exe == path or exe == path + " (deleted)":
            found[int(pid)] = exe
    return found


class Setup:
    """A copy of the test build in a folder of its own, a server and keys, and
    a WebDriver session on it."""

    def __init__(self, ctx):
        for name in ("minisign", "openssl"):
            if shutil.which(name) is None:
                raise Skip(f"{name} is not installed")
        self.next_build = os.path.join(os.path.dirname(os.path.abspath(ctx.binary)), "dicewick-next")
        if not os.path.exists(self.next_build):
            raise Skip("no dicewick-next beside the binary (a test build makes it)")
        self.ctx = ctx
        self.folder = os.path.join(ctx.root, "update")
        self.app_folder = os.path.join(ctx.root, "app")
        os.makedirs(self.folder)
        os.makedirs(self.app_folder)
        self.program = os.path.join(self.app_folder, "dicewick")
        shutil.copy2(ctx.binary, self.program)
        self.ca = make_certificates(self.folder, LOOPBACK_ADDRESS)
        self.key = SigningKey(self.folder, "release")
        self.server = UpdateServer(self.folder)
        ctx.on_cleanup(self.server.close)
        # The program must see the test seams; the driver starts whatever
        # file it is given with its own environment, so a small script sets them.
        wrapper = os.path.join(self.folder, "run-dicewick")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\n"
                    f"export DICEWICK_TEST_UPDATE_ENDPOINT='{self.server.url('/updates/latest.json')}'\n"
                    f"export DICEWICK_TEST_UPDATE_CA='{self.ca}'\n"
                    f"export DICEWICK_TEST_UPDATE_PUBKEY='{self.key.public_base64()}'\n"
                    f"exec '{self.program}' \"$@\"\n")
        os.chmod(wrapper, 0o755)
        ctx.binary = wrapper
        ctx.on_cleanup(self.stop_programs)

    def offer_next(self, key, version):
        package = read(self.next_build)
        staged = os.path.join(self.folder, "dicewick-next")
        with open(staged, "wb") as f:
            f.write(package)
        self.server.offer(version, package, key.sign_base64(staged, version))
        return package

    def versions(self):
        """The running version and the one dicewick-next carries (the next patch)."""
        info = json.loads(self.call("app_info")["body"])
        major, minor, patch = info["version"].split(".")
        return info, f"{major}.{minor}.{int(patch) + 1}"

    def open(self, *args):
        self.driver = WebDriver(self.ctx).open(*args)
        wait_until(lambda: self.call("app_info")["status"] == 200, 20, "the first command's answer")
        return self.driver

    def call(self, name):
        return self.driver.async_script(CALL, name)

    def stop_programs(self):
        for pid in program_processes(self.program):
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass


@case("updates-install-restart")
def install_and_restart(ctx):
    setup = Setup(ctx)
    # Holding the single-instance lock, so the restart must hand it on.
    setup.open("--automation-listen")
    info, new_version = setup.versions()
    assert info["updatesSupported"] is True and info["environment"] == "production", info
    old_version = info["version"]
    package = setup.offer_next(setup.key, new_version)

    answer = setup.call("check_for_update")
    assert answer == {"status": 200, "body": json.dumps({"kind": "available", "version": new_version},
                                                         separators=(",", ":"))}, answer
    assert any(ua == f"Dicewick/{old_version}" for _, ua in setup.server.requests), setup.server.requests

    answer = setup.call("install_update")
    assert answer == {"status": 200, "body": '"installed"'}, answer
    assert read(setup.program) == package, "the program file is not the verified package"
    assert sorted(os.listdir(setup.app_folder)) == ["dicewick"], os.listdir(setup.app_folder)
    running = program_processes(setup.program)
    assert len(running) == 1 and list(running.values())[0].endswith(" (deleted)"), running
    pid = next(iter(running))

    # The answer may or may not arrive before the page goes away.
    try:
        setup.call("restart_for_update")
    except CaseFailure:
        pass
    # The same process now runs the new file: exec keeps the pid.
    wait_until(lambda: program_processes(setup.program).get(pid) == setup.program, 20,
               "the program to run its new file")
    assert os.stat(f"/proc/{pid}/exe").st_ino == os.stat(setup.program).st_ino
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        assert b"--automation" in f.read(), "restarted without its arguments"
    wait_until(lambda: ctx.x.tray_icons(), 20, "the restarted program's tray icon")
    # It is the one instance again: a second start hands over and shows its popover.
    second = ctx.start()
    code = second.wait(15)
    assert code == 0, f"the second start ended with {code}: {second.log()}"
    wait_until(lambda: popover_windows(ctx), 10, "the restarted program's popover after a second start")
    assert program_processes(setup.program).keys() == {pid}, program_processes(setup.program)

    # The new file answers with the new version.
    setup.stop_programs()
    wait_until(lambda: not program_processes(setup.program), 10, "the restarted program to end")
    setup.driver.close()
    setup.open()
    info = json.loads(setup.call("app_info")["body"])
    assert info["version"] == new_version, info
    answer = setup.call("check_for_update")
    assert answer == {"status": 200, "body": '{"kind":"up_to_date"}'}, answer


@case("updates-foreign-key")
def refuse_foreign_signature(ctx):
    setup = Setup(ctx)
    other = SigningKey(setup.folder, "other")
    before = read(setup.program)
    setup.open()
    _, new_version = setup.versions()
    setup.offer_next(other, new_version)

    answer = setup.call("check_for_update")
    assert json.loads(answer["body"]) == {"kind": "available", "version": new_version}, answer
    answer = setup.call("install_update")
    assert answer == {"status": 200, "body": '"failed"'}, answer
    assert any(path == "/packages/dicewick" for path, _ in setup.server.requests), "the package was not fetched"
    assert read(setup.program) == before, "the program file changed"
    assert sorted(os.listdir(setup.app_folder)) == ["dicewick"], os.listdir(setup.app_folder)
    answer = setup.call("restart_for_update")
    assert answer["status"] != 200 and "no_update_installed" in answer["body"], answer


@case("updates-stale-download-swept")
def sweep_stale_download(ctx):
    """A download that a run ended during (killed, quit or crashed) stays
    beside the program: the next first start removes it and nothing else; a
    second start, which only hands over, leaves what it finds."""
    app_folder = os.path.join(ctx.root, "app")
    os.makedirs(app_folder)
    program = os.path.join(app_folder, "dicewick")
    shutil.copy2(ctx.binary, program)
    ctx.binary = program

    def put(name):
        with open(os.path.join(app_folder, name), "wb") as f:
            f.write(b"part of a package")

    stale = ".dicewick.update-0123456789ab"
    others = ["notes.txt", ".dicewick.update-short", ".other.update-0123456789ab"]
    for name in [stale, *others]:
        put(name)
    first = start_and_wait_for_icon(ctx)
    assert sorted(os.listdir(app_folder)) == sorted(["dicewick", *others]), os.listdir(app_folder)

    later = ".dicewick.update-ba9876543210"
    put(later)
    second = ctx.start()
    code = second.wait(15)
    assert code == 0, f"the second start ended with {code}: {second.log()}"
    assert later in os.listdir(app_folder), os.listdir(app_folder)
    assert first.running(), "the first instance ended"
