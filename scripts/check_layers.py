#!/usr/bin/env python3
"""Checks that every file under src/ includes only its own module and the
layers below it, and that GTK, GLib and X11 headers appear only under
src/platform/gtk/.

    python3 scripts/check_layers.py [--root DIR]

Prints one line per refused include and a summary; exits non-zero when any
file failed. tests/layers/check_layers_test.py checks that it refuses what it
should.
"""
import argparse
import pathlib
import re
import sys

# Bottom up. A file may include files of its own module and of modules of a
# lower rank; modules of one rank do not include each other. The feature
# modules are ordered too: persist and perf, then shell (which uses both),
# links (which hands rolls to shell), share (which checks expressions with
# links) and updates (the updater: its commands, state and configuration,
# check/ for what the update server sends, install/ for the download and the
# program file, fake/ for tests).
RANKS = [
    ("base", 0),
    ("platform", 1),
    ("platform/posix", 2),
    ("platform/fake", 3),
    ("platform/gtk", 3),
    ("channel", 4),
    ("runtime", 5),
    ("persist", 6),
    ("perf", 6),
    ("shell", 7),
    ("links", 8),
    ("share", 9),
    ("updates", 9),
    ("app", 10),
    ("main.cpp", 11),
]
# Backends and fakes are used from the top only: the entry point takes the
# real ones, tests take the fakes. Users are folders or files under src/.
BACKENDS = {
    "platform/posix": {"platform/gtk", "main.cpp"},
    "platform/fake": set(),
    "platform/gtk": {"main.cpp"},
    "updates/fake": set(),
}
# Single files of a backend that a few more folders use: the updater's
# downloads end with the same stop as every other transfer at the program's end.
BACKEND_FILES = {"platform/posix/transfer_stop.hpp": {"updates/install"}}
SYSTEM_ONLY_IN_GTK = re.compile(r"^(gtk|gdk|glib|gio|gobject|webkit2|libsoup|X11|JavaScriptCore)[/.-]|^glib")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def module_of(relative):
    """The longest module name that `relative` (a path under src/) starts with."""
    best = None
    for name, rank in RANKS:
        if relative == name or relative.startswith(name + "/"):
            if best is None or len(name) > len(best[0]):
                best = (name, rank)
    return best


def inside(relative, folder):
    return relative == folder or relative.startswith(folder + "/")


def backend_of(target):
    """The backend folder that `target` (a path under src/) is in, if any."""
    found = [name for name in BACKENDS if inside(target, name)]
    return max(found, key=len) if found else None


def check(root):
    src = root / "src"
    passed = failed = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h"):
            continue
        relative = path.relative_to(src).as_posix()
        own = module_of(relative)
        problems = []
        if own is None:
            problems.append("is in no layer folder")
        text = path.read_text(encoding="utf-8", errors="replace")
        for kind, target in INCLUDE.findall(text):
            if kind == "<":
                if SYSTEM_ONLY_IN_GTK.match(target) and (own is None or own[0] != "platform/gtk"):
                    problems.append(f"includes <{target}>, which only src/platform/gtk/ may")
                continue
            other = module_of(target)
            if other is None or own is None:
                if not (src / target).exists() and not (path.parent / target).exists():
                    continue  # a generated or local header
                if other is None:
                    problems.append(f'includes "{target}", which is in no layer folder')
                continue
            backend = backend_of(target)
            if backend and not inside(relative, backend):
                users = BACKENDS[backend] | BACKEND_FILES.get(target, set())
                if not any(inside(relative, user) for user in users):
                    names = " and ".join(sorted(users) + ["tests"])
                    problems.append(f'includes "{target}": only {names} use the {backend} backend')
                    continue
            if other[0] == own[0]:
                continue
            if other[1] >= own[1]:
                problems.append(f'includes "{target}" from {other[0]}, which is not below {own[0]}')
        if problems:
            failed += 1
            for problem in problems:
                print(f"src/{relative}: {problem}")
        else:
            passed += 1
    return passed, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    args = parser.parse_args()
    passed, failed = check(args.root)
    print(f"checked {passed + failed} files under src/: {failed} with a refused include")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
