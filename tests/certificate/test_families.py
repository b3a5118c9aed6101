"""The certificates that amberlode-report --certificate writes for every example and every
family of the benchmark, each accepted by the independent checker: exit status 0, OK and
nothing else. A verdict without a certificate (an admission rule) gives status 5, one line
on standard error and no file.

The benchmark's families are the files of families/ (written by bench/write_candidates).
CTest names the command in AMBERLODE_REPORT_BINARY. The reports run four at a time; the
checker runs in-process."""
import concurrent.futures
import contextlib
import glob
import io
import os
import subprocess
import tempfile
import unittest

from reference import ROOT, load_checker

CHECKER = load_checker()

NO_CERTIFICATE = (b"amberlode-report: no certificate: a certificate states a pass, a hole "
                  b"or an inessential class, not this verdict\n")
# The verdicts that have a certificate, as the report's first line begins.
CERTIFIED = (b"PASS: ", b"FAIL: not a covering system: ", b"FAIL: not minimal: ")


def report_binary():
    path = os.environ.get("AMBERLODE_REPORT_BINARY")
    if not path or not os.access(path, os.X_OK):
        raise AssertionError("AMBERLODE_REPORT_BINARY must name amberlode-report (CTest sets it)")
    return path


def checked(family, cert):
    """The checker's (status, stdout, stderr) on the two files."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = CHECKER.main(["amberlode-verify-certificate", family, cert])
    return status, out.getvalue(), err.getvalue()


class Families(unittest.TestCase):
    def setUp(self):
        self.report = report_binary()
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def certify(self, family, leaf):
        """Runs the report with --certificate: (family, leaf, cert path, completed run).
        The certificate needs none of the report's figures; asking for the picture's alone,
        without --svg, makes the report itself cost nothing."""
        name = os.path.basename(family)
        cert = os.path.join(self.dir.name, f"{name}.{leaf}.cert")
        done = subprocess.run([self.report, "--figures=picture", "--certificate", cert,
                               "--leaf", str(leaf), family], capture_output=True, check=False)
        return family, leaf, cert, done

    def certify_all(self, runs):
        """Checks each (family, leaf); returns how many had a certificate."""
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda r: self.certify(*r), runs))
        produced = 0
        for family, leaf, cert, done in results:
            with self.subTest(family=os.path.relpath(family, ROOT), leaf=leaf):
                if done.stdout.startswith(CERTIFIED):
                    self.assertEqual(done.stderr, b"")
                    self.assertEqual(done.returncode, 0 if done.stdout.startswith(b"PASS") else 1)
                    self.assertEqual(checked(family, cert), (0, "OK\n", ""))
                    produced += 1
                elif done.stdout == b"":
                    # Not UTF-8: the FAIL line of the command alone, as without the option.
                    self.assertEqual(done.returncode, 1)
                    self.assertTrue(done.stderr.startswith(b"FAIL: cannot read "), done.stderr)
                    self.assertFalse(os.path.exists(cert))
                else:
                    self.assertEqual((done.returncode, done.stderr), (5, NO_CERTIFICATE))
                    self.assertFalse(os.path.exists(cert))
        return produced

    def test_examples(self):
        files = sorted(glob.glob(os.path.join(ROOT, "examples", "*.txt")) +
                       glob.glob(os.path.join(ROOT, "examples", "verdicts", "*.txt")))
        produced = self.certify_all([(f, leaf) for f in files for leaf in (1, 3, 65536)])
        # The ten minimal coverings, the uncovered family and the one that is not minimal,
        # each at three leaf bounds (the rest are refused by an admission rule).
        self.assertGreaterEqual(produced, 12 * 3)

    def test_benchmark_families(self):
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "families")
        files = sorted(glob.glob(os.path.join(folder, "*.txt")))
        for name in ("worst", "late-fail", "early-fail", "big-pass", "adv-primes"):
            self.assertIn(os.path.join(folder, name + ".txt"), files)
        # Every one of them passes, has a hole or an inessential class.
        self.assertEqual(self.certify_all([(f, 65536) for f in files]), len(files))


if __name__ == "__main__":
    unittest.main()
