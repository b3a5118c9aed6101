"""The refutations of the exact search checked by the shipped amberlode-verify-certificate:
the search's own proofs accepted, and false or damaged ones refused with their reason."""
import os
import subprocess
import sys
import tempfile
import unittest

SEARCH = os.environ["AMBERLODE_SEARCH_BINARY"]
VERIFY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools",
                      "amberlode-verify-certificate")


def search(*args):
    p = subprocess.run([SEARCH, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


class Checked(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.path = os.path.join(self.tmp.name, "proof.txt")

    def verify(self, lines):
        with open(self.path, "w") as f:
            f.write("\n".join(lines) + "\n")
        p = subprocess.run([sys.executable, VERIFY, self.path], capture_output=True, text=True,
                           timeout=60)
        return p.returncode, p.stdout, p.stderr

    def expect_refused(self, lines, line, reason):
        self.assertEqual(self.verify(lines), (1, "", "%s:%d: %s\n" % (self.path, line, reason)))


class SearchProofs(Checked):
    def test_every_refutation_of_the_search_checks(self):
        for args in (["--divisors", "60", "--least", "3"], ["2", "3", "6"],
                     ["--divisors", "72", "--least", "3"], ["--divisors", "108", "--least", "3"],
                     ["--divisors", "240", "--least", "4"], ["--divisors", "504", "--least", "4"],
                     ["--divisors", "6720", "--least", "7"]):
            with self.subTest(args=args):
                self.assertEqual(search(*args, "--proof", self.path),
                                 (1, "no residues for these moduli cover the integers\n", ""))
                with open(self.path) as f:
                    lines = f.read().splitlines()
                self.assertEqual(self.verify(lines), (0, "OK\n", ""))


# Hand-made trees, small enough to follow. The moduli 2 3 6 never cover (2 and 3 meet):
# 2 at 0 leaves 1 3 5, which 3 and 6 reach at most one each; 3 at 0 (2 barred from 0)
# leaves 1 2 4 5, of which 2 takes two and 6 one; 6 at 0 (2 and 3 barred from 0) leaves
# 1 to 5, and the slices mod 2 (2 4 and 1 3 5) both need class 2.
TWO_THREE_SIX = ["amberlode refutation 1", "moduli 2 3 6", "branch 0 2 3 6", "bound", "bound",
                 "slices 2", "end"]


class HandMadeTrees(Checked):
    def test_sound_trees_accepted(self):
        for lines in (
            TWO_THREE_SIX,
            # 3 is a prime of the period 12 but no modulus: its slices count all the same.
            ["amberlode refutation 1", "moduli 4 6 12", "slices 3", "end"],
            # The same tree under the group of Z/6, the first class placed by translation.
            ["amberlode refutation 1", "moduli 2 3 6", "group 6", "place 2 0", "bound", "end"],
            # The maps that keep 2 at 0 and 3 at 0 have the orbits {0, 2} and {1, 3} on Z/4.
            ["amberlode refutation 1", "moduli 2 3 4", "group 12", "place 2 0", "place 3 0",
             "place 4 0 1", "bound", "bound", "end"],
        ):
            with self.subTest(lines=lines):
                self.assertEqual(self.verify(lines), (0, "OK\n", ""))

    def test_false_and_damaged_trees_refused_with_their_reason(self):
        base, more = TWO_THREE_SIX[:2], TWO_THREE_SIX[2:]
        sizes = ["amberlode refutation 1", "moduli 2 3 4 6 12", "group 12", "place 2 0",
                 "place 3 0"]
        for name, lines, line, reason in [
            ("a class dropped from a branch", base + ["branch 0 2 3", "bound", "bound", "end"], 3,
             "the classes must be those that may still take 0: 2 3 6"),
            ("a bound that does not close", base + more[:3] + ["bound", "end"], 6,
             "the unused classes can still cover what is left"),
            ("slices that do not fall short", base + ["slices 2", "end"], 3,
             "the slices modulo 2 do not fall short"),
            ("slices of no prime", base + more[:3] + ["slices 4", "end"], 6,
             "4 is not a prime of the period"),
            ("a branch on a covered residue", base + ["branch 0 2 3 6", "branch 2 3 6"] +
             more[2:], 4, "residue 2 is already covered"),
            ("a leaf dropped", TWO_THREE_SIX[:-2] + ["end"], 6,
             "a node is 'place n r ...', 'branch x n ...', 'bound' or 'slices p'"),
            ("cut short", TWO_THREE_SIX[:-2], 6, "the certificate ends before the tree's end"),
            ("a line after the end", TWO_THREE_SIX + ["bound"], 7,
             "the tree is complete here: expected 'end' as the last line"),
            ("a cover reached", ["amberlode refutation 1", "moduli 2 3 4 6 12",
                                 "branch 0 2 3 4 6 12", "branch 3 3 4 6 12", "branch 1 4 6 12",
                                 "branch 7 6 12", "branch 11 12", "bound"], 8,
             "the classes placed on the way here cover the integers"),
            # The symmetries.
            ("a group that is no divisor", base + ["group 4", "place 2 0", "bound", "end"], 3,
             "the group modulus 4 does not divide the period 6"),
            ("a place without a group", base + ["place 2 0", "bound", "end"], 3,
             "a 'place' node follows 'group' and other 'place' nodes only"),
            ("a place below a branch", base + ["group 6", "branch 0 2 3 6", "place 3 1"], 5,
             "a 'place' node follows 'group' and other 'place' nodes only"),
            ("a place outside the group", base + ["group 2", "place 3 0", "bound", "end"], 4,
             "3 is not a modulus left free that divides 2"),
            ("a class placed twice", base + ["group 6", "place 2 0", "place 2 1"], 5,
             "2 is not a modulus left free that divides 6"),
            # 2 3 4 6 12 do cover (0 1 1 1 11 and their images): with 4 kept off the orbit of
            # 0, the tree would prove a falsehood.
            ("an orbit missed", sizes + ["place 4 1", "bound", "end"], 6,
             "the residues miss an orbit of the maps that keep the classes above (mod 4)"),
            ("a residue twice", sizes + ["place 4 1 1", "bound", "bound", "end"], 6,
             "the residues miss an orbit of the maps that keep the classes above (mod 4)"),
        ]:
            with self.subTest(damage=name):
                self.expect_refused(lines, line, reason)


if __name__ == "__main__":
    unittest.main()
