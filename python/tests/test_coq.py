"""Coq proofs from Python: the theorem states the caller's limits, the family check of
tools/amberlode-verify-certificate accepts every example's proof, ValueError names the
verdict where there is none, and amberlode-report --coq writes the same bytes when the
command is given."""

import contextlib
import io
import os
import tempfile
import unittest

import amberlode
from support import ERDOS
from test_certificate import CHECKER, check_report_writes, example_files, has_certificate


def theorem(text):
    """The statement line of the proof."""
    return next(line for line in text.splitlines() if line.startswith("Theorem"))


def family_check(family, proof):
    """The checker's (status, stdout, stderr) with --coq on the family file and the proof."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "proof.v")
        with open(path, "w", encoding="utf-8") as f:
            f.write(proof)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = CHECKER.main(["amberlode-verify-certificate", "--coq", str(family), path])
    return status, out.getvalue(), err.getvalue()


class Statement(unittest.TestCase):
    def test_the_limits_are_the_callers(self):
        # A small family is not first tried under a lowered limit: the theorem would name it.
        cases = [
            ({}, "Theorem verdict : pass 12 100000000 12 family."),
            ({"period_limit": 12}, "Theorem verdict : pass 12 12 12 family."),
            ({"period_limit": 2**64 - 1},
             "Theorem verdict : pass 12 18446744073709551615 12 family."),
        ]
        for keywords, want in cases:
            with self.subTest(**keywords):
                self.assertEqual(theorem(amberlode.coq_text("12 5 2 0 3 0 4 1 6 5 12 7",
                                                            **keywords)), want)
                self.assertEqual(theorem(amberlode.certificate_coq(12, ERDOS, **keywords)), want)

    def test_no_proof(self):
        cases = [
            (lambda: amberlode.coq_text("12 2 2 0 2 1"),
             "no proof: a proof states a pass, a hole or an inessential class, not this verdict "
             "(FAIL: moduli are not strictly increasing at class 2: 2 <= 2)"),
            (lambda: amberlode.certificate_coq(12, ERDOS, work_budget=0),
             "no proof: finding the witnesses would cost more than the work budget"),
        ]
        for call, message in cases:
            with self.assertRaises(ValueError) as caught:
                call()
            self.assertEqual(str(caught.exception), message)


class Examples(unittest.TestCase):
    def test_every_example_passes_the_family_check(self):
        for path in example_files():
            text = path.read_bytes()
            if not has_certificate(amberlode.check_text(text)):
                continue
            with self.subTest(example=path.name):
                self.assertEqual(family_check(path, amberlode.coq_text(text)), (0, "OK\n", ""))


class SameAsTheCommand(unittest.TestCase):
    def test_examples(self):
        check_report_writes(self, "--coq", amberlode.coq_text)


if __name__ == "__main__":
    unittest.main()
