#!/usr/bin/env python3
"""clang-tidy over the files of a compilation database, with a cache of the quiet ones.

Usage: tidy_cache.py ROOT BUILD_DIR CACHE_DIR FILE_REGEX

Each translation unit is keyed by a hash of clang-tidy's version, the .clang-tidy files that
apply to it, its compile commands, its preprocessed text (clang++ -E with those commands' flags)
and the text of the clone's files that it is made of, comments and all (a NOLINT is a comment).
The clone's folder is written out of the commands and the text, so a clone in another folder
hits too. Any change of the file, of a header it includes or of its flags gives another key.
Only a file on which clang-tidy said nothing is kept; one with findings is checked again every
run. A missing, unreadable or broken entry is only a miss. CACHE_DIR "off" keeps nothing.

Prints what clang-tidy said and exits 1 when it said anything on any file.
"""

import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# What an entry holds: a file that holds anything else is broken and counts as a miss.
QUIET = b"clang-tidy: quiet\n"
# Part of every key: another way of calling clang-tidy here is another recipe.
RECIPE = "tidy-cache 1: clang-tidy -p BUILD -quiet FILE; clang++ -E"
ROOT_MARK = "@CLONE@"
LINE_MARKER = re.compile(rb'^# \d+ "([^"]+)"', re.MULTILINE)
FINDING = re.compile(r"(warning|error):")
# Flags that name the compiler's outputs: not what is compiled, and they differ per build.
OUTPUT_FLAGS_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-c", "-MD", "-MMD"}


def run(argv, cwd=None):
    """Runs argv; gives (exit status, stdout and stderr as bytes); a missing program is 127."""
    try:
        proc = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    except OSError as error:
        return 127, str(error).encode()
    return proc.returncode, proc.stdout


def arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def preprocess_command(entry, source):
    """The compile command turned into clang++ -E to stdout."""
    argv = arguments(entry)
    result = ["clang++"]
    skip = False
    for arg in argv[1:]:
        if skip:
            skip = False
            continue
        if arg in OUTPUT_FLAGS_WITH_VALUE:
            skip = True
            continue
        if arg in OUTPUT_FLAGS or any(arg.startswith(f) and arg != f
                                      for f in ("-o", "-MF", "-MT", "-MQ")):
            continue
        if os.path.normpath(os.path.join(entry["directory"], arg)) == source:
            continue
        result.append(arg)
    return result + ["-E", source]


def tidy_configs(root, source):
    """The .clang-tidy files that apply to source: those of its folder and the folders above."""
    texts = []
    folder = os.path.dirname(source)
    while True:
        path = os.path.join(folder, ".clang-tidy")
        if os.path.isfile(path):
            with open(path, "rb") as config:
                texts.append(os.path.relpath(path, root).encode() + b"\0" + config.read())
        if folder in (root, os.path.dirname(folder)):
            return texts
        folder = os.path.dirname(folder)


def key_of(root, common, source, entries):
    """The key of source, or None when it cannot be preprocessed (then it is simply checked)."""
    digest = hashlib.sha256(common)
    for config in tidy_configs(root, source):
        digest.update(b"\0config\0" + config)
    for entry in entries:
        command = preprocess_command(entry, source)
        status, text = run(command, cwd=entry["directory"])
        if status != 0:
            return None
        mark = ROOT_MARK.encode()
        normal = [arg.replace(root, ROOT_MARK) for arg in command]
        digest.update(b"\0command\0" + entry["directory"].replace(root, ROOT_MARK).encode())
        digest.update(b"\0" + "\0".join(normal).encode())
        digest.update(b"\0text\0" + text.replace(root.encode(), mark))
        # The preprocessed text has no comments: the clone's files it is made of are hashed
        # as they stand too, so that a NOLINT taken away is checked again (the clone's folder
        # written out: the build's forwarding headers name it).
        for path in sorted(set(LINE_MARKER.findall(text)) - {b"<built-in>", b"<command line>"}):
            name = os.path.normpath(os.path.join(entry["directory"], path.decode()))
            if name.startswith(root + os.sep):
                try:
                    with open(name, "rb") as part:
                        content = part.read()
                except OSError:
                    return None
                digest.update(b"\0file\0" + os.path.relpath(name, root).encode() + b"\0")
                digest.update(hashlib.sha256(content.replace(root.encode(), mark)).digest())
    return digest.hexdigest()


def cached(cache_dir, key):
    if cache_dir is None or key is None:
        return False
    try:
        with open(os.path.join(cache_dir, key[:2], key), "rb") as entry:
            return entry.read() == QUIET
    except OSError:
        return False


def keep(cache_dir, key):
    """Writes the entry under another name and renames it into place: whole or not at all."""
    if cache_dir is None or key is None:
        return
    folder = os.path.join(cache_dir, key[:2])
    try:
        os.makedirs(folder, exist_ok=True)
        handle, temp = tempfile.mkstemp(dir=folder, prefix=key + ".")
        try:
            with os.fdopen(handle, "wb") as entry:
                entry.write(QUIET)
            os.replace(temp, os.path.join(folder, key))
        except OSError:
            os.unlink(temp)
            raise
    except OSError as error:
        print(f"warning: tidy cache: cannot keep {key}: {error}", file=sys.stderr)


def main():
    root, build_dir, cache_arg, pattern = sys.argv[1:5]
    root = os.path.realpath(root)
    cache_dir = None if cache_arg == "off" else cache_arg
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as database:
        commands = json.load(database)
    selected = re.compile(pattern)
    units = {}
    for entry in commands:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if selected.search(source):
            units.setdefault(source, []).append(entry)

    status, version = run(["clang-tidy", "--version"])
    if status != 0:
        sys.exit("error: clang-tidy --version: " + version.decode(errors="replace"))
    _, clang_version = run(["clang++", "--version"])
    common = b"\0".join([RECIPE.encode(), version, clang_version])

    jobs = os.cpu_count() or 1
    sources = sorted(units)
    with ThreadPoolExecutor(jobs) as pool:
        keys = dict(zip(sources, pool.map(lambda s: key_of(root, common, s, units[s]), sources)))
    to_check = [s for s in sources if not cached(cache_dir, keys[s])]

    def check(source):
        status, output = run(["clang-tidy", "-p", build_dir, "-quiet", source])
        text = output.decode(errors="replace")
        quiet = status == 0 and not FINDING.search(text)
        if quiet:
            keep(cache_dir, keys[source])
        return source, quiet, status, text

    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(check, to_check))

    loud = [r for r in results if not r[1]]
    for source, _, status, text in loud:
        print(f"== {os.path.relpath(source, root)} (clang-tidy exit {status})")
        print(text.rstrip())
    hits = len(sources) - len(to_check)
    unkeyed = sum(key is None for key in keys.values()) if cache_dir else 0
    note = f" ({unkeyed} not preprocessed, so not kept)" if unkeyed else ""
    print(f"clang-tidy: {len(sources)} files, {hits} quiet last time, {len(to_check)} checked"
          + note)
    if loud:
        sys.exit(1)


if __name__ == "__main__":
    main()
