#!/usr/bin/env python3
"""Runs the end-to-end cases against the real program.

    python3 tests/e2e/run.py --binary build-test/dicewick [--case NAME ...] [--list]

Starts its own D-Bus session, X server, window manager and tray host, runs
every case of tests/e2e/cases/*.py (or the named ones) with fresh user folders,
prints one PASS, FAIL or SKIP line per case and a closing
"e2e: N passed, N failed, N skipped". Screenshots and logs of failed cases stay
in the folder printed at the end.
"""

import argparse
import importlib.util
import os
import shutil
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import sound  # noqa: E402

REQUIRED_TOOLS = ["Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop", "import", "dbus-run-session"]


def load_cases():
    folder = os.path.join(HERE, "cases")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py") and not name.startswith("_"):
            found = importlib.util.spec_from_file_location(f"cases.{name[:-3]}", os.path.join(folder, name))
            module = importlib.util.module_from_spec(found)
            found.loader.exec_module(module)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--case", action="append", default=[])
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args()

    load_cases()
    if options.list:
        for name, _ in harness.CASES:
            print(name)
        return 0

    # Everything runs inside one private session bus that ends with us.
    if os.environ.get("DICEWICK_E2E_BUS") != "1":
        if shutil.which("dbus-run-session") is None:
            print("dbus-run-session is missing")
            print("e2e: 0 passed, 1 failed, 0 skipped")
            return 1
        env = dict(os.environ, DICEWICK_E2E_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)

    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    binary = os.path.abspath(options.binary)
    selected = [(n, f) for n, f in harness.CASES if not options.case or n in options.case]
    if options.case and len(selected) != len(options.case):
        known = {n for n, _ in harness.CASES}
        print("unknown case(s): " + ", ".join(c for c in options.case if c not in known))
        return 2
    if missing or not os.access(binary, os.X_OK):
        reason = f"missing tools: {' '.join(missing)}" if missing else f"no program at {binary}"
        for name, _ in selected:
            print(f"FAIL {name}: {reason}")
        print(f"e2e: 0 passed, {len(selected)} failed, 0 skipped")
        return 1

    artifacts = tempfile.mkdtemp(prefix="dicewick-e2e-artifacts-")
    xstack = harness.XStack(artifacts)
    sound_server = sound.SoundServer(artifacts)
    keyring = harness.Keyring()
    passed = failed = skipped = 0
    try:
        try:
            xstack.start()
            keyring.start()
        except Exception as error:  # the whole stack is needed by every case
            for name, _ in selected:
                print(f"FAIL {name}: the X stack did not start: {error}")
            print(f"e2e: 0 passed, {len(selected)} failed, 0 skipped")
            return 1
        print(f"[e2e] X server {xstack.display}, artifacts in {artifacts}", flush=True)
        # The program's sounds go to a null sink of a sound server of this run; a case that
        # listens fails when there is none.
        try:
            sound_server.start()
        except sound.SoundServerError as error:
            sound_server = None
            print(f"[e2e] no sound server: {error}", flush=True)
        for name, function in selected:
            ctx = harness.Context(name, binary, xstack, artifacts, sound=sound_server)
            started = time.monotonic()
            try:
                function(ctx)
            except harness.Skip as reason:
                skipped += 1
                print(f"SKIP {name}: {reason}", flush=True)
            except Exception as error:
                failed += 1
                shot = ctx.screenshot("failed")
                detail = str(error) or error.__class__.__name__
                print(f"FAIL {name}: {detail} (screenshot {shot})", flush=True)
                if not isinstance(error, (harness.CaseFailure, AssertionError)):
                    traceback.print_exc(file=sys.stdout)
                logs = ctx.logs()
                if logs:
                    print(logs, flush=True)
            else:
                passed += 1
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
            finally:
                ctx.close()
    finally:
        if sound_server is not None:
            sound_server.stop()
        keyring.stop()
        xstack.stop()
        if failed == 0:
            shutil.rmtree(artifacts, ignore_errors=True)
    print(f"e2e: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
