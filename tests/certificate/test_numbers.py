"""The checker's long numbers against Python's own conversions: the value of a canonical
number converted by halves, the count of digits of an integer and its first 40 digits,
each at the lengths where the checker changes method and far beyond them."""
import random
import sys
import unittest

from reference import load_checker

checker = load_checker()
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)  # the plain conversions, for reference


class LongNumbers(unittest.TestCase):
    LENGTHS = [1, 2, 39, 40, 41, 999, 1000, 1001, 1999, 2000, 2001, 4097, 30001]

    def test_decimal(self):
        rng = random.Random(5)
        for n in self.LENGTHS:
            for digits in ["9" * n, "1" + "0" * (n - 1),
                           str(rng.randint(1, 9)) + "".join(rng.choice("0123456789")
                                                            for _ in range(n - 1))]:
                with self.subTest(n=n, start=digits[:5]):
                    self.assertEqual(checker.decimal(digits.encode()), int(digits))

    def test_digit_count_and_excerpt(self):
        rng = random.Random(6)
        for n in self.LENGTHS:
            for value in [10**n - 1, 10**(n - 1), rng.randrange(10**(n - 1), 10**n)]:
                with self.subTest(n=n):
                    self.assertEqual(checker.digit_count(value), n)
                    text = str(value)
                    self.assertEqual(checker.excerpt(value),
                                     text if n <= 40 else text[:40] + "...")
        self.assertEqual(checker.digit_count(0), 1)
        self.assertEqual(checker.digit_count(2**128 - 1), 39)


if __name__ == "__main__":
    unittest.main()
