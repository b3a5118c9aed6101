#!/usr/bin/env python3
"""Runs the command blocks of a Markdown file as shown, so that the file cannot drift.

Every fenced block whose info string is sh (or bash, shell, console) or cpp (or c++) must
have an entry in BLOCKS below, found by the section it stands in and its place among that
section's checked blocks; a block without an entry, or an entry whose block is gone or no
longer holds its landmark text, fails the check. So a new block is either run or skipped
with a reason, consciously.

The blocks run in file order, one shell each, in one scratch copy of the tree (the files
that git tracks or would track, as they are in the working tree), so later blocks see
what earlier ones built. In that copy:
  - HOME is a scratch directory; blocks that install run with DESTDIR set to a scratch
    root that `cmake --install` installs under, so nothing outside the copy is written;
  - PATH starts with a directory holding `amberlode` and `amberlode-report` (the copy's
    release build, once a block has built it) and a `sudo` that runs its command as the
    current user;
  - `candidates/` is a copy of examples/, the sample that the batch examples name.
A shell block passes when it exits with the status its entry names (0 unless said) and
no command was missing; a C++ block is compiled as the body of main() (its #include lines
go first) against the copy's include/ and its release build's static library, and run,
or, when it is a whole program that later blocks build, saved under the name they use.

Usage: tools/check_readme.py [README.md]  (from anywhere; the tree is the file's own)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass


@dataclass
class Entry:
    section: str  # the heading (## or ###) the block stands under, without the hashes
    index: int  # 1 for the first checked block of that section, and so on
    landmark: str  # text the block must hold: the entry is reviewed when it changes
    action: str  # "run", "compile" or "skip"
    reason: str = ""  # why a block is skipped, or what is special about running it
    status: int = 0  # the exit status a run block must end with
    errexit: bool = True  # run under `set -e`: every command must succeed
    destdir: bool = False  # run with DESTDIR set: what it installs goes under a scratch root
    before: str = ""  # shell commands run first, for what the block takes as done before it
    save_as: str = ""  # a C++ block that is a whole program: the file it is saved as


# The blocks of README.md. Extend this list when a block is added or moved.
BLOCKS = [
    Entry("Quick start", 1, "cmake --workflow --preset release", "run"),
    Entry("Install", 1, "cmake --install build/release", "run",
          "installs under DESTDIR", destdir=True),
    Entry("Install", 2, "--prefix ~/.local", "run", "installs into the scratch HOME"),
    Entry("Install", 3, "install_manifest.txt", "run",
          "removes what the block before installed into the scratch HOME"),
    Entry("Install", 4, "dpkg -i", "skip",
          "builds, installs and purges the Debian packages system-wide; "
          ".ci/steps/40-packages.sh does exactly that"),
    Entry("Usage", 1, "amberlode CANDIDATE.txt", "run",
          "a synopsis: no file CANDIDATE.txt exists, so the command fails to read it",
          status=1),
    Entry("Checking many candidates", 1, "xargs -0 -n 1", "run"),
    Entry("Checking many candidates", 2, "parallel -0 --tag", "run",
          "parallel exits with the number of candidates that did not pass", errexit=False),
    Entry("Across machines", 1, "--sshlogin", "skip",
          "needs ssh hosts node1 and node2; with --sshlogin 8/: alone it is the block above"),
    Entry("Library", 1, "amberlode::check_text", "compile", "saved as check.cc",
          save_as="check.cc"),
    Entry("Library", 2, "pkg-config --cflags --libs amberlode", "run",
          "after the install into ~/.local that the Install section makes",
          before="cmake --install build/release --prefix ~/.local >/dev/null"),
    Entry("Library", 3, "examples/library", "run"),
    Entry("Python", 1, "apt-get install", "skip",
          "installs system packages as root; .ci/steps/45-python.sh installs the same list"),
    Entry("Python", 2, "/usr/bin/python3 -m venv", "run"),
    Entry("Python", 3, "python3 -m venv", "run"),
    Entry("Python", 4, "--component python", "run", "installs under DESTDIR", destdir=True),
    Entry("On a cluster (Dask)", 1, "check_directory.py", "skip",
          "needs python3-distributed; .ci/steps/45-python.sh runs the example on a local "
          "cluster of three processes (python/tests/test_dask.py)"),
    Entry("The report", 1, "amberlode-report examples/erdos-12.txt", "run"),
    Entry("The report", 2, "amberlode-report examples/sierpinski-64.txt", "run", status=1),
    Entry("The report", 3, "--json examples/verdicts/not-minimal.txt", "run",
          "amberlode-report exits 1 for the family, which is not minimal; the block ends "
          "with the status of amberlode on the subfamily", errexit=False),
    Entry("The report", 4, "--svg sierpinski.svg", "run", status=1),
    Entry("The report", 5, "amberlode::report_text", "compile"),
    Entry("Searching", 1, "amberlode::SearchState state", "compile"),
    Entry("Finding covering systems", 1, "amberlode-search 2 3 4 6 12", "run"),
    Entry("Certificates", 1, "--certificate erdos.cert", "run"),
    Entry("Checking a certificate: amberlode-verify-certificate", 1,
          "tools/amberlode-verify-certificate", "run"),
    Entry("Verdicts as theorems", 1, "Print Assumptions erdos_12.verdict", "run",
          "needs coqc (Debian's coq)"),
]

SHELL_INFO = {"sh", "bash", "shell", "console"}
CPP_INFO = {"cpp", "c++", "cxx"}
BLOCK_TIMEOUT = 1800  # seconds; the Quick start block builds and tests the whole tree


@dataclass
class Block:
    line: int  # of the opening fence, from 1
    section: str
    index: int
    kind: str  # "shell" or "cpp"
    text: str


def blocks_of(markdown):
    """The checked fenced blocks of `markdown`, in order."""
    found = []
    section = ""
    counts = {}
    lines = markdown.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        heading = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if heading:
            section = heading.group(1)
            i += 1
            continue
        fence = re.match(r"(\s*)(`{3,}|~{3,})\s*([^\s`]*)", line)
        if not fence:
            i += 1
            continue
        marker = fence.group(2)
        info = fence.group(3).lower()
        body = []
        start = i + 1
        i += 1
        while i < len(lines) and not lines[i].strip().startswith(marker):
            body.append(lines[i])
            i += 1
        i += 1  # past the closing fence
        kind = "shell" if info in SHELL_INFO else "cpp" if info in CPP_INFO else None
        if kind is None:
            continue
        counts[section] = counts.get(section, 0) + 1
        found.append(Block(start, section, counts[section], kind, "\n".join(body) + "\n"))
    return found


def copy_tree(root, dest):
    """The files of the tree at `root` that git tracks or would track, into `dest`."""
    names = subprocess.run(
        ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True).stdout.decode().split("\0")
    for name in names:
        source = os.path.join(root, name)
        if not name or not os.path.lexists(source):
            continue  # deleted in the working tree
        target = os.path.join(dest, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def prepare(scratch, tree):
    """The environment of the blocks (HOME, PATH with amberlode and sudo) and the scratch
    root for DESTDIR."""
    home = os.path.join(scratch, "home")
    destdir = os.path.join(scratch, "root")
    tools = os.path.join(scratch, "bin")
    for d in (home, destdir, tools):
        os.makedirs(d)
    for command in ("amberlode", "amberlode-report", "amberlode-search"):
        os.symlink(os.path.join(tree, "build", "release", command), os.path.join(tools, command))
    sudo = os.path.join(tools, "sudo")
    with open(sudo, "w") as f:
        f.write('#!/bin/sh\n# As the current user: what is installed goes under DESTDIR.\n'
                'exec "$@"\n')
    os.chmod(sudo, 0o755)
    shutil.copytree(os.path.join(tree, "examples"), os.path.join(tree, "candidates"))
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    env.update(HOME=home, PATH=tools + os.pathsep + env.get("PATH", ""))
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "6")
    return env, destdir


def run_shell(block, entry, tree, env, destdir):
    script = ("set -e -o pipefail\n" if entry.errexit else "set -o pipefail\n") + block.text
    if entry.before:
        script = "set -e\n" + entry.before + "\n" + script
    if entry.destdir:
        env = dict(env, DESTDIR=destdir)
    done = subprocess.run(["bash", "-c", script], cwd=tree, env=env, capture_output=True,
                          text=True, timeout=BLOCK_TIMEOUT)
    problems = []
    if done.returncode != entry.status:
        problems.append(f"exit status {done.returncode}, expected {entry.status}")
    if "command not found" in done.stderr:
        problems.append("a command was not found")
    return problems, done.stdout + done.stderr


def save_cpp(block, entry, tree):
    """A whole program, saved where the blocks after it expect it."""
    with open(os.path.join(tree, entry.save_as), "w") as f:
        f.write(block.text)
    return [], ""


def run_cpp(block, tree, env, scratch):
    includes = [l for l in block.text.split("\n") if l.lstrip().startswith("#include")]
    body = [l for l in block.text.split("\n") if not l.lstrip().startswith("#include")]
    source = os.path.join(scratch, f"block-{block.line}.cc")
    program = os.path.join(scratch, f"block-{block.line}")
    with open(source, "w") as f:
        # A fragment names the library without including it, as the text around it says.
        f.write("#include <amberlode/amberlode.h>\n#include <string>\n" + "\n".join(includes) +
                "\n\nint main() {\n" + "\n".join(body) +
                "\n  return 0;\n}\n")
    compiler = env.get("CXX", "c++")
    build = subprocess.run(
        [compiler, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-Wno-unused-variable",
         "-I", os.path.join(tree, "include"),
         "-I", os.path.join(tree, "build", "release", "include"), source,
         os.path.join(tree, "build", "release", "libamberlode.a"), "-o", program],
        capture_output=True, text=True, timeout=BLOCK_TIMEOUT)
    if build.returncode != 0:
        return ["does not compile as the body of main()"], build.stdout + build.stderr
    done = subprocess.run([program], capture_output=True, text=True, env=env,
                          timeout=BLOCK_TIMEOUT)
    problems = [] if done.returncode == 0 else [f"exit status {done.returncode}"]
    return problems, done.stdout + done.stderr


def main():
    path = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "README.md")
    root = subprocess.run(["git", "-C", os.path.dirname(path), "rev-parse", "--show-toplevel"],
                          check=True, capture_output=True, text=True).stdout.strip()
    name = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        blocks = blocks_of(f.read())

    failures = []
    entries = {(e.section, e.index): e for e in BLOCKS}
    matched = set()
    plan = []
    for b in blocks:
        e = entries.get((b.section, b.index))
        where = f"{name}:{b.line} ({b.section}, block {b.index})"
        if e is None:
            failures.append(f"{where}: not listed in {os.path.relpath(__file__, root)}: add an entry to run or skip it")
            continue
        matched.add((b.section, b.index))
        if e.landmark not in b.text:
            failures.append(f"{where}: no longer holds '{e.landmark}': review its entry")
            continue
        if (e.action == "compile") != (b.kind == "cpp"):
            failures.append(f"{where}: a {b.kind} block listed to {e.action}")
            continue
        plan.append((b, e, where))
    for e in BLOCKS:
        if (e.section, e.index) not in matched:
            failures.append(f"{name}: listed block {e.index} of section '{e.section}' is gone")

    with tempfile.TemporaryDirectory(prefix="readme-check-") as scratch:
        tree = os.path.join(scratch, "tree")
        copy_tree(root, tree)
        env, destdir = prepare(scratch, tree)
        for b, e, where in plan:
            if e.action == "skip":
                print(f"-- skip {where}: {e.reason}")
                continue
            print(f"-- {e.action} {where}" + (f": {e.reason}" if e.reason else ""), flush=True)
            try:
                if e.action == "run":
                    problems, output = run_shell(b, e, tree, env, destdir)
                elif e.save_as:
                    problems, output = save_cpp(b, e, tree)
                else:
                    problems, output = run_cpp(b, tree, env, scratch)
            except subprocess.TimeoutExpired:
                problems, output = [f"did not end within {BLOCK_TIMEOUT} s"], ""
            if problems:
                failures.append(f"{where}: " + "; ".join(problems))
                print("\n".join("   | " + l for l in output.rstrip().split("\n")[-40:]))

    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"every listed block of {name} ran as shown")


if __name__ == "__main__":
    main()
