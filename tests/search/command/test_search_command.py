"""amberlode-search end to end (exact stdout, stderr and status), and its refutations
checked by amberlode-verify-certificate (damaged ones: tests/search/exact)."""
import os
import subprocess
import sys
import tempfile
import unittest

SEARCH = os.environ["AMBERLODE_SEARCH_BINARY"]
CHECK = os.environ["AMBERLODE_BINARY"]
VERIFY = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools",
                      "amberlode-verify-certificate")


def run(*args, stdin=None):
    p = subprocess.run([SEARCH, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def verify(path):
    p = subprocess.run([sys.executable, VERIFY, path], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


class Answers(unittest.TestCase):
    def test_found_is_a_candidate_the_checker_passes(self):
        # One thread: the same answer every time (more race to answer first).
        self.assertEqual(run("--jobs", "1", "2", "3", "4", "6", "12"),
                         (0, "12\n5\n2 0\n3 0\n4 1\n6 1\n12 11\n", ""))
        for args in (["--divisors", "120", "--least", "3"], ["--divisors", "12"],
                     ["--divisors", "36", "--seed", "5"]):
            with self.subTest(args=args), tempfile.TemporaryDirectory() as tmp:
                status, out, err = run(*args)
                self.assertEqual((status, err), (0, ""))
                path = os.path.join(tmp, "found.txt")
                with open(path, "w") as f:
                    f.write(out)
                checked = subprocess.run([CHECK, path], capture_output=True, text=True)
                self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_none_with_a_proof_that_checks(self):
        for args in (["--divisors", "60", "--least", "3"], ["2", "3", "6"],
                     ["--divisors", "72", "--least", "3"], ["--divisors", "84", "--least", "3"]):
            with self.subTest(args=args), tempfile.TemporaryDirectory() as tmp:
                proof = os.path.join(tmp, "proof.txt")
                self.assertEqual(run(*args, "--proof", proof),
                                 (1, "no residues for these moduli cover the integers\n", ""))
                self.assertEqual(verify(proof), (0, "OK\n", ""))

    def test_stopped_writes_the_best_family(self):
        with tempfile.TemporaryDirectory() as tmp:
            best = os.path.join(tmp, "best.txt")
            status, out, err = run("--divisors", "5040", "--least", "7", "--time-limit", "0.2",
                                   "--best", best)
            self.assertEqual((status, out), (4, ""))
            self.assertRegex(err, r"^stopped: the best family found leaves [1-9][0-9]* of 5040 "
                                  r"residues uncovered\n$")
            with open(best) as f:
                fields = f.read().split()
            self.assertEqual(int(fields[1]) * 2, len(fields) - 2)

    def test_the_parts_of_a_split_together_refute(self):
        for i in range(1, 4):
            self.assertEqual(run("--divisors", "60", "--least", "3", "--split", "%d/3" % i),
                             (1, "no residues in this part of the search cover the integers\n",
                              ""))


class WrongCommandLines(unittest.TestCase):
    def test_usage_errors(self):
        tail = "\nTry 'amberlode-search --help'.\n"
        for args, reason in [
            ((), "no moduli given"),
            (("2", "3", "3"), "modulus 3 is given twice"),
            (("0", "2"), "a modulus must be at least 2, not 0"),
            (("1", "2"), "a modulus must be at least 2, not 1"),
            (("2", "x"), "modulus 'x' is not a number"),
            (("--divisors", "0"), "--divisors needs a number from 1, not '0'"),
            (("--divisors", "1"), "no divisor of the period is at least --least"),
            (("--divisors", "12", "5"), "give the moduli or --divisors, not both"),
            (("--divisors", "12", "--least", "1"), "--least needs a number from 2"),
            (("--bogus",), "unknown option --bogus"),
            (("--seed",), "--seed needs a value"),
            (("--quiet=1", "2"), "--quiet takes no value"),
            (("--method", "magic", "2"), "--method needs auto, greedy, local or exact, not 'magic'"),
            (("--split", "0/2", "2"), "--split needs I/N with 1 <= I <= N <= 1000000, not '0/2'"),
            (("--split", "3/2", "2"), "--split needs I/N with 1 <= I <= N <= 1000000, not '3/2'"),
            (("--time-limit", "-1", "2"), "--time-limit needs a number of seconds above 0, "
                                          "not '-1'"),
            (("--divisors", "200000000"),
             "the period 200000000 is above the period limit 100000000"),
            (("99999989", "99999971"),
             "the period of the moduli is above the period limit 100000000"),
            (("--period-limit", "0", "2"), "--period-limit needs a number from 1 to 2^64 - 1, "
                                           "not '0'"),
        ]:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", "amberlode-search: " + reason + tail))

    def test_help(self):
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("usage: amberlode-search [options] N1 N2 ...\n"))
        for option in ("--divisors", "--proof", "--split", "--time-limit"):
            self.assertIn("  " + option, out)


if __name__ == "__main__":
    unittest.main()
