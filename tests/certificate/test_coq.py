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
