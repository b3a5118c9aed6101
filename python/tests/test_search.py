"""amberlode.search: covers the checker passes, refutations the shipped checker accepts,
the best family when stopped by the time limit or by Ctrl-C (a KeyboardInterrupt carrying
the stopped result), and clear errors for bad arguments."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

import amberlode
from support import ROOT

VERIFY = ROOT / "tools" / "amberlode-verify-certificate"


def divisors(period, least):
    return [d for d in range(least, period + 1) if period % d == 0]


def checker(*texts):
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for i, text in enumerate(texts):
            paths.append(os.path.join(tmp, "%d.txt" % i))
            with open(paths[-1], "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, str(VERIFY), *paths], capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout


class Search(unittest.TestCase):
    def test_found_covers_and_has_a_certificate(self):
        for moduli, method in [([2, 3, 4, 6, 12], "exact"), (divisors(120, 3), "auto"),
                               (divisors(360, 4), "local"), (divisors(2520, 4), "greedy")]:
            with self.subTest(moduli=moduli[:3], method=method):
                r = amberlode.search(moduli, method=method, seed=1, threads=1)
                self.assertEqual((r.status, r.uncovered), ("found", 0))
                self.assertEqual(r.best, r.classes)
                self.assertTrue(amberlode.check_classes(max(moduli), r.classes))
                self.assertEqual(amberlode.check_text(r.candidate_text()).kind,
                                 amberlode.Kind.PASS)
                self.assertEqual(checker(r.candidate_text(), r.certificate_text()),
                                 (0, "OK\n"))
                with self.assertRaises(ValueError):
                    r.proof_text()

    def test_none_with_a_proof_the_checker_accepts(self):
        for method in ("exact", "auto"):
            with self.subTest(method=method):
                r = amberlode.search(divisors(72, 3), method=method, threads=2)
                self.assertEqual((r.status, r.classes), ("none", []))
                self.assertGreater(r.nodes, 0)
                self.assertEqual(checker(r.proof_text()), (0, "OK\n"))
                with self.assertRaises(ValueError):
                    r.certificate_text()

    def test_a_start_that_covers_is_the_answer(self):
        r = amberlode.search([12, 2, 6, 3, 4], start=[23, 4, 7, 3, 5], method="exact")
        self.assertEqual((r.status, r.classes),
                         ("found", [(2, 0), (3, 0), (4, 1), (6, 1), (12, 11)]))
        self.assertEqual(r.nodes, 0)

    def test_the_same_seed_on_one_thread_gives_the_same_answer(self):
        runs = [amberlode.search(divisors(5040, 5), method="local", seed=7, threads=1)
                for _ in range(2)]
        self.assertEqual(runs[0].classes, runs[1].classes)

    def test_stopped_by_the_time_limit(self):
        r = amberlode.search(divisors(720720, 8), method="local", threads=1, time_limit=0.2)
        self.assertEqual(r.status, "stopped")
        self.assertGreater(r.uncovered, 0)
        self.assertEqual(r.classes, [])
        self.assertTrue(r.best)
        self.assertLess(r.seconds, 5)

    def test_ctrl_c_raises_with_the_stopped_result(self):
        previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        try:
            with self.assertRaises(KeyboardInterrupt) as caught:
                amberlode.search(divisors(720720, 8), method="local", threads=1)
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, previous)
        result = caught.exception.result
        self.assertEqual(result.status, "stopped")
        self.assertGreater(result.uncovered, 0)
        self.assertTrue(result.best)

    def test_bad_arguments(self):
        for args, kwargs, error in [
            (([],), {}, ValueError), (([2, 3, 3],), {}, ValueError), (([1, 2],), {}, ValueError),
            (([2, -3],), {}, ValueError), (([2, 2.5],), {}, TypeError),
            (([99999989, 99999971],), {}, ValueError),
            (([2, 3],), {"method": "magic"}, ValueError),
            (([2, 3],), {"start": [0]}, ValueError),
            (([2, 3],), {"threads": 0}, ValueError),
            (([2, 3],), {"seed": -1}, ValueError),
            (([2, 3],), {"time_limit": 0}, ValueError),
        ]:
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(error):
                amberlode.search(*args, **kwargs)


if __name__ == "__main__":
    unittest.main()
