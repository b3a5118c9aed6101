"""amberlode-verify-certificate --coq end to end: exact standard output, standard error
and exit status for Erdős's exported proof, and for each way a proof's file can state
something else than the candidate's verdict: a misprinted family, cutoff or period, a
proof that is not ended by Qed, text before or after the theorem, another opening."""
import contextlib
import io
import os
import tempfile
import unittest

from reference import ROOT, load_checker

CHECKER_MODULE = load_checker()
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
with open(os.path.join(FIXTURES, "erdos-12.v"), encoding="utf-8") as f:
    ERDOS_PROOF = f.read()
with open(os.path.join(ROOT, "examples", "erdos-12.txt"), encoding="utf-8") as f:
    ERDOS = f.read()


def check(family, proof, *args):
    """main() on the two texts in a scratch folder: (status, stdout, stderr)."""
    with tempfile.TemporaryDirectory() as folder:
        for name, text in (("family.txt", family), ("proof.v", proof)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(text if isinstance(text, bytes) else text.encode())
        out, err, here = io.StringIO(), io.StringIO(), os.getcwd()
        os.chdir(folder)
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = CHECKER_MODULE.main(list(args) or [
                    "amberlode-verify-certificate", "--coq", "family.txt", "proof.v"])
        finally:
            os.chdir(here)
        return status, out.getvalue(), err.getvalue()


class FamilyCheck(unittest.TestCase):
    def test_exported_proof_is_accepted(self):
        self.assertEqual(check(ERDOS, ERDOS_PROOF), (0, "OK\n", ""))
        # The family file is read as the command reads it: signs and leading zeros are fine.
        self.assertEqual(check("+12 5 2 0 3 00 4 1 6 5 12 7", ERDOS_PROOF), (0, "OK\n", ""))

    def test_each_difference_is_told(self):
        theorem = "Theorem verdict : pass 12 100000000 12 family."
        cases = [
            ("  (6, 5);", "  (6, 1);",
             "proof.v:12: class 4 of the proof's family is (6, 1), the candidate's is 6 5"),
            ("  (2, 0);", "  (2, 0); (2, 1);",
             "proof.v:8: the proof's family has 6 classes, the candidate's 5"),
            ("  (4, 1);", "  (4, 01);", "proof.v:11: class 3 of the proof's family is not a "
             "pair of numbers"),
            (theorem, theorem.replace("pass 12", "pass 13"),
             "proof.v:23: the theorem's cutoff is 13, the candidate's 12"),
            (theorem, theorem.replace("12 family", "24 family"),
             "proof.v:23: the theorem's period is 24, the candidate's 12"),
            (theorem, theorem.replace("family.", "family 5%nat."),
             "proof.v:23: the theorem's pass is not stated as an exported one"),
            (theorem, "Notation pass x y z w := True.\n" + theorem, "proof.v:23: expected the "
             "theorem"),
            ("(@eq_refl bool true).\nQed.", "(@eq_refl bool true).\nAdmitted.",
             "proof.v:27: expected Qed"),
            ("Qed.\n", "Qed.\nAxiom x : False.\n", "proof.v:28: nothing may follow the proof"),
            ("From Amberlode Require", "From Elsewhere Require",
             "proof.v:1: the file does not open as an exported proof does"),
            ("  leaf [(1, 0)];", "  leaf [(1, 0)] : node;", "proof.v:17: expected the "
             "definition of the proof nodes"),
            ("Qed.\n", "", "proof.v:27: missing Qed"),
        ]
        for old, new, message in cases:
            with self.subTest(new=new):
                self.assertIn(old, ERDOS_PROOF)
                self.assertEqual(check(ERDOS, ERDOS_PROOF.replace(old, new, 1)),
                                 (1, "", message + "\n"))

    def test_long_numbers_are_refused_without_converting_them(self):
        # A printed number of any length is compared as written and shown cut short;
        # converting it would stop at the interpreter's digit limit with a traceback.
        long = "1" + "0" * 100000
        cut = "1" + "0" * 39 + "..."
        theorem = "Theorem verdict : pass 12 100000000 12 family."
        cases = [
            ("  (12, 7)]", "  (%s, 7)]" % long,
             "proof.v:13: class 5 of the proof's family is (%s, 7), the candidate's is 12 7"
             % cut),
            ("  (12, 7)]", "  (12, %s)]" % long,
             "proof.v:13: class 5 of the proof's family is (12, %s), the candidate's is 12 7"
             % cut),
            (theorem, theorem.replace("pass 12", "pass " + long),
             "proof.v:23: the theorem's cutoff is %s, the candidate's 12" % cut),
            (theorem, theorem.replace("12 family", long + " family"),
             "proof.v:23: the theorem's period is %s, the candidate's 12" % cut),
        ]
        for old, new, message in cases:
            with self.subTest(message=message):
                self.assertEqual(check(ERDOS, ERDOS_PROOF.replace(old, new, 1)),
                                 (1, "", message + "\n"))

    def test_period_above_every_theorem_is_said_so(self):
        # Three primes above 2^64: their product is above 2^128, so no printed
        # period matches it, and the message does not write it out.
        primes, n = [], (1 << 64) + 1
        while len(primes) < 3:
            if all(n % p for p in range(3, 2000, 2)) and pow(2, n - 1, n) == 1:
                primes.append(n)
            n += 2
        family = "%d 3 %s" % (primes[-1], " ".join("%d 0" % p for p in primes))
        printed = ";\n".join("  (%d, 0)" % p for p in primes)
        proof = ERDOS_PROOF[:ERDOS_PROOF.index("Definition family")] + (
            "Definition family : list (Z * Z) := [\n%s].\n\n"
            "Theorem verdict : hole %d 100000000 5 family 1.\n" % (printed, primes[-1]))
        self.assertEqual(check(family, proof),
                         (1, "", "proof.v:13: the theorem's period is 5, the candidate's "
                          "is above 2^128 - 1\n"))

    def test_family_errors_and_calls(self):
        self.assertEqual(check("12 5 2 0 3 0 4 1 6 5 12", ERDOS_PROOF),
                         (1, "", "family.txt:1: missing residue a_5\n"))
        self.assertEqual(check(ERDOS, b"\xff"), (1, "", "proof.v:1: not valid UTF-8\n"))
        self.assertEqual(check(ERDOS, ERDOS_PROOF, "amberlode-verify-certificate", "--coq",
                               "family.txt"),
                         (2, "", "amberlode-verify-certificate: expected the two files FAMILY "
                          "and FILE.v\n" + CHECKER_MODULE.USAGE + "\n"))


if __name__ == "__main__":
    unittest.main()
