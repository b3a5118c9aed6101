"""amberlode-search's finding methods end to end (exact stdout, stderr and status): greedy,
local search and the portfolio of --jobs, the minimal family the checker passes, the same
answer for the same seed on one thread, and the best family written on a time limit or on
Ctrl-C."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SEARCH = os.environ["AMBERLODE_SEARCH_BINARY"]
CHECK = os.environ["AMBERLODE_BINARY"]
VERIFY = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools",
                      "amberlode-verify-certificate")
STOPPED = r"^stopped: the best family found leaves [1-9][0-9]* of %d residues uncovered\n$"


def run(*args):
    p = subprocess.run([SEARCH, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def check(text):
    """The checker's status and line on a candidate text."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "c.txt")
        with open(path, "w") as f:
            f.write(text)
        p = subprocess.run([CHECK, path], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


def uncovered(text, period):
    """The residues modulo period in no class of a candidate text (a literal count)."""
    fields = [int(t) for t in text.split()]
    classes = list(zip(fields[2::2], fields[3::2]))
    assert fields[1] == len(classes)
    return sum(1 for x in range(period) if not any(x % n == a for n, a in classes))


class Methods(unittest.TestCase):
    def test_greedy_answers_or_stops_with_its_holes(self):
        self.assertEqual(run("--method", "greedy", "--divisors", "12"),
                         (0, "12\n5\n2 0\n3 0\n4 1\n6 1\n12 11\n", ""))
        with tempfile.TemporaryDirectory() as tmp:
            best = os.path.join(tmp, "best.txt")
            self.assertEqual(
                run("--method", "greedy", "--divisors", "360", "--least", "4", "--best", best),
                (4, "", "stopped: the best family found leaves 10 of 360 residues uncovered\n"))
            with open(best) as f:
                text = f.read()
            self.assertEqual(uncovered(text, 360), 10)
            self.assertEqual(text.split()[:2], ["360", "21"])

    def test_found_families_are_minimal_and_pass(self):
        # Greedy alone covers the divisors >= 5 of 720720 with 90 classes, most of them
        # without a residue of their own: what is printed keeps only the essential ones.
        for args in (["--divisors", "720720", "--least", "5"],
                     ["--method", "local", "--divisors", "360", "--least", "4"],
                     ["--method", "local", "--jobs", "3", "--divisors", "360", "--least", "4"],
                     ["--jobs", "4", "--divisors", "2520", "--least", "4"],
                     ["--jobs", "1", "--divisors", "5040", "--least", "5"]):
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((status, err), (0, ""))
                passed, line = check(out)
                self.assertEqual(passed, 0, line)
                self.assertIn("every class is essential", line)
        status, out, _ = run("--divisors", "720720", "--least", "5")
        self.assertLess(int(out.split()[1]), 90)

    def test_none_from_the_portfolio(self):
        for jobs in ("1", "2", "4"):
            with self.subTest(jobs=jobs), tempfile.TemporaryDirectory() as tmp:
                proof = os.path.join(tmp, "proof.txt")
                self.assertEqual(run("--jobs", jobs, "--divisors", "60", "--least", "3",
                                     "--proof", proof),
                                 (1, "no residues for these moduli cover the integers\n", ""))
                p = subprocess.run([sys.executable, VERIFY, proof], capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual((p.returncode, p.stdout), (0, "OK\n"))

    def test_local_search_never_refutes(self):
        status, out, err = run("--method", "local", "--jobs", "2", "--divisors", "60",
                               "--least", "3", "--time-limit", "0.3")
        self.assertEqual((status, out), (4, ""))
        self.assertRegex(err, STOPPED % 60)


class Determinism(unittest.TestCase):
    def test_one_job_and_a_seed_give_the_same_answer_and_statistics(self):
        # The statistics line ends with the time, which alone may differ.
        def answer(seed):
            status, out, err = run("--method", "local", "--jobs", "1", "--seed", seed,
                                   "--progress", "--divisors", "360", "--least", "4")
            self.assertEqual(status, 0)
            head, _, stats = err.rpartition("\n")[0].partition(" after ")
            return out, head, re.sub(r"^[0-9.]+ s: ", "", stats)

        first = answer("3")
        self.assertEqual(first[1], "answer of worker 0 (local, seed 3)")
        self.assertRegex(first[2], r"^[1-9][0-9]* steps, ")
        self.assertEqual(answer("3"), first)
        self.assertNotEqual(answer("4")[0], first[0])


class Stopping(unittest.TestCase):
    def test_ctrl_c_writes_the_best_family(self):
        # No residues cover the divisors >= 4 of 504, so the local search runs on until
        # interrupted.
        with tempfile.TemporaryDirectory() as tmp:
            best = os.path.join(tmp, "best.txt")
            p = subprocess.Popen([SEARCH, "--method", "local", "--jobs", "2", "--best", best,
                                  "--divisors", "504", "--least", "4"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            time.sleep(0.5)
            p.send_signal(signal.SIGINT)
            out, err = p.communicate(timeout=10)
            self.assertEqual((p.returncode, out), (4, ""))
            self.assertRegex(err, STOPPED % 504)
            with open(best) as f:
                text = f.read()
            self.assertEqual(str(uncovered(text, 504)), re.search(r"leaves (\d+)", err)[1])


if __name__ == "__main__":
    unittest.main()
