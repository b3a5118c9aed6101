"""The Dask example (examples/dask/check_directory.py) end to end, on a LocalCluster of
three worker processes: for every candidate file of examples/, the status and line that the
command gives it. Skipped without dask.distributed (Debian: python3-distributed) or without
the command (AMBERLODE_COMMAND)."""

import os
import subprocess
import sys
import unittest

from support import EXAMPLES, ROOT, require_command

try:
    import distributed
except ImportError:
    distributed = None

EXAMPLE = ROOT / "examples" / "dask" / "check_directory.py"


@unittest.skipIf(distributed is None, "dask.distributed is not installed")
class DaskExample(unittest.TestCase):
    def test_a_local_cluster_gives_the_commands_verdicts(self):
        binary = require_command(self)
        done = subprocess.run(
            [sys.executable, str(EXAMPLE), "examples", "--workers", "3", "--partition-size", "4"],
            cwd=ROOT, capture_output=True, text=True, timeout=300,
            env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line.split("\t") for line in done.stdout.splitlines()]
        paths = sorted(os.path.relpath(os.path.join(folder, name), ROOT)
                       for folder, _, names in os.walk(EXAMPLES)
                       for name in names if name.endswith(".txt"))
        self.assertEqual([row[0] for row in rows], paths)
        for path, status, line in rows:
            with self.subTest(path=path):
                command = subprocess.run([binary, path], cwd=ROOT, capture_output=True)
                printed = (command.stdout + command.stderr).decode("utf-8", "surrogateescape")
                self.assertEqual((int(status), line + "\n"), (command.returncode, printed))


if __name__ == "__main__":
    unittest.main()
