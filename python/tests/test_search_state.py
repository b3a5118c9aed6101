"""SearchState from Python: its values against the report of the same residues through
random moves and activations, the errors of its slips (the state unchanged), copies, the
type of gains, uncovered_count, and the local search of examples/search."""

import copy
import random
import subprocess
import sys
import tempfile
import unittest

import amberlode
from support import ERDOS, EXAMPLES, command

try:
    import numpy
except ImportError:  # the package works without it; gains is then a list
    numpy = None


def report_values(state, cutoff):
    """(uncovered, private counts, first holes) of the active classes by the report, scaled
    to the state's period."""
    classes = state.classes()
    report = amberlode.report_classes(cutoff, classes, holes=state.period)
    scale = state.period // report.period
    holes = sorted(h + m * report.period for m in range(scale) for h in report.first_holes)
    own = iter(c.private_count * scale for c in report.classes)
    private = [next(own) if state.active(i) else 0 for i in range(len(state))]
    return report.uncovered_count * scale, private, holes[:5]


class AgainstTheReport(unittest.TestCase):
    def test_random_moves_and_activations(self):
        rng = random.Random(25)
        for _ in range(30):
            period = rng.choice([12, 24, 36, 60, 72, 120])
            divisors = [d for d in range(2, period + 1) if period % d == 0]
            classes = [(n, rng.randrange(2 * n)) for n in rng.choices(divisors, k=rng.randrange(2, 9))]
            cutoff = max(n for n, _ in classes)
            state = amberlode.SearchState(classes)
            self.assertEqual([state.residue(i) for i in range(len(state))],
                             [a % n for n, a in classes])
            for _ in range(8):
                i = rng.randrange(len(state))
                if rng.randrange(4) == 0:
                    state.set_active(i, not state.active(i))
                else:
                    a = rng.randrange(state.modulus(i))
                    before = state.uncovered()
                    change = state.delta(i, a)
                    state.move(i, a)
                    self.assertEqual(state.uncovered(), before + change)
                if not state.classes():
                    self.assertEqual(state.uncovered(), state.period)
                    continue
                uncovered, private, holes = report_values(state, cutoff)
                self.assertEqual(state.uncovered(), uncovered)
                self.assertEqual([state.private_count(i) for i in range(len(state))], private)
                self.assertEqual(state.first_holes(5), holes)
                self.assertEqual(state.verdict(),
                                 amberlode.check_classes(cutoff, state.classes()))
                gains = list(state.gains(i))
                self.assertEqual(state.best_residue(i), gains.index(min(gains)))


class Slips(unittest.TestCase):
    def test_errors_leave_the_state_alone(self):
        state = amberlode.SearchState(ERDOS)
        state.move(4, 11)
        cases = [
            (lambda: state.move(5, 0), IndexError, "class index 5 is outside 0..4"),
            (lambda: state.delta(-1, 0), IndexError, "class index -1 is outside 0..4"),
            (lambda: state.gains(2**70), IndexError,
             "class index 1180591620717411303424 is outside 0..4"),
            (lambda: state.set_active(9, True), IndexError, "class index 9 is outside 0..4"),
            (lambda: state.move(4, 12), ValueError,
             "residue 12 is outside 0..11 for class index 4"),
            (lambda: state.delta(0, 2**128), OverflowError, None),
            (lambda: state.move(0, -1), ValueError, "residue must be nonnegative, not -1"),
            (lambda: state.move(0, 1.0), TypeError, "residue must be an integer, not float"),
            (lambda: state.move("0", 1), TypeError, None),
            (lambda: state.first_holes(-1), ValueError, "count must be between 0 and 2**64 - 1"),
            (lambda: state.first_holes(2**64), ValueError,
             "count must be between 0 and 2**64 - 1"),
            (lambda: state.first_holes(1.0), TypeError, "count must be an integer, not float"),
        ]
        for call, error, message in cases:
            with self.subTest(message=message, error=error):
                with self.assertRaises(error) as caught:
                    call()
                if message is not None:
                    self.assertEqual(str(caught.exception), message)
                self.assertEqual(state.uncovered(), 1)
                self.assertEqual(state.classes(), ERDOS[:4] + [(12, 11)])

    def test_refusals(self):
        cases = [
            ([], {}, "an empty family has no class to move"),
            ([(2, 0), (0, 0)], {}, "class index 1 has modulus 0"),
            # Classes are named by the index the state's calls take, from 0.
            ([(2, 0), (-3, 0)], {}, "modulus of class index 1 must be nonnegative, not -3"),
            ([(10007, 0), (10009, 0), (10037, 0)], {},
             "exact period 100160063 exceeds the period limit 100000000"),
            ([(p, 0) for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29)],
             {"period_limit": 2**64 - 1, "work_budget": 0},
             "the count through the prime split would spend more than the work budget"),
        ]
        for classes, options, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(ValueError) as caught:
                    amberlode.SearchState(classes, **options)
                self.assertEqual(str(caught.exception), message)


class Values(unittest.TestCase):
    def test_copy_is_independent(self):
        state = amberlode.SearchState(ERDOS)
        for other in (state.copy(), copy.copy(state), copy.deepcopy(state)):
            other.move(4, 11)
            self.assertEqual((state.uncovered(), other.uncovered()), (0, 1))
        self.assertEqual(other.first_holes(3), [7])
        self.assertTrue(state.verdict())
        self.assertFalse(other.verdict())

    def test_gains(self):
        state = amberlode.SearchState(ERDOS[:4])
        gains = state.gains(3)
        if numpy is not None:
            self.assertIsInstance(gains, numpy.ndarray)
            self.assertEqual(gains.dtype, numpy.uint64)
        else:
            self.assertIsInstance(gains, list)
        # Without the class of 12, 7 and 11 (mod 12) are holes: 6 on 1 or on 5 fills one.
        self.assertEqual([int(g) for g in gains], [2, 1, 2, 2, 2, 1])
        self.assertEqual([int(g) for g in amberlode.SearchState(ERDOS).gains(4)],
                         [1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1])
        self.assertEqual(amberlode.SearchState(ERDOS).best_residue(4), 7)

    def test_beyond_the_per_residue_counts(self):
        p, q = 10007, 10009
        classes = ERDOS[:4] + [(12, 11), (p, 3), (q, 5)]
        state = amberlode.SearchState(classes, period_limit=2**64 - 1)
        self.assertFalse(state.per_residue)
        self.assertEqual(state.count_bytes, 0)
        self.assertEqual(state.uncovered(), (p - 1) * (q - 1))
        self.assertEqual(amberlode.uncovered_count(classes, period_limit=2**64 - 1),
                         (p - 1) * (q - 1))
        self.assertEqual(state.delta(4, 7), -(p - 1) * (q - 1))

    def test_uncovered_count(self):
        self.assertEqual(amberlode.uncovered_count(ERDOS), 0)
        self.assertEqual(amberlode.uncovered_count([(2, 0), (3, 0)]), 2)
        with self.assertRaises(ValueError):
            amberlode.uncovered_count([(2**100, 0)])
        cases = [
            ([], "an empty family has no period to count residues modulo"),
            ([(2, 0), (0, 0)], "class index 1 has modulus 0"),
            ([(2, 0), (3, -1)], "residue of class index 1 must be nonnegative, not -1"),
        ]
        for classes, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(ValueError) as caught:
                    amberlode.uncovered_count(classes)
                self.assertEqual(str(caught.exception), message)


class Example(unittest.TestCase):
    def test_local_search_prints_a_cover_the_command_passes(self):
        found = subprocess.run([sys.executable, str(EXAMPLES / "search" / "local_search.py")],
                               capture_output=True, text=True, check=True, timeout=120)
        verdict = amberlode.check_text(found.stdout)
        self.assertTrue(verdict, verdict)
        self.assertEqual(verdict.period, 120)
        if command() is not None:
            with tempfile.NamedTemporaryFile("w", suffix=".txt") as cover:
                cover.write(found.stdout)
                cover.flush()
                checked = subprocess.run([command(), cover.name], capture_output=True, text=True)
            self.assertEqual((checked.returncode, checked.stdout), (0, verdict.line + "\n"))


if __name__ == "__main__":
    unittest.main()
