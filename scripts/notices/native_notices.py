#!/usr/bin/env python3
"""The native half's open-source notices, gathered from what the program really uses.

Two kinds of Debian packages count:
  - linked: the packages holding every shared library that the dynamic loader maps for the
    program (`ldd` of the binary), and every library the program opens itself at run time
    (`--opens`, by soname, with the libraries those need), resolved with `dpkg -S`;
  - compiled: the packages of headers compiled into the program (`-M` of each of its compile
    commands) whose source package provides none of the linked libraries: header-only
    libraries such as the JSON library.
Each entry's text is the package's /usr/share/doc/<package>/copyright, followed by every
/usr/share/common-licenses file that it refers to.

  native_notices.py notices  --binary B --compile-commands FILE --objects DIR... [--opens SONAME...] --output FILE
  native_notices.py packages --binary B --compile-commands FILE --objects DIR... [--opens SONAME...]

`notices` writes {"packages": [...], "texts": {...}}; `packages` prints the two package lists
as JSON (the notices check compares them with the built notices).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

SOURCE_WORD = "debian"
PLATFORM = "linux"
COMMON_LICENSES = "/usr/share/common-licenses/"


class NoticeError(Exception):
    pass


def run(args, check=True):
    result = subprocess.run(args, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise NoticeError(f"{' '.join(args[:3])}… failed: {result.stderr.strip()}")
    return result


def text_id(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()[:16]


# --- what the program links -------------------------------------------------------------

LDD_LINE = re.compile(r"^\s*(\S+)(?:\s+=>\s+(\S+|not found))?\s+\(0x[0-9a-f]+\)\s*$")


def opened_library(soname):
    """The path of a library that the program opens by soname, as the loader finds it."""
    for line in run(["ldconfig", "-p"]).stdout.splitlines():
        name, _, target = line.strip().partition(" => ")
        if name.split(" ")[0] == soname and "x86-64" in name:
            return target.strip()
    raise NoticeError(f"the program opens {soname}, which the loader cannot find")


def linked_libraries(binary, opens=()):
    """Paths of the shared libraries that the loader maps for `binary`, and of the libraries it
    opens at run time (`opens`, sonames) with theirs."""
    paths = []
    for soname in opens:
        library = opened_library(soname)
        paths.append(library)
        paths += linked_libraries(library)
    for line in run(["ldd", binary]).stdout.splitlines():
        match = LDD_LINE.match(line)
        if not match:
            continue
        name, target = match.groups()
        if target == "not found":
            raise NoticeError(f"{binary} needs {name}, which the loader cannot find")
        path = target or name
        if os.path.isabs(path):  # linux-vdso has no file: the kernel provides it
            paths.append(path)
    return sorted(set(paths))


def merged_usr_variants(path):
    """The same file under /lib and /usr/lib: Debian 12 merges them, packages name either."""
    variants = [path]
    real = os.path.realpath(path)
    if real != path:
        variants.append(real)
    for p in list(variants):
        if p.startswith("/usr/"):
            variants.append(p[4:])
        elif p.startswith("/lib") or p.startswith("/bin") or p.startswith("/sbin"):
            variants.append("/usr" + p)
    return list(dict.fromkeys(variants))


def owning_packages(paths):
    """{path: package} for every path that a Debian package holds (`dpkg -S`)."""
    candidates = {p: merged_usr_variants(p) for p in paths}
    everything = sorted({v for vs in candidates.values() for v in vs})
    owners = {}
    for chunk in (everything[i:i + 400] for i in range(0, len(everything), 400)):
        out = run(["dpkg", "-S", *chunk], check=False).stdout
        for line in out.splitlines():
            if line.startswith("diversion by") or ": " not in line:
                continue
            packages, owned = line.split(": ", 1)
            owners[owned.strip()] = packages.split(",")[0].strip().split(":")[0]
    found = {}
    for path, variants in candidates.items():
        for v in variants:
            if v in owners:
                found[path] = owners[v]
                break
    return found


def package_facts(packages):
    """{package: (version, source package)} from dpkg's database."""
    if not packages:
        return {}
    out = run(["dpkg-query", "-W", "-f=${Package}\t${Version}\t${source:Package}\n", *sorted(packages)]).stdout
    facts = {}
    for line in out.splitlines():
        name, version, source = line.split("\t")
        facts[name] = (version, source or name)
    return facts


# --- what the program compiles ----------------------------------------------------------

def program_compiles(compile_commands, object_dirs):
    """The compile commands whose object lies in one of `object_dirs` (CMake's <target>.dir)."""
    with open(compile_commands, encoding="utf-8") as f:
        entries = json.load(f)
    # Files the build writes itself (the embedded page) are ours and may not exist yet.
    build_root = os.path.dirname(os.path.abspath(compile_commands)) + os.sep
    chosen = []
    for entry in entries:
        if os.path.abspath(entry["file"]).startswith(build_root):
            continue
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        output = args[args.index("-o") + 1] if "-o" in args else ""
        if any(f"/{d}/" in f"/{output}" for d in object_dirs) and os.path.exists(entry["file"]):
            chosen.append((entry["directory"], args))
    return chosen


def headers_of(directory, args):
    """Every header one compile reads, as the compiler reports it (`-M`)."""
    cleaned = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD", "-c"):
            continue
        cleaned.append(a)
    out = subprocess.run(cleaned + ["-M"], cwd=directory, capture_output=True, text=True)
    if out.returncode != 0:
        raise NoticeError(f"could not list the headers of {args[-1]}: {out.stderr.strip()[:400]}")
    words = out.stdout.replace("\\\n", " ").split()
    return {os.path.normpath(os.path.join(directory, w)) for w in words[1:] if not w.endswith(":")}


def compiled_headers(compile_commands, object_dirs):
    compiles = program_compiles(compile_commands, object_dirs)
    if not compiles:
        raise NoticeError("no compile command of the program was found")
    headers = set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for found in pool.map(lambda c: headers_of(*c), compiles):
            headers |= found
    return sorted(h for h in headers if h.startswith("/usr/"))


# --- the two package lists --------------------------------------------------------------

def program_packages(binary, compile_commands, object_dirs, opens=()):
    libraries = linked_libraries(binary, opens)
    lib_owners = owning_packages(libraries)
    missing = [p for p in libraries if p not in lib_owners]
    if missing:
        raise NoticeError("no Debian package holds " + ", ".join(missing))
    headers = compiled_headers(compile_commands, object_dirs)
    header_owners = owning_packages(headers)
    facts = package_facts(set(lib_owners.values()) | set(header_owners.values()))
    linked = sorted(set(lib_owners.values()))
    linked_sources = {facts[p][1] for p in linked}
    compiled = sorted({p for p in header_owners.values() if facts[p][1] not in linked_sources})
    describe = lambda names: [{"name": n, "version": facts[n][0]} for n in names]
    return {"linked": describe(linked), "compiled": describe(compiled)}


# --- licence texts ----------------------------------------------------------------------

def read_text(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")  # a few old copyright files predate UTF-8
    return text.replace("\r\n", "\n")


def copyright_texts(package):
    path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(path):
        raise NoticeError(f"{package} has no {path}")
    main = read_text(path)
    if not main.strip():
        raise NoticeError(f"{path} is empty")
    texts = [main]
    for name in dict.fromkeys(re.findall(re.escape(COMMON_LICENSES) + r"([A-Za-z0-9][A-Za-z0-9.+_-]*[A-Za-z0-9+])", main)):
        full = COMMON_LICENSES + name
        if os.path.isfile(full):
            texts.append(read_text(full))
    return texts


def dep5_licenses(text):
    """The License short names of a machine-readable copyright file, in order of appearance."""
    found = []
    for paragraph in re.split(r"\n\s*\n", text):
        has_files = re.search(r"^Files:", paragraph, re.M | re.I)
        header = re.search(r"^Format:", paragraph, re.M | re.I)
        match = re.search(r"^License:[ \t]*(.*)$", paragraph, re.M | re.I)
        if match and (has_files or header) and match.group(1).strip():
            found.append(match.group(1).strip())
    return list(dict.fromkeys(found))


# Statements that free-form copyright files use, most specific first.
FREE_FORM = [
    (r"GNU (?:Lesser|Library) General Public License", "LGPL"),
    (r"GNU General Public License", "GPL"),
    (r"Mozilla Public License", "MPL"),
    (r"Apache License", "Apache"),
    (r"Permission is hereby granted, free of charge", "MIT"),
    (r"Redistribution and use in source and binary forms", "BSD"),
    (r"Permission to use, copy, modify,? (?:and/or |and )?distribute,? (?:and sell )?this software", "X11-style"),
]


def free_form_licenses(text):
    flat = re.sub(r"\s+", " ", text)
    named = []
    for pattern, name in FREE_FORM:
        for match in re.finditer(pattern, flat):
            version = re.match(r"[^.;()]{0,40}?version (\d(?:\.\d)?)\b", flat[match.end():])
            label = f"{name}-{version.group(1)}" if version and name in ("LGPL", "GPL", "MPL", "Apache") else name
            if name == "LGPL" or name == "GPL":
                if label not in named and not any(n.startswith(label) for n in named):
                    named.append(label)
            elif label not in named:
                named.append(label)
    # A bare family name adds nothing beside a versioned one.
    named = [n for n in named if not any(o != n and o.startswith(n + "-") for o in named)]
    return named


def license_expression(text):
    names = dep5_licenses(text) if re.match(r"\s*Format:", text, re.I) else free_form_licenses(text)
    if not names:
        return "See the license text"
    return " AND ".join(f"({n})" if " " in n and len(names) > 1 else n for n in names)


def notices(binary, compile_commands, object_dirs, opens=()):
    lists = program_packages(binary, compile_commands, object_dirs, opens)
    packages, texts = [], {}
    for entry in lists["linked"] + lists["compiled"]:
        ids = []
        for text in copyright_texts(entry["name"]):
            tid = text_id(text)
            texts[tid] = text
            if tid not in ids:
                ids.append(tid)
        packages.append({
            "name": entry["name"],
            "version": entry["version"],
            "license": license_expression(texts[ids[0]]),
            "source": SOURCE_WORD,
            "text": ids,
            "platforms": [PLATFORM],
        })
    return {"packages": packages, "texts": dict(sorted(texts.items()))}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["notices", "packages"])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--objects", nargs="+", required=True, help="CMake object folders of the program's targets")
    parser.add_argument("--opens", nargs="*", default=[], help="sonames of libraries the program opens at run time")
    parser.add_argument("--output")
    args = parser.parse_args(argv)
    try:
        if args.what == "packages":
            print(json.dumps(program_packages(args.binary, args.compile_commands, args.objects, args.opens),
                             indent=2))
            return 0
        result = notices(args.binary, args.compile_commands, args.objects, args.opens)
    except NoticeError as error:
        print(f"native notices: {error}", file=sys.stderr)
        return 1
    text = json.dumps(result, ensure_ascii=False)
    if args.output:
        tmp = args.output + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, args.output)
    else:
        print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
