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


class CandidateFiles(unittest.TestCase):
    """--from and --minimize read the classes of a candidate file; --json prints the answer."""

    def write(self, tmp, text):
        path = os.path.join(tmp, "c.txt")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_minimize_keeps_the_fewest_classes(self):
        with tempfile.TemporaryDirectory() as tmp:
            # amberlode-report's irredundant subfamily keeps six of these; the least, five.
            path = self.write(tmp, "24\n7\n2 0\n3 0\n4 1\n6 5\n8 3\n12 7\n24 15\n")
            self.assertEqual(run("--minimize", path),
                             (0, "12\n5\n2 0\n3 0\n4 1\n6 5\n12 7\n", ""))
            status, out, err = run("--json", "--minimize", path)
            self.assertEqual((status, err), (0, ""))
            self.assertRegex(out, r'^\{"status": "found", "classes": \[\["2", "0"\], \["3", "0"\], '
                                  r'\["4", "1"\], \["6", "5"\], \["12", "7"\]\], "uncovered": "0", '
                                  r'"period": "24", "seconds": [0-9]+\.[0-9]{3}, "nodes": [0-9]+, '
                                  r'"seed": "0"\}\n$')
            path = self.write(tmp, "4\n2\n4 1\n4 3\n")
            self.assertEqual(run("--minimize", path),
                             (2, "", "amberlode-search: %s: modulus 4 is given twice\n%s"
                              % (path, USAGE)))
            path = self.write(tmp, "6\n2\n2 0\n3 0\n")
            self.assertEqual(run("--minimize", path),
                             (1, "the classes of the candidate do not cover the integers\n", ""))

    def test_from_takes_the_moduli_and_a_cover_as_it_is(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = self.write(tmp, "12\n5\n2 2\n3 3\n4 5\n6 7\n12 23\n")
            self.assertEqual(run("--from", path), (0, "12\n5\n2 0\n3 0\n4 1\n6 1\n12 11\n", ""))
            path = self.write(tmp, "6\n3\n2 0\n3 0\n6 1\n")
            self.assertEqual(run("--from", path, "--method", "exact"),
                             (1, "no residues for these moduli cover the integers\n", ""))
            for text, reason in [
                ("6\n2\n2 0\n2 1\n", "modulus 2 is given twice"),
                ("6\n3\n2 0\n", "missing modulus n_2"),
                ("6\n1\n2 x\n", "residue a_1 is not a nonnegative integer"),
                ("6\n1\n2 0\n7\n", 'unexpected extra token "7"'),
            ]:
                with self.subTest(text=text):
                    path = self.write(tmp, text)
                    self.assertEqual(run("--from", path),
                                     (2, "", "amberlode-search: %s: %s\n%s" % (path, reason, USAGE)))

    def test_json_of_each_outcome(self):
        status, out, err = run("--json", "--method", "exact", "--divisors", "60", "--least", "3")
        self.assertEqual((status, err), (1, ""))
        self.assertRegex(out, r'^\{"status": "none", "classes": \[\], "uncovered": "0", '
                              r'"period": "60", "seconds": [0-9.]+, "nodes": [1-9][0-9]*, '
                              r'"seed": "0"\}\n$')
        status, out, err = run("--json", "--method", "local", "--jobs", "1", "--divisors",
                               "720720", "--least", "8", "--time-limit", "0.2")
        self.assertEqual((status, err), (4, ""))
        self.assertRegex(out, r'^\{"status": "stopped", "classes": \[.+\], "uncovered": "[1-9][0-9]*", '
                              r'"period": "720720", ')


USAGE = ("usage: amberlode-search [options] N1 N2 ...\n"
         "       amberlode-search [options] --divisors L [--least M]\n"
         "       amberlode-search [options] --from FILE | --minimize FILE\n"
         "Try 'amberlode-search --help' for more information.\n")


class WrongCommandLines(unittest.TestCase):
    def test_usage_errors(self):
        top = "18446744073709551615"
        for args, reason in [
            ((), "no moduli given"),
            (("--seed", "3"), "no moduli given"),
            (("2", "3", "3"), "modulus 3 is given twice"),
            (("0", "2"), "a modulus must be at least 2, not 0"),
            (("1", "2"), "a modulus must be at least 2, not 1"),
            (("2", "x"), "modulus 'x' is not a number"),
            (("2", "-3"), "unknown option '-3'"),
            (("2", "1e3"), "modulus '1e3' is not a number"),
            (("2", "340282366920938463463374607431768211456"),
             "modulus '340282366920938463463374607431768211456' is not a number"),
            (("--divisors", "0"), "option --divisors needs an integer from 1 to %s, not '0'" % top),
            (("--divisors", "1"), "no divisor of the period is at least --least"),
            (("--divisors", "12", "5"),
             "give the moduli, --divisors, --from or --minimize, only one of them"),
            (("--from", "a.txt", "--minimize", "b.txt"),
             "give the moduli, --divisors, --from or --minimize, only one of them"),
            (("--divisors", "12", "--least", "1"),
             "option --least needs an integer from 2 to %s, not '1'" % top),
            (("--bogus",), "unknown option '--bogus'"),
            (("--seed",), "option --seed needs a number"),
            (("--quiet=1", "2"), "option --quiet takes no value"),
            (("--method", "magic", "2"),
             "option --method needs auto, greedy, local or exact, not 'magic'"),
            (("--split", "0/2", "2"),
             "option --split needs I/N with 1 <= I <= N <= 1000000, not '0/2'"),
            (("--split", "3/2", "2"),
             "option --split needs I/N with 1 <= I <= N <= 1000000, not '3/2'"),
            (("--time-limit", "-1", "2"),
             "option --time-limit needs a number of seconds above 0, not '-1'"),
            (("--time-limit", "nan", "2"),
             "option --time-limit needs a number of seconds above 0, not 'nan'"),
            (("--jobs", "0", "2"), "option --jobs needs an integer from 1 to 1024, not '0'"),
            (("--divisors", "200000000"),
             "the period 200000000 is above the period limit 100000000"),
            (("99999989", "99999971"),
             "the period of the moduli is above the period limit 100000000"),
            (("--period-limit", "0", "2"),
             "option --period-limit needs an integer from 1 to %s, not '0'" % top),
            (("--period-limit", "18446744073709551616", "2"),
             "option --period-limit needs an integer from 1 to %s, not '18446744073709551616'"
             % top),
            (("--from", "/nonexistent/c.txt"),
             "cannot read /nonexistent/c.txt: No such file or directory (os error 2)"),
        ]:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", "amberlode-search: " + reason + "\n" + USAGE))

    def test_help(self):
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("usage: amberlode-search [options] N1 N2 ...\n"))
        for option in ("--divisors N", "--proof FILE", "--split I/N", "--time-limit S",
                       "--from FILE", "--minimize FILE", "--json", "--progress", "--quiet"):
            self.assertIn("  " + option + " ", out)


if __name__ == "__main__":
    unittest.main()
