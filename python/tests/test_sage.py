"""SageMath's numbers where ints are taken: Integer through __index__, and Mod as its
least nonnegative representative. Skipped where sage.all does not import (Debian:
sagemath, on Debian's /usr/bin/python3)."""

import unittest

import amberlode
from support import ERDOS, U128_MAX

try:
    from sage.all import GF, Integer, Integers, Mod
except ImportError:
    Integer = None


@unittest.skipIf(Integer is None, "SageMath is not installed for this interpreter")
class Sage(unittest.TestCase):
    def test_integers(self):
        classes = [(Integer(n), Integer(a)) for n, a in ERDOS]
        self.assertEqual(amberlode.check_classes(Integer(12), classes),
                         amberlode.check_classes(12, ERDOS))
        v = amberlode.check_classes(Integer(U128_MAX), classes)
        self.assertEqual(v.cutoff, U128_MAX)
        self.assertIs(type(v.cutoff), int)
        with self.assertRaisesRegex(OverflowError, "^cutoff must be below 2\\*\\*128$"):
            amberlode.check_classes(Integer(2)**128, classes)
        with self.assertRaisesRegex(ValueError, "^cutoff must be nonnegative"):
            amberlode.check_classes(Integer(-12), classes)

    def test_mod_is_its_least_representative(self):
        for mods in ([Mod(a, n) for n, a in ERDOS],
                     [Integers(n)(a) for n, a in ERDOS],
                     [Mod(a - n, n) for n, a in ERDOS]):
            with self.subTest(mods=mods):
                self.assertTrue(amberlode.check_classes(12, [(m.modulus(), m) for m in mods]))
        big = 2**100 + 277
        self.assertEqual(amberlode.check_classes(big, [(big, Mod(-1, big))]).reason,
                         f"exact period {big} exceeds checker safety limit 100000000; "
                         "this checker rejects rather than samples")
        self.assertEqual(amberlode.check_classes(12, [(7, GF(7)(3))]).class_number, None)

    def test_report_and_batch(self):
        family = (Integer(12), [(Integer(n), Mod(a, n)) for n, a in ERDOS[:-1]])
        self.assertEqual(amberlode.report_classes(*family).first_holes, [7])
        self.assertEqual(amberlode.check_many([family], threads=Integer(2)),
                         [amberlode.check_classes(12, ERDOS[:-1])])


if __name__ == "__main__":
    unittest.main()
