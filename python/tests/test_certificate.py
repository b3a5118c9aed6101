"""Certificates from Python: the worked example byte for byte, every example's certificate
accepted by the independent checker (tools/amberlode-verify-certificate, run in-process),
ValueError naming the verdict where there is none, the keywords, and the same bytes as
amberlode-report --certificate when the command is given."""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import amberlode
from support import ERDOS, EXAMPLES, ROOT, U128_MAX, command

LEAF3 = ("covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 1 0\nD 3 0 3 1 3 2\n"
         "S 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7\n")
DIRECT = "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 2 0 3 0 4 1 6 5 12 7\n"
# Erdős's covering and 0 (mod 100000007): a period above the command's own limit.
BEYOND = "100000007 6 2 0 3 0 4 1 6 5 12 7 100000007 0"
NO_CERTIFICATE = ("no certificate: a certificate states a pass, a hole or an inessential "
                  "class, not this verdict")


def load_checker():
    """The independent checker, imported as a module (its name has no .py)."""
    path = str(ROOT / "tools" / "amberlode-verify-certificate")
    loader = importlib.machinery.SourceFileLoader("verify_certificate", path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


CHECKER = load_checker()


def verify(family, certificate):
    """The checker's (status, stdout, stderr) on the family file and the certificate text."""
    with tempfile.TemporaryDirectory() as folder:
        cert = os.path.join(folder, "cert.txt")
        with open(cert, "w", encoding="ascii") as f:
            f.write(certificate)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = CHECKER.main(["amberlode-verify-certificate", str(family), cert])
    return status, out.getvalue(), err.getvalue()


def example_files():
    return sorted(EXAMPLES.glob("*.txt")) + sorted((EXAMPLES / "verdicts").glob("*.txt"))


def has_certificate(verdict):
    return bool(verdict) or verdict.rule in (amberlode.Rule.UNCOVERED,
                                             amberlode.Rule.NOT_MINIMAL)


def check_report_writes(case, option, export, *extra):
    """amberlode-report OPTION FILE EXTRA... on each example that has a certificate: the
    status of its verdict, and FILE holds export(text). Skips without the command."""
    binary = command()
    report = binary and Path(binary).with_name("amberlode-report")
    if not report or not os.access(report, os.X_OK):
        raise unittest.SkipTest("no amberlode-report beside AMBERLODE_COMMAND")
    with tempfile.TemporaryDirectory() as folder:
        written = os.path.join(folder, "export")
        for path in example_files():
            text = path.read_bytes()
            if not has_certificate(amberlode.check_text(text)):
                continue
            with case.subTest(example=path.name):
                done = subprocess.run([str(report), option, written, *extra, str(path)],
                                      capture_output=True, check=False)
                case.assertIn(done.returncode, (0, 1), done.stderr)
                with open(written, encoding="utf-8") as f:
                    case.assertEqual(f.read(), export(text))


class WorkedExample(unittest.TestCase):
    def test_erdos_cover(self):
        text = (EXAMPLES / "erdos-12.txt").read_bytes()
        self.assertEqual(amberlode.certificate_text(text, leaf_bound=3), LEAF3)
        self.assertEqual(amberlode.certificate_text(text.decode(), leaf_bound=3), LEAF3)
        self.assertEqual(amberlode.certificate_classes(12, ERDOS, leaf_bound=3), LEAF3)
        self.assertEqual(amberlode.certificate_classes(12, iter(ERDOS), leaf_bound=12), DIRECT)
        self.assertEqual(amberlode.certificate_classes(12, ERDOS), DIRECT)
        self.assertNotEqual(amberlode.certificate_classes(12, ERDOS, leaf_bound=11), DIRECT)

    def test_hole_and_inessential_class(self):
        self.assertEqual(amberlode.certificate_classes(12, ERDOS[:-1]), "covcert 1 4 12\nHOLE 7\n")
        family = ERDOS[:4] + [(8, 1), (12, 7)]
        cert = amberlode.certificate_classes(12, family)
        self.assertTrue(cert.startswith("covcert 1 6 24\nINESSENTIAL 5\nW "), cert)
        self.assertTrue(cert.endswith("\nD 2 0 3 0 4 1 6 5 12 7\n"), cert)


class Examples(unittest.TestCase):
    """Every example: a certificate the checker accepts, the same from text and from
    numbers, or ValueError naming the verdict."""

    def test_every_example(self):
        for path in example_files():
            text = path.read_bytes()
            verdict = amberlode.check_text(text)
            for bound in (1, 3, 65536):
                with self.subTest(example=path.name, leaf_bound=bound):
                    if not has_certificate(verdict):
                        with self.assertRaises(ValueError) as caught:
                            amberlode.certificate_text(text, leaf_bound=bound)
                        self.assertEqual(str(caught.exception),
                                         f"{NO_CERTIFICATE} ({verdict.line})")
                        continue
                    cert = amberlode.certificate_text(text, leaf_bound=bound)
                    self.assertEqual(verify(path, cert), (0, "OK\n", ""))
                    fields = text.decode().split()  # Python splits at Unicode spaces too
                    pairs = [(int(n), int(a)) for n, a in zip(fields[2::2], fields[3::2])]
                    self.assertEqual(
                        amberlode.certificate_classes(int(fields[0]), pairs, leaf_bound=bound),
                        cert)


class Keywords(unittest.TestCase):
    def test_limits_are_the_checks(self):
        cert = amberlode.certificate_text(BEYOND, period_limit=2 * 10**9)
        self.assertTrue(cert.startswith("covcert 1 6 1200000084\nINESSENTIAL 6\n"), cert)
        with self.assertRaises(ValueError) as caught:
            amberlode.certificate_text(BEYOND)
        self.assertEqual(str(caught.exception),
                         f"{NO_CERTIFICATE} ({amberlode.check_text(BEYOND).line})")
        # Beyond 10^8 the check itself may be too costly for the budget; up to it the check
        # is always decided, but the certificate's own work is bounded all the same.
        with self.assertRaises(ValueError) as caught:
            amberlode.certificate_text(BEYOND, period_limit=2 * 10**9, work_budget=5)
        self.assertIn("too costly to decide within the work budget", str(caught.exception))
        with self.assertRaises(ValueError) as caught:
            amberlode.certificate_classes(12, ERDOS, work_budget=0)
        self.assertRegex(str(caught.exception),
                         r"^no certificate: .* would cost more than the work budget$")
        # A hole needs no work.
        self.assertEqual(amberlode.certificate_classes(12, ERDOS[:-1], work_budget=0),
                         "covcert 1 4 12\nHOLE 7\n")

    def test_leaf_bound(self):
        self.assertEqual(amberlode.certificate_classes(12, ERDOS, leaf_bound=2**20), DIRECT)
        self.assertEqual(amberlode.certificate_classes(12, ERDOS, leaf_bound=1),
                         amberlode.certificate_classes(12, ERDOS, leaf_bound=2))
        for bad in (0, -1, 2**20 + 1, 2**128):
            with self.subTest(leaf_bound=bad):
                with self.assertRaises(ValueError) as caught:
                    amberlode.certificate_classes(12, ERDOS, leaf_bound=bad)
                self.assertEqual(str(caught.exception), "leaf_bound must be between 1 and 2**20")
        for bad in (3.0, True, "3"):
            with self.subTest(leaf_bound=bad):
                with self.assertRaises(TypeError):
                    amberlode.certificate_classes(12, ERDOS, leaf_bound=bad)
        with self.assertRaises(ValueError) as caught:
            amberlode.certificate_text("12 1 2 0", period_limit=0)
        self.assertEqual(str(caught.exception), "period_limit must be between 1 and 2**64 - 1")

    def test_numbers_are_converted_as_for_the_checks(self):
        with self.assertRaises(TypeError) as caught:
            amberlode.certificate_classes(12, [(2, 0), (3, 0.5)])
        self.assertEqual(str(caught.exception), "residue of class 2 must be an integer, not float")
        with self.assertRaises(OverflowError):
            amberlode.certificate_classes(U128_MAX + 1, ERDOS)
        with self.assertRaises(TypeError):
            amberlode.certificate_text(12)
        try:
            import numpy
        except ImportError:
            return
        pairs = [(numpy.int64(n), numpy.uint8(a)) for n, a in ERDOS]
        self.assertEqual(
            amberlode.certificate_classes(numpy.int32(12), pairs, leaf_bound=numpy.int16(3)),
            LEAF3)


class SameAsTheCommand(unittest.TestCase):
    """amberlode-report --certificate beside the command of AMBERLODE_COMMAND writes the
    same bytes."""

    def test_examples(self):
        check_report_writes(self, "--certificate",
                            lambda text: amberlode.certificate_text(text, leaf_bound=3),
                            "--leaf", "3")

if __name__ == "__main__":
    unittest.main()
