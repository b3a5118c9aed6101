"""What the Python tests share: the repository's examples and the command, when given.

AMBERLODE_COMMAND names the command's binary (CTest sets it); the tests that compare the
package with the command skip without it.
"""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
ERDOS = [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)]
U128_MAX = 2**128 - 1


def expected_examples():
    """(path relative to the root, status, line) for each line of examples/expected.tsv."""
    rows = []
    with open(EXAMPLES / "expected.tsv", encoding="utf-8") as manifest:
        for line in manifest:
            if line.startswith("#") or not line.strip():
                continue
            path, status, verdict = line.rstrip("\n").split("\t")
            rows.append((path, int(status), verdict))
    return rows


def command():
    """The command's binary, or None."""
    path = os.environ.get("AMBERLODE_COMMAND")
    return path if path else None


def require_command(case):
    path = command()
    if path is None:
        raise unittest.SkipTest("AMBERLODE_COMMAND is not set")
    if not os.access(path, os.X_OK):
        case.fail(f"AMBERLODE_COMMAND={path} is not an executable")
    return path


def run_command(binary, content):
    """Runs the command on a file holding `content` (bytes): (status, line, path)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "candidate.txt")
        with open(path, "wb") as file:
            file.write(content)
        done = subprocess.run([binary, path], capture_output=True, check=False)
    output = done.stdout if done.returncode == 0 else done.stderr
    return done.returncode, output.decode("utf-8", "surrogateescape").rstrip("\n"), path


def command_line_for(verdict_line, path):
    """The line the command prints for a verdict on the file at `path`: a text that is not
    UTF-8 is named by its path there."""
    reason = "stream did not contain valid UTF-8"
    if verdict_line == "FAIL: " + reason:
        return f"FAIL: cannot read {path}: {reason}"
    return verdict_line
