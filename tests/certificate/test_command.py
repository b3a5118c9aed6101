"""amberlode-verify-certificate end to end: exact standard output, standard error and exit
status for accepted certificates, damaged ones, families the command would refuse, and
wrong calls. The tables call the script's main() in-process (a Python start costs a tenth
of a second here); the rest run it as a program."""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

from reference import CHECKER, ROOT, load_checker

CHECKER_MODULE = load_checker()

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
ERDOS = "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n"
NOT_MINIMAL = "12 6\n2 0\n3 0\n4 1\n6 5\n8 1\n12 7\n"  # 1 (mod 8) is inessential
LEAF3 = "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 1 0\nD 3 0 3 1 3 2\nS 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7\n"
DIRECT = "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 2 0 3 0 4 1 6 5 12 7\n"
M128 = (1 << 128) - 1
LONG = "1" * 50  # a number longer than any field of the certificates below may be
LONG_SHOWN = "1" * 40 + "..."
# Two coprime moduli whose period has 77 digits: a message shows its first 40.
WIDE = "%d 2 %d 0 %d 0\n" % (M128, (1 << 127) - 1, M128)
WIDE_L = str(((1 << 127) - 1) * M128)


def run(*args, cwd=None):
    done = subprocess.run([sys.executable, CHECKER] + list(args), capture_output=True,
                          cwd=cwd)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


class Files:
    """A scratch folder holding family.txt and cert.txt."""

    def __init__(self, test):
        self.dir = tempfile.TemporaryDirectory()
        test.addCleanup(self.dir.cleanup)

    def run(self, family, cert, *options):
        """main() on the two texts, as if run in the folder: (status, stdout, stderr)."""
        for name, text in (("family.txt", family), ("cert.txt", cert)):
            with open(os.path.join(self.dir.name, name), "wb") as f:
                f.write(text if isinstance(text, bytes) else text.encode())
        out, err, here = io.StringIO(), io.StringIO(), os.getcwd()
        os.chdir(self.dir.name)
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = CHECKER_MODULE.main(["amberlode-verify-certificate", *options,
                                              "family.txt", "cert.txt"])
        finally:
            os.chdir(here)
        return status, out.getvalue(), err.getvalue()


class Accepted(unittest.TestCase):
    def test_worked_example(self):
        # Erdős's cover at leaf bound 3 and as one node; the hole of the family without
        # 7 (mod 12); 1 (mod 8) added as a sixth class, inessential.
        for family, cert in [("examples/erdos-12.txt", "erdos-12-leaf3.cert"),
                             ("examples/erdos-12.txt", "erdos-12-direct.cert"),
                             ("erdos-12-without-7.txt", "erdos-12-without-7.cert"),
                             ("erdos-12-with-1-mod-8.txt", "erdos-12-with-1-mod-8.cert")]:
            family = os.path.join(ROOT if family.startswith("examples") else FIXTURES, family)
            with self.subTest(cert=cert):
                self.assertEqual(run(family, os.path.join(FIXTURES, cert)), (0, "OK\n", ""))

    def test_layout(self):
        # Comments, empty lines, CRLF, tabs and runs of blanks; the family file in the
        # command's own syntax (plus signs, leading zeros, Unicode white space).
        cert = "# Erdős, B = 3\r\n\r\ncovcert\t1  5 12\r\nPASS\n   \nW 2 3 1 11 7\n" \
               "D 1 0\n#\nD 3 0 3 1 3 2\nS 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7"
        family = "+12\u00a05\u30002 0 3 0\u2028004 +1 6 5 12 7\r\n"
        self.assertEqual(Files(self).run(family, cert), (0, "OK\n", ""))

    def test_edges(self):
        files = Files(self)
        for what, family, cert in [
            # A D node of period exactly 2^20: the family of 1 0 and 0 (mod 2^20) twice.
            ("direct node of period 2^20", "1048576 3 1 0 1048576 0 1048576 5",
             "covcert 1 3 1048576\nINESSENTIAL 2\nW 1\nD 1 0 1048576 5\n"),
            # 2^128 - 1 as the family's cutoff and modulus, the header's L and a node's
            # modulus; the copy of class 2 stands in the root.
            ("fields of 2^128 - 1", "%d 3 1 0 %d 5 %d 5" % (M128, M128, M128),
             "covcert 1 3 %d\nINESSENTIAL 2\nW 0\nD 1 0\nS 2 0 ; 1 0 %d 5\n" % (M128, M128)),
            ("hole L - 1 of 2^128 - 1", "%d 1 %d 0" % (M128, M128),
             "covcert 1 1 %d\nHOLE %d\n" % (M128, M128 - 1)),
            # A hole as long as L, the longest it may be.
            ("hole of 77 digits", WIDE, "covcert 1 2 %s\nHOLE %d\n" % (WIDE_L, int(WIDE_L) - 1)),
        ]:
            with self.subTest(what):
                self.assertEqual(files.run(family, cert), (0, "OK\n", ""))

    def test_split_with_composite_p(self):
        # p = 6 may split a node whose moduli are 6^g times a number prime to 6. Class 1
        # occurs twice, so it has no witness, and its copy may stand in the root.
        family = "6 7 6 0 6 1 6 2 6 3 6 4 6 5 6 0\n"
        cert = "covcert 1 7 6\nINESSENTIAL 1\nW\nD 1 0\nS 6 0 0 0 0 0 0 ; 6 0 6 1 6 2 6 3 6 4 6 5\n"
        self.assertEqual(Files(self).run(family, cert), (0, "OK\n", ""))
        cert = cert.replace("6 5\n", "6 5 12 1\n")
        self.assertEqual(Files(self).run(family, cert),
                         (1, "", "cert.txt:5: p = 6 shares a factor with 2, what remains of "
                                 "modulus 12\n"))


class Damaged(unittest.TestCase):
    """Each certificate is wrong in one way; the first error is named with its line."""

    CASES = [
        # what is wrong, family, certificate, the error line
        ("wrong witness", ERDOS, LEAF3.replace("11 7", "11 6"),
         "cert.txt:3: witness 6 is not in class 5, 7 (mod 12)"),
        ("witness in two classes", ERDOS, LEAF3.replace("W 2", "W 0"),
         "cert.txt:3: witness 0 of class 1 also lies in class 2, 0 (mod 3)"),
        ("witness not below L", ERDOS, LEAF3.replace("W 2", "W 14"),
         "cert.txt:3: witness 14 is not below L"),
        ("one witness too few", ERDOS, LEAF3.replace(" 7\n", "\n"),
         "cert.txt:3: expected the line W with 5 witnesses"),
        ("missing child", ERDOS, LEAF3.replace("S 2 0 0 1", "S 2 0 0"),
         "cert.txt:6: the split on 2 has 3 groups, the node names 2 children"),
        ("child with an extra class", ERDOS, LEAF3.replace("D 3 0 3 1", "D 2 1 3 0 3 1"),
         "cert.txt:6: class 2 1 of node 1 is not in the projected family of group 3, key (2, 3)"),
        ("children swapped", ERDOS, LEAF3.replace("S 2 0 0 1", "S 2 0 1 0"),
         "cert.txt:6: class 3 1 of node 1 is not in the projected family of group 2, key (2, 1)"),
        ("leaf that does not cover", ERDOS, LEAF3.replace("D 3 0 3 1 3 2", "D 3 0 3 1"),
         "cert.txt:5: residue 2 (mod 3) lies in no class of the node"),
        ("direct node that does not cover", ERDOS, DIRECT.replace("6 5 ", ""),
         "cert.txt:4: residue 11 (mod 12) lies in no class of the node"),
        ("p sharing a factor with what remains", ERDOS, LEAF3.replace("S 2", "S 4"),
         "cert.txt:6: p = 4 shares a factor with 2, what remains of modulus 2"),
        ("p below 2", ERDOS, LEAF3.replace("S 2", "S 1"), "cert.txt:6: p must be at least 2"),
        ("child numbered not earlier", ERDOS, LEAF3.replace("0 0 1 ;", "0 0 2 ;"),
         "cert.txt:6: child 2 is not an earlier node"),
        ("node out of order", ERDOS, LEAF3.replace("D 3 0 3 1", "D 3 1 3 0"),
         "cert.txt:5: class 3 0 does not follow 3 1 in increasing order"),
        ("node with a repeated class", ERDOS, LEAF3.replace("D 3 0 3 1", "D 3 0 3 0 3 1"),
         "cert.txt:5: class 3 0 does not follow 3 0 in increasing order"),
        ("class not canonical", ERDOS, LEAF3.replace("D 3 0 3 1 3 2", "D 3 0 3 1 3 2 3 3"),
         "cert.txt:5: class 3 3 is not canonical"),
        ("odd number of fields", ERDOS, LEAF3.replace("D 1 0", "D 1"),
         "cert.txt:4: the classes of a node come in pairs m r"),
        ("root not a subfamily", ERDOS, DIRECT.replace("12 7", "12 7 24 7"),
         "cert.txt:4: class 24 7 of the root is not a class of the family"),
        ("direct node above 2^20", "2097152 1 2097152 0\n",
         "covcert 1 1 2097152\nPASS\nW 0\nD 2097152 0\n",
         "cert.txt:4: a D node's period must be at most 2^20"),
        ("PASS for a family that is not minimal", NOT_MINIMAL,
         "covcert 1 6 24\nPASS\nW 2 3 13 11 1 7\nD 2 0 3 0 4 1 6 5 12 7\n",
         "cert.txt:3: witness 1 of class 5 also lies in class 3, 1 (mod 4)"),
        ("INESSENTIAL one too low", NOT_MINIMAL,
         "covcert 1 6 24\nINESSENTIAL 4\nW 2 3 13\nD 2 0 3 0 4 1 8 1 12 7\n",
         "cert.txt:4: residue 11 (mod 24) lies in no class of the node"),
        ("INESSENTIAL one too low, root with the class", NOT_MINIMAL,
         "covcert 1 6 24\nINESSENTIAL 4\nW 2 3 13\nD 2 0 3 0 4 1 6 5 12 7\n",
         "cert.txt:4: class 6 5 of the root is not a class of the family without class 4"),
        ("INESSENTIAL one too high", NOT_MINIMAL,
         "covcert 1 6 24\nINESSENTIAL 6\nW 2 3 13 11 1\nD 2 0 3 0 4 1 6 5 8 1\n",
         "cert.txt:3: witness 1 of class 5 also lies in class 3, 1 (mod 4)"),
        ("INESSENTIAL beyond k", NOT_MINIMAL, "covcert 1 6 24\nINESSENTIAL 7\nW\nD 1 0\n",
         "cert.txt:2: INESSENTIAL needs a class number from 1 to k"),
        ("INESSENTIAL 0", NOT_MINIMAL, "covcert 1 6 24\nINESSENTIAL 0\nW\nD 1 0\n",
         "cert.txt:2: INESSENTIAL needs a class number from 1 to k"),
        ("leading zero", ERDOS, LEAF3.replace("W 2", "W 02"),
         "cert.txt:3: witness '02' is not a canonical decimal number"),
        ("plus sign", ERDOS, LEAF3.replace("D 1 0", "D +1 0"),
         "cert.txt:4: modulus '+1' is not a canonical decimal number"),
        ("minus sign", ERDOS, LEAF3.replace("S 2 0 0 1", "S 2 0 -0 1"),
         "cert.txt:6: child '-0' is not a canonical decimal number"),
        ("not ASCII digits", ERDOS, LEAF3.replace("W 2", "W \u0662"),
         "cert.txt:3: witness '\\u0662' is not a canonical decimal number"),
        ("wrong header k", ERDOS, LEAF3.replace("1 5 12", "1 4 12"),
         "cert.txt:1: the header's K is 4, the family has 5 classes"),
        ("wrong header L", ERDOS, LEAF3.replace("1 5 12", "1 5 24"),
         "cert.txt:1: the header's L is 24, the family's L is 12"),
        ("header L with a leading zero", ERDOS, LEAF3.replace("1 5 12", "1 5 012"),
         "cert.txt:1: L '012' is not a canonical decimal number"),
        ("other version", ERDOS, LEAF3.replace("covcert 1", "covcert 2"),
         "cert.txt:1: the header must be 'covcert 1 K L' (format version 1)"),
        ("no header", ERDOS, LEAF3[15:],
         "cert.txt:1: the header must be 'covcert 1 K L' (format version 1)"),
        ("HOLE that is covered", ERDOS, "covcert 1 5 12\nHOLE 5\n",
         "cert.txt:2: 5 is not a hole: it lies in class 3, 1 (mod 4)"),
        ("HOLE not below L", "12 4 2 0 3 0 4 1 6 5", "covcert 1 4 12\nHOLE 19\n",
         "cert.txt:2: the hole 19 is not below L"),
        ("HOLE followed by more", "12 4 2 0 3 0 4 1 6 5", "covcert 1 4 12\nHOLE 7\n\nW\n",
         "cert.txt:4: nothing may follow a HOLE verdict"),
        ("unknown verdict", ERDOS, LEAF3.replace("PASS", "PASS 1"),
         "cert.txt:2: the verdict must be PASS, HOLE h or INESSENTIAL i"),
        ("no node", ERDOS, "covcert 1 5 12\nPASS\nW 2 3 1 11 7\n",
         "cert.txt:4: the certificate ends before its first node"),
        ("empty file", ERDOS, "", "cert.txt:1: the certificate ends before its header"),
        ("no witness line", ERDOS, "covcert 1 5 12\nPASS",
         "cert.txt:2: the certificate ends before its witnesses"),
        ("unknown node kind", ERDOS, LEAF3.replace("D 1 0", "E 1 0"),
         "cert.txt:4: a node line is 'D m r ...' or 'S p c ... ; m r ...'"),
        ("split without p", ERDOS, LEAF3.replace("S 2 0 0 1", "S"),
         "cert.txt:6: a split needs p before ';'"),
        ("empty node cannot cover", "1 0\n",
         "covcert 1 0 1\nPASS\nW\nD\n", "family.txt:1: an empty family cannot cover the integers"),
        ("empty node by a split", "2 1 1 0\n", "covcert 1 1 1\nINESSENTIAL 1\nW\nS 2 0 ;\n",
         "cert.txt:4: child 0 is not an earlier node"),
        # Numbers at the bound L or past it. Only the bound tells these apart from a true
        # certificate: 2 lies in no class of 1 (mod 2), nor 6 in 1 (mod 2) or 1 (mod 3),
        # and 2 = 0 (mod 2) lies in class 1 alone.
        ("HOLE equal to L", "2 1 2 1", "covcert 1 1 2\nHOLE 2\n",
         "cert.txt:2: the hole 2 is not below L"),
        ("HOLE equal to L of two classes", "6 2 2 1 3 1", "covcert 1 2 6\nHOLE 6\n",
         "cert.txt:2: the hole 6 is not below L"),
        ("witness equal to L", "2 3 2 0 2 1 2 1", "covcert 1 3 2\nINESSENTIAL 2\nW 2\nD 2 0 2 1\n",
         "cert.txt:3: witness 2 is not below L"),
        ("direct node of period 2^20 + 2^19", "1572864 2 1 0 1572864 0",
         "covcert 1 2 1572864\nINESSENTIAL 2\nW 1\nD 1 0 1572864 5\n",
         "cert.txt:4: a D node's period must be at most 2^20"),
        ("family field of 2^128", "%d 1 2 0" % (M128 + 1), "covcert 1 1 2\nHOLE 1\n",
         "family.txt:1: cutoff x is not a nonnegative integer"),
        ("node modulus of 2^128", "%d 2 1 0 %d 5" % (M128, M128),
         "covcert 1 2 %d\nINESSENTIAL 2\nW 0\nD 1 0 %d 5\n" % (M128, M128 + 1),
         "cert.txt:4: modulus 340282366920938463463374607431768211456 is above 2^128 - 1"),
        ("p of 2^128", ERDOS, LEAF3.replace("S 2", "S %d" % (M128 + 1)),
         "cert.txt:6: p 340282366920938463463374607431768211456 is above 2^128 - 1"),
        ("residue of 2^128", ERDOS, LEAF3.replace("D 1 0", "D 1 %d" % (M128 + 1)),
         "cert.txt:4: residue 340282366920938463463374607431768211456 is above 2^128 - 1"),
        # A number longer than its bound is refused before it is converted, and a message
        # shows its first 40 characters.
        ("long K", ERDOS, LEAF3.replace("1 5 12", "1 %s 12" % LONG),
         "cert.txt:1: the header's K is %s, the family has 5 classes" % LONG_SHOWN),
        ("long header L", ERDOS, LEAF3.replace("1 5 12", "1 5 " + LONG),
         "cert.txt:1: the header's L is %s, the family's L is 12" % LONG_SHOWN),
        ("long family L", WIDE, "covcert 1 2 12\nHOLE 0\n",
         "cert.txt:1: the header's L is 12, the family's L is %s..." % WIDE_L[:40]),
        ("long witness", ERDOS, LEAF3.replace("W 2", "W " + LONG),
         "cert.txt:3: witness %s is not below L" % LONG_SHOWN),
        ("long witness as long as L", WIDE, "covcert 1 2 %s\nINESSENTIAL 2\nW %s\nD 1 0\n"
         % (WIDE_L, "1" * 77), "cert.txt:3: witness %s is not in class 1, 0 (mod %d)"
         % ("1" * 40 + "...", (1 << 127) - 1)),
        ("long hole", "12 4 2 0 3 0 4 1 6 5", "covcert 1 4 12\nHOLE %s\n" % LONG,
         "cert.txt:2: the hole %s is not below L" % LONG_SHOWN),
        ("long class number", NOT_MINIMAL, "covcert 1 6 24\nINESSENTIAL %s\nW\nD 1 0\n" % LONG,
         "cert.txt:2: INESSENTIAL needs a class number from 1 to k"),
        ("long child", ERDOS, LEAF3.replace("S 2 0 0 1", "S 2 0 0 " + LONG),
         "cert.txt:6: child %s is not an earlier node" % LONG_SHOWN),
        ("long modulus", ERDOS, LEAF3.replace("D 1 0", "D %s 0" % LONG),
         "cert.txt:4: modulus %s is above 2^128 - 1" % LONG_SHOWN),
        ("long token that is not a number", ERDOS, LEAF3.replace("W 2", "W 2" + "x" * 50),
         "cert.txt:3: witness '2%s...' is not a canonical decimal number" % ("x" * 39)),
        # Fields are separated by spaces and tabs; a carriage return ends a line only
        # before its line feed, and other control characters are part of a field.
        ("lone carriage return", ERDOS, LEAF3.replace("W 2 3 1", "W 2 3\r 1"),
         "cert.txt:3: witness '3\\r' is not a canonical decimal number"),
        ("vertical tab", ERDOS, LEAF3.replace("D 1 0", "D\v1 0"),
         "cert.txt:4: a node line is 'D m r ...' or 'S p c ... ; m r ...'"),
        ("form feed", ERDOS, LEAF3.replace("PASS", "PASS\f"),
         "cert.txt:2: the verdict must be PASS, HOLE h or INESSENTIAL i"),
        ("line of a form feed", ERDOS, LEAF3.replace("PASS\n", "PASS\n\f\n"),
         "cert.txt:3: expected the line W with 5 witnesses"),
        ("carriage return at the end of the file", ERDOS, LEAF3 + "\r",
         "cert.txt:7: a node line is 'D m r ...' or 'S p c ... ; m r ...'"),
    ]

    def test_rejected(self):
        files = Files(self)
        for what, family, cert, line in self.CASES:
            with self.subTest(what):
                self.assertEqual(files.run(family, cert), (1, "", line + "\n"))

    def test_period_limit(self):
        files = Files(self)
        self.assertEqual(files.run(ERDOS, DIRECT, "--period-limit", "12"), (0, "OK\n", ""))
        self.assertEqual(files.run(ERDOS, DIRECT, "--period-limit=11"),
                         (1, "", "family.txt:4: exact period 12 exceeds the period limit 11\n"))


class Family(unittest.TestCase):
    """A PASS must stand for the command's PASS line: the family file is read as the
    command reads it, and its admission rules are checked again. Other verdicts need only
    1 <= n and 0 <= a < n."""

    CASES = [
        ("", "family.txt:1: missing cutoff x"),
        ("12\n", "family.txt:2: missing number k of classes"),
        ("12 2\n2 0\n3", "family.txt:3: missing residue a_2"),
        ("12 99999999999999999999\n2 0\n", "family.txt:3: missing modulus n_2"),
        ("12 1\n2 -0\n", "family.txt:2: residue a_1 is not a nonnegative integer"),
        ("12 1\n\u0662 0\n", "family.txt:2: modulus n_1 is not a nonnegative integer"),
        ("12 1\n2_0 0\n", "family.txt:2: modulus n_1 is not a nonnegative integer"),
        ("1" * 40 + " 1 2 0\n", "family.txt:1: cutoff x is not a nonnegative integer"),
        ("12 1 2 0 junk\n", "family.txt:1: unexpected extra token 'junk'"),
        (b"12 1\n2 0\n\xff", "family.txt:3: not valid UTF-8"),
        ("12 1\n0 0\n", "family.txt:2: class 1 has modulus 0"),
        ("12 1\n4 4\n", "family.txt:2: class 1 is not canonical: residue 4 is not below modulus 4"),
    ]
    # Families that cover and whose classes are all essential, each breaking one rule.
    ADMISSION = [
        ("12 2\n1 0\n2 0\n", "covcert 1 2 2\nPASS\nW", "family.txt:2: class 1 has modulus 1 <= 1"),
        ("12 2\n2 0\n2 1\n", "covcert 1 2 2\nPASS\nW 0 1\nD 2 0 2 1\n",
         "family.txt:3: moduli are not strictly increasing at class 2: 2 <= 2"),
        ("6 " + ERDOS[3:], LEAF3, "family.txt:6: class 5 has modulus 12 above cutoff 6"),
    ]

    def test_rejected(self):
        files = Files(self)
        for family, line in self.CASES:
            with self.subTest(family=family):
                self.assertEqual(files.run(family, LEAF3), (1, "", line + "\n"))

    def test_admission_only_for_pass(self):
        files = Files(self)
        for family, cert, line in self.ADMISSION:
            with self.subTest(family=family):
                self.assertEqual(files.run(family, cert), (1, "", line + "\n"))
        # Moduli out of order, repeated or 1 are fine for the other verdicts.
        self.assertEqual(files.run("1 3 3 0 2 1 2 1", "covcert 1 3 6\nHOLE 2\n"),
                         (0, "OK\n", ""))
        self.assertEqual(files.run("1 3 2 0 1 0 2 1", "covcert 1 3 2\nINESSENTIAL 1\nW\nD 1 0"),
                         (0, "OK\n", ""))
        # A class that occurs twice has no witness, and either copy may stand in the root.
        self.assertEqual(files.run("1 3 2 0 2 1 2 1",
                                   "covcert 1 3 2\nINESSENTIAL 2\nW 0\nD 2 0 2 1"),
                         (0, "OK\n", ""))
        self.assertEqual(files.run("1 3 2 1 2 0 2 1", "covcert 1 3 2\nINESSENTIAL 2\nW 0\nD 1 0"),
                         (1, "", "cert.txt:3: witness 0 is not in class 1, 1 (mod 2)\n"))


class Calls(unittest.TestCase):
    USAGE = ("usage: amberlode-verify-certificate [--period-limit N] FAMILY CERT\n"
             "       amberlode-verify-certificate PROOF\n"
             "       amberlode-verify-certificate --coq FAMILY FILE.v\n")

    def test_usage_errors(self):
        name = "amberlode-verify-certificate: "
        for args, reason in [
            ((), "expected the two files FAMILY and CERT, or one refutation PROOF"),
            (("a",), "expected the two files FAMILY and CERT, or one refutation PROOF"),
            (("a", "b", "c"), "expected the two files FAMILY and CERT, or one refutation PROOF"),
            (("--leaf", "a", "b"), "unknown option --leaf"),
            (("--period-limit",), "--period-limit needs a number from 1 to 2^64 - 1"),
            (("--period-limit", "0", "a", "b"), "--period-limit needs a number from 1 to 2^64 - 1"),
            (("--period-limit=18446744073709551616", "a", "b"),
             "--period-limit needs a number from 1 to 2^64 - 1"),
            (("missing.txt", "b"), "cannot read missing.txt: No such file or directory"),
            ((FIXTURES, "b"), "cannot read %s: Is a directory" % FIXTURES),
        ]:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", name + reason + "\n" + self.USAGE))

    def test_help_and_dashes(self):
        self.assertEqual(run("--help"), (0, self.USAGE, ""))
        files = Files(self)
        with open(os.path.join(files.dir.name, "-f"), "w") as f:
            f.write(ERDOS)
        with open(os.path.join(files.dir.name, "c"), "w") as f:
            f.write(DIRECT)
        self.assertEqual(run("--", "-f", "c", cwd=files.dir.name), (0, "OK\n", ""))

    def test_output_that_cannot_be_written(self):
        # A full device, and a standard output closed before the program starts.
        family, cert = ROOT + "/examples/erdos-12.txt", FIXTURES + "/erdos-12-direct.cert"
        with open("/dev/full", "w") as full:
            done = subprocess.run([sys.executable, CHECKER, family, cert], stdout=full,
                                  stderr=subprocess.PIPE)
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (2, "amberlode-verify-certificate: cannot write OK: "
                             "No space left on device\n"))
        done = subprocess.run([sys.executable, CHECKER, family, cert], stderr=subprocess.PIPE,
                              preexec_fn=lambda: os.close(1))
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (2, "amberlode-verify-certificate: cannot write OK: "
                             "Bad file descriptor\n"))

    def test_out_of_memory(self):
        # Under a 150 MB address space, a family of 10^6 classes and a certificate, a
        # refutation or a Coq file of 200 MB (a line of NUL bytes, sparse on disk): the
        # message and status 2, never a traceback.
        import resource

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (150 << 20, 150 << 20))

        with tempfile.TemporaryDirectory() as tmp:
            family, cert = os.path.join(tmp, "family.txt"), os.path.join(tmp, "cert")
            with open(family, "w") as f:
                f.write("2 1000000\n" + "2 0\n2 1\n" * 500000)
            with open(cert, "w") as f:
                f.write("covcert 1 1000000 2\nHOLE 0\n")
            small, large = os.path.join(tmp, "small.txt"), os.path.join(tmp, "large")
            with open(small, "w") as f:
                f.write(ERDOS)
            with open(large, "wb") as f:
                f.truncate(200 << 20)
            refutation = os.path.join(tmp, "refutation")
            with open(refutation, "wb") as f:
                f.write(b"amberlode refutation 1\n")
                f.truncate(200 << 20)
            # The same for a refutation and with --coq, which reads both files first.
            for files in [(family, cert), (small, large), (refutation,), ("--coq", small, large)]:
                done = subprocess.run([sys.executable, CHECKER, *files], capture_output=True,
                                      preexec_fn=limit)
                with self.subTest(files=files):
                    self.assertEqual((done.returncode, done.stderr.decode()),
                                     (2, "amberlode-verify-certificate: out of memory\n"))
            # One file is read only as far as a refutation's header could go: a long first
            # line is no header.
            done = subprocess.run([sys.executable, CHECKER, large], capture_output=True,
                                  preexec_fn=limit)
            self.assertEqual((done.returncode, done.stderr.decode().splitlines()[0]),
                             (2, "amberlode-verify-certificate: expected the two files FAMILY "
                                 "and CERT, or one refutation PROOF"))

    def test_refutation_group_too_large_to_list(self):
        # The maps of Z/2^20 that keep a class (mod 2) number 2^19 * 2^19: the checker lists
        # them, so such a group is refused at once rather than worked through for hours.
        with tempfile.TemporaryDirectory() as tmp:
            proof = os.path.join(tmp, "proof.txt")
            with open(proof, "w") as f:
                f.write("amberlode refutation 1\nmoduli 2 1048576\ngroup 1048576\n"
                        "place 2 0\nbound\nend\n")
            done = subprocess.run([sys.executable, CHECKER, proof], capture_output=True,
                                  timeout=60)
            self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                             (1, b"", proof + ":4: the maps of Z/1048576 that keep a class "
                              "(mod 2) are more than 2^22\n"))

    def test_runs_as_a_program(self):
        done = subprocess.run([CHECKER, "--help"], capture_output=True)
        self.assertEqual(done.returncode, 0)


if __name__ == "__main__":
    unittest.main()
