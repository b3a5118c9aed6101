"""The split search on Dask (examples/dask/search_split.py): the join of the parts' proofs
is the proof of the whole walk, the checker accepts it, and a join of parts that are not
all of one search is refused; end to end on a LocalCluster of two worker processes.
Skipped without amberlode-search (AMBERLODE_SEARCH_COMMAND); the cluster also without
dask.distributed (Debian: python3-distributed)."""

import os
import subprocess
import sys
import tempfile
import unittest

from support import ROOT

sys.path.insert(0, str(ROOT / "examples" / "dask"))
import search_split  # noqa: E402

try:
    import distributed
except ImportError:
    distributed = None

EXAMPLE = ROOT / "examples" / "dask" / "search_split.py"
VERIFY = ROOT / "tools" / "amberlode-verify-certificate"
SEARCH = os.environ.get("AMBERLODE_SEARCH_COMMAND")
MODULI = ["--divisors", "72", "--least", "3"]


def verify(text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "proof.txt")
        with open(path, "w") as f:
            f.write(text)
        done = subprocess.run([sys.executable, str(VERIFY), path], capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout


@unittest.skipIf(not SEARCH, "AMBERLODE_SEARCH_COMMAND is not set")
class Join(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parts = [search_split.run_part(SEARCH, MODULI, i, 4) for i in range(1, 5)]
        cls.whole = search_split.run_part(SEARCH, MODULI, 1, 1)

    def test_the_join_is_the_whole_walk(self):
        self.assertEqual([p[0] for p in self.parts], [1, 1, 1, 1])
        texts = [p[3] for p in self.parts]
        joined = search_split.join_refutations(list(reversed(texts)))
        # A walk of one part writes no split line; the join is that walk, line for line.
        self.assertEqual(joined, self.whole[3])
        self.assertEqual(verify(joined), (0, "OK\n"))
        # One part alone proves nothing to the checker.
        self.assertEqual(verify(texts[0])[0], 1)

    def test_parts_that_are_not_all_of_one_search_are_refused(self):
        texts = [p[3] for p in self.parts]
        other = search_split.run_part(SEARCH, ["--divisors", "60", "--least", "3"], 2, 4)[3]
        for name, given in [("a part missing", texts[:3]),
                            ("a part twice", texts[:3] + texts[:1]),
                            ("another search's part", texts[:3] + [other]),
                            ("a whole walk", [self.whole[3]]),
                            ("a part cut short", texts[:3] + [texts[3][:-10] + "end\n"])]:
            with self.subTest(name=name), self.assertRaises(search_split.JoinError):
                search_split.join_refutations(given)


@unittest.skipIf(not SEARCH, "AMBERLODE_SEARCH_COMMAND is not set")
@unittest.skipIf(distributed is None, "dask.distributed is not installed")
class OnALocalCluster(unittest.TestCase):
    def run_example(self, *args):
        return subprocess.run(
            [sys.executable, str(EXAMPLE), "--workers", "2", "--search", SEARCH, *args],
            cwd=ROOT, capture_output=True, text=True, timeout=300,
            env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))

    def test_none_with_the_joined_proof_and_a_cover(self):
        with tempfile.TemporaryDirectory() as tmp:
            proof = os.path.join(tmp, "joined.txt")
            done = self.run_example("--parts", "3", "--proof", proof, "--", *MODULI)
            self.assertEqual((done.returncode, done.stdout),
                             (1, "no residues for these moduli cover the integers\n"), done.stderr)
            with open(proof) as f:
                self.assertEqual(verify(f.read()), (0, "OK\n"))
        done = self.run_example("--parts", "3", "--", "--divisors", "120", "--least", "3")
        self.assertEqual(done.returncode, 0, done.stderr)
        fields = done.stdout.split()
        self.assertEqual(fields[0], "120")
        self.assertEqual(int(fields[1]) * 2, len(fields) - 2)


if __name__ == "__main__":
    unittest.main()
