"""Integers through __index__: every integer type works, the whole 128-bit range
round-trips, and anything else is refused with TypeError or ValueError."""

import fractions
import decimal
import unittest

import amberlode
from support import ERDOS, U128_MAX

try:
    import numpy
except ImportError:
    numpy = None

try:
    import gmpy2
except ImportError:
    gmpy2 = None


class Index:
    """An integer type of its own, as SageMath's Integer is to Python."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def cutoff_of(x):
    """The cutoff of Erdős's covering checked with cutoff x, read back from the verdict."""
    verdict = amberlode.check_classes(x, ERDOS)
    assert verdict, verdict
    return verdict.cutoff


class RoundTrip(unittest.TestCase):
    def test_the_edges_of_every_width(self):
        for x in (12, 2**31 - 1, 2**32, 2**63 - 1, 2**63, 2**64 - 1, 2**64, 2**64 + 1,
                  2**127, U128_MAX - 1, U128_MAX):
            with self.subTest(x=x):
                self.assertEqual(cutoff_of(x), x)
                self.assertIs(type(cutoff_of(x)), int)

    def test_big_numbers_in_reasons_and_fields(self):
        verdict = amberlode.check_classes(U128_MAX, [(U128_MAX, U128_MAX - 1)])
        self.assertIn(f"exact period {U128_MAX} exceeds", verdict.reason)
        verdict = amberlode.check_classes(U128_MAX, [(2**64 + 1, 2**64 + 1)])
        self.assertEqual(verdict.reason, f"class 1 is not canonical: residue {2**64 + 1} is not "
                                         f"below modulus {2**64 + 1}")


class Types(unittest.TestCase):
    def test_index_types(self):
        for value in (Index(12), Index(U128_MAX)):
            with self.subTest(value=value):
                self.assertEqual(cutoff_of(max(12, int(value.__index__()))),
                                 max(12, value.__index__()))
        classes = [(Index(n), Index(a)) for n, a in ERDOS]
        self.assertTrue(amberlode.check_classes(Index(12), classes))

    def test_int_subclass(self):
        class Big(int):
            pass

        self.assertEqual(cutoff_of(Big(2**100)), 2**100)

    def test_refused_types(self):
        # bool is an int to Python, but a True cutoff, modulus or residue is a slip.
        for value in (12.0, float("nan"), fractions.Fraction(12), decimal.Decimal(12), "12",
                      b"12", None, complex(12), [12], True, False):
            with self.subTest(value=value):
                with self.assertRaisesRegex(TypeError, "^cutoff must be an integer, not "):
                    amberlode.check_classes(value, ERDOS)

    def test_refused_values(self):
        # Negative numbers are a ValueError; 2^128 and above overflow the width, as Python's
        # own conversions to a fixed width say.
        for value, error, message in (
                (-1, ValueError, "nonnegative"), (-(2**64), ValueError, "nonnegative"),
                (-(2**200), ValueError, "nonnegative"), (Index(-5), ValueError, "nonnegative"),
                (2**128, OverflowError, "below 2\\*\\*128"),
                (2**1000, OverflowError, "below 2\\*\\*128"),
                (Index(2**128), OverflowError, "below 2\\*\\*128")):
            with self.subTest(value=value):
                with self.assertRaisesRegex(error, "^cutoff must be " + message):
                    amberlode.check_classes(value, ERDOS)
                with self.assertRaisesRegex(error, "^residue of class 1 must be " + message):
                    amberlode.check_classes(12, [(2, value)])

    def test_failing_index_propagates(self):
        class Broken:
            def __index__(self):
                raise ZeroDivisionError("no")

        with self.assertRaises(ZeroDivisionError):
            amberlode.check_classes(Broken(), ERDOS)

        class NotAnInt:
            def __index__(self):
                return 1.5

        with self.assertRaises(TypeError):
            amberlode.check_classes(NotAnInt(), ERDOS)


@unittest.skipIf(numpy is None, "numpy is not installed")
class Numpy(unittest.TestCase):
    def test_integer_scalars(self):
        for kind in (numpy.int8, numpy.uint8, numpy.int32, numpy.int64, numpy.uint64):
            with self.subTest(kind=kind):
                self.assertEqual(cutoff_of(kind(12)), 12)
        self.assertEqual(cutoff_of(numpy.uint64(2**64 - 1)), 2**64 - 1)
        with self.assertRaises(ValueError):
            amberlode.check_classes(numpy.int64(-1), ERDOS)

    def test_float_scalars_are_refused(self):
        for kind in (numpy.float32, numpy.float64):
            with self.subTest(kind=kind):
                with self.assertRaises(TypeError):
                    amberlode.check_classes(kind(12), ERDOS)

    def test_arrays_of_pairs(self):
        array = numpy.array(ERDOS, dtype=numpy.uint64)
        self.assertTrue(amberlode.check_classes(12, array))
        self.assertEqual(amberlode.check_classes(12, array[:-1]),
                         amberlode.check_classes(12, ERDOS[:-1]))
        with self.assertRaises(TypeError):
            amberlode.check_classes(12, array.astype(numpy.float64))


@unittest.skipIf(gmpy2 is None, "gmpy2 is not installed")
class Gmpy2(unittest.TestCase):
    def test_mpz(self):
        self.assertEqual(cutoff_of(gmpy2.mpz(U128_MAX)), U128_MAX)
        self.assertTrue(amberlode.check_classes(12, [(gmpy2.mpz(n), gmpy2.mpz(a)) for n, a in ERDOS]))
        with self.assertRaises(TypeError):
            amberlode.check_classes(gmpy2.mpq(12), ERDOS)


if __name__ == "__main__":
    unittest.main()
