#!/usr/bin/env python3
"""The layer check on the real tree and on small planted trees: it must pass
the real one and refuse each planted fault. Ends with "layers: N passed, N
failed"."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check_layers.py"


def run(root):
    return subprocess.run([sys.executable, str(CHECK), "--root", str(root)], capture_output=True, text=True)


def planted(files):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="layers."))
    for name, text in files.items():
        path = folder / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return folder


BELOW = {"base/result.hpp": "#pragma once\n", "persist/files.hpp": '#include "base/result.hpp"\n'}
# (name, extra files, whether the check must refuse the tree)
CASES = [
    ("an include from a lower layer", {"app/run.cpp": '#include "persist/files.hpp"\n'}, False),
    ("an include into a higher layer", {"base/json.hpp": '#include "persist/files.hpp"\n'}, True),
    ("two feature modules of one rank", {"perf/mode.cpp": '#include "persist/files.hpp"\n'}, True),
    ("a GTK header outside the GTK backend", {"persist/gui.cpp": "#include <gtk/gtk.h>\n"}, True),
    ("a GTK header inside the GTK backend", {"platform/gtk/window.cpp": "#include <gtk/gtk.h>\n"}, False),
    ("the fakes used by a feature", {"platform/fake/fake.hpp": "\n", "persist/x.cpp": '#include "platform/fake/fake.hpp"\n'}, True),
    ("a file in no layer folder", {"loose.cpp": '#include "base/result.hpp"\n'}, True),
    ("the transfer stop used by the updater's download",
     {"platform/posix/transfer_stop.hpp": "\n", "updates/install/curl.cpp": '#include "platform/posix/transfer_stop.hpp"\n'}, False),
    ("another POSIX piece used by the updater's download",
     {"platform/posix/socket.hpp": "\n", "updates/install/curl.cpp": '#include "platform/posix/socket.hpp"\n'}, True),
    ("the transfer stop used by the update commands",
     {"platform/posix/transfer_stop.hpp": "\n", "updates/commands.cpp": '#include "platform/posix/transfer_stop.hpp"\n'}, True),
    ("the updater's fakes used by its commands",
     {"updates/fake/fake.hpp": "\n", "updates/commands.cpp": '#include "updates/fake/fake.hpp"\n'}, True),
    ("the updater's download used by the GTK backend",
     {"updates/install/updater.hpp": "\n", "platform/gtk/desktop.cpp": '#include "updates/install/updater.hpp"\n'}, True),
]


def main():
    passed = failed = 0

    def verdict(name, ok, detail=""):
        nonlocal passed, failed
        print(f"{'PASS' if ok else 'FAIL'} {name}{detail}")
        if ok:
            passed += 1
        else:
            failed += 1

    real = run(ROOT)
    verdict("the real tree", real.returncode == 0, "" if real.returncode == 0 else "\n" + real.stdout)
    for name, files, refused in CASES:
        folder = planted({**BELOW, **files})
        result = run(folder)
        shutil.rmtree(folder)
        verdict(name, (result.returncode != 0) == refused, f" (exit {result.returncode})\n{result.stdout}" if (result.returncode != 0) != refused else "")
    print(f"layers: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
