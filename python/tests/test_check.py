"""The checks against the command: every example, a table of edge cases (each rule, the
2^128 edges, text that is not UTF-8), and the Verdict's behaviour as a Python value."""

import os
import pickle
import subprocess
import sys
import unittest

import amberlode
from amberlode import Kind, Rule

try:  # the test module beside the package in a build tree with the tests
    import _batch_seam
except ImportError:
    _batch_seam = None
from support import (
    ERDOS,
    EXAMPLES,
    ROOT,
    U128_MAX,
    command_line_for,
    expected_examples,
    require_command,
    run_command,
)

ERDOS_PASS = (
    "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo 12, "
    "and every class is essential"
)
BIG = str(U128_MAX)
TOO_BIG = str(U128_MAX + 1)

# (text, line, rule, class_number, residue): one row per rule and the edges around them.
CASES = [
    (b"12 5 2 0 3 0 4 1 6 5 12 7", ERDOS_PASS, Rule.NONE, None, None),
    (b"", "FAIL: missing cutoff x", Rule.MISSING_FIELD, None, None),
    (b"12", "FAIL: missing number k of classes", Rule.MISSING_FIELD, None, None),
    (b"12 2 2 0", "FAIL: missing modulus n_2", Rule.MISSING_FIELD, 2, None),
    (b"12 1 2", "FAIL: missing residue a_1", Rule.MISSING_FIELD, 1, None),
    (b"-12 0", "FAIL: cutoff x is not a nonnegative integer", Rule.NOT_INTEGER, None, None),
    (b"12 1 2 -1", "FAIL: residue a_1 is not a nonnegative integer", Rule.NOT_INTEGER, 1, None),
    (b"12 1 2.0 0", "FAIL: modulus n_1 is not a nonnegative integer", Rule.NOT_INTEGER, 1, None),
    (b"12 18446744073709551616", "FAIL: k does not fit in memory index type",
     Rule.COUNT_TOO_LARGE, None, None),
    (b"12 1 1 0", "FAIL: class 1 has modulus 1 <= 1", Rule.MODULUS_TOO_SMALL, 1, None),
    (b"12 1 0 0", "FAIL: class 1 has modulus 0 <= 1", Rule.MODULUS_TOO_SMALL, 1, None),
    (b"12 2 3 0 2 0", "FAIL: moduli are not strictly increasing at class 2: 2 <= 3",
     Rule.NOT_INCREASING, 2, None),
    (b"6 1 12 0", "FAIL: class 1 has modulus 12 above cutoff 6", Rule.ABOVE_CUTOFF, 1, None),
    (b"12 1 4 5", "FAIL: class 1 is not canonical: residue 5 is not below modulus 4",
     Rule.NOT_CANONICAL, 1, None),
    (f"{BIG} 2 2 0 {BIG} 0".encode(),
     "FAIL: least common multiple overflows 128-bit exact arithmetic", Rule.LCM_OVERFLOW, 2, None),
    (b"200000000 1 100000007 0",
     "FAIL: exact period 100000007 exceeds checker safety limit 100000000; "
     "this checker rejects rather than samples", Rule.PERIOD_TOO_LARGE, 1, None),
    (b"12 1 2 0 3", 'FAIL: unexpected extra token "3"', Rule.EXTRA_TOKEN, None, None),
    (b'12 1 2 0 "x', 'FAIL: unexpected extra token "\\"x"', Rule.EXTRA_TOKEN, None, None),
    (b"12 0", "FAIL: an empty family cannot cover the integers", Rule.EMPTY_FAMILY, None, None),
    (b"12 4 2 0 3 0 4 1 6 5",
     "FAIL: not a covering system: residue 7 modulo the common period 12 is uncovered",
     Rule.UNCOVERED, None, 7),
    (b"12 6 2 0 3 0 4 1 6 5 8 1 12 7",
     "FAIL: not minimal: removing class 1 (mod 8) still leaves a cover", Rule.NOT_MINIMAL, 5, None),
    # The 2^128 edges: the largest number is a number, the next is not.
    (f"{BIG} 5 2 0 3 0 4 1 6 5 12 7".encode(),
     f"PASS: 5 canonical classes have distinct moduli <= {BIG}, cover all residues modulo 12, "
     "and every class is essential", Rule.NONE, None, None),
    (f"{TOO_BIG} 0".encode(), "FAIL: cutoff x is not a nonnegative integer",
     Rule.NOT_INTEGER, None, None),
    (f"12 1 {TOO_BIG} 0".encode(), "FAIL: modulus n_1 is not a nonnegative integer",
     Rule.NOT_INTEGER, 1, None),
    (f"{BIG} 1 {BIG} {U128_MAX - 1}".encode(),
     f"FAIL: exact period {BIG} exceeds checker safety limit 100000000; "
     "this checker rejects rather than samples", Rule.PERIOD_TOO_LARGE, 1, None),
    (f"{BIG} 1 {BIG} {BIG}".encode(),
     f"FAIL: class 1 is not canonical: residue {BIG} is not below modulus {BIG}",
     Rule.NOT_CANONICAL, 1, None),
    # Unicode white space separates fields.
    ("12\u00a05 2 0\u20033 0 4 1 6 5 12 7".encode(), ERDOS_PASS, Rule.NONE, None, None),
    # Text that is not UTF-8, anywhere in the file: a stray byte, an overlong form, an
    # encoded surrogate, a truncated sequence at the end.
    (b"\xff", "FAIL: stream did not contain valid UTF-8", Rule.NOT_UTF8, None, None),
    (b"12 5 2 0 3 0 4 1 6 5 12 7 \xc0\xaf", "FAIL: stream did not contain valid UTF-8",
     Rule.NOT_UTF8, None, None),
    (b"12 0 \xed\xa0\x80", "FAIL: stream did not contain valid UTF-8", Rule.NOT_UTF8, None, None),
    (b"12 5 2 0 3 0 4 1 6 5 12 7\n\xe2\x80", "FAIL: stream did not contain valid UTF-8",
     Rule.NOT_UTF8, None, None),
]


class Examples(unittest.TestCase):
    def test_every_example_gets_its_expected_line(self):
        rows = expected_examples()
        self.assertGreater(len(rows), 10)
        for path, status, line in rows:
            with self.subTest(path=path):
                content = (ROOT / path).read_bytes()
                verdict = amberlode.check_text(content)
                self.assertEqual(command_line_for(verdict.line, path), line)
                self.assertEqual(bool(verdict), status == 0)
                self.assertIs(verdict.kind, Kind.PASS if status == 0 else Kind.FAIL)

    def test_passing_examples_agree_as_classes(self):
        for path, status, _ in expected_examples():
            if status != 0 or "verdicts" in path:
                continue
            with self.subTest(path=path):
                fields = [int(f) for f in (ROOT / path).read_text(encoding="utf-8").split()]
                pairs = list(zip(fields[2::2], fields[3::2]))
                self.assertEqual(len(pairs), fields[1])
                self.assertEqual(amberlode.check_classes(fields[0], pairs),
                                 amberlode.check_text((ROOT / path).read_bytes()))


class EdgeCases(unittest.TestCase):
    def test_lines(self):
        for text, line, *_ in CASES:
            with self.subTest(text=text):
                verdict = amberlode.check_text(text)
                self.assertEqual(verdict.line, line)
                self.assertEqual(str(verdict), line)
                self.assertEqual(repr(verdict), f"<Verdict {line}>")
                self.assertEqual(verdict.kind, Kind.PASS if line.startswith("PASS") else Kind.FAIL)
                if verdict.kind is Kind.FAIL:
                    self.assertEqual("FAIL: " + verdict.reason, line)

    def test_structured_fields(self):
        for text, line, rule, class_number, residue in CASES:
            with self.subTest(text=text, line=line):
                verdict = amberlode.check_text(text)
                self.assertIs(verdict.rule, rule)
                self.assertEqual(verdict.class_number, class_number)
                self.assertEqual(verdict.residue, residue)

    def test_the_command_agrees(self):
        binary = require_command(self)
        for text, line, *_ in CASES:
            with self.subTest(text=text):
                status, printed, path = run_command(binary, text)
                self.assertEqual(printed, command_line_for(line, path))
                self.assertEqual(status, 0 if line.startswith("PASS") else 1)

    def test_classes_agree_with_text(self):
        # Every row made of digits alone, read as numbers.
        for text, *_ in CASES:
            fields = text.split()
            if len(fields) < 2 or not all(f.isdigit() for f in fields) or len(fields) % 2:
                continue
            numbers = [int(f) for f in fields]
            if numbers[1] != len(numbers) // 2 - 1:
                continue
            with self.subTest(text=text):
                pairs = list(zip(numbers[2::2], numbers[3::2]))
                if max(numbers) > U128_MAX:
                    # Not a number the library takes: refused before any check.
                    self.assertRaises(OverflowError, amberlode.check_classes, numbers[0], pairs)
                    continue
                self.assertEqual(amberlode.check_classes(numbers[0], pairs),
                                 amberlode.check_text(text))

    def test_str_and_bytes_agree(self):
        for text, line, *_ in CASES:
            try:
                as_str = text.decode("utf-8")
            except UnicodeDecodeError:
                continue
            with self.subTest(text=text):
                self.assertEqual(amberlode.check_text(as_str).line, line)
        for other in (bytearray(b"12 0"), memoryview(b"12 0")):
            self.assertEqual(amberlode.check_text(other).reason,
                             "an empty family cannot cover the integers")

    def test_str_with_lone_surrogate_is_not_utf8(self):
        # As read with errors="surrogateescape" from a file that is not UTF-8.
        text = b"12 0 \xff".decode("utf-8", "surrogateescape")
        self.assertEqual(amberlode.check_text(text).reason, "stream did not contain valid UTF-8")
        self.assertEqual(amberlode.check_text("12 0 \ud800").line,
                         "FAIL: stream did not contain valid UTF-8")


class VerdictValue(unittest.TestCase):
    def test_pass(self):
        verdict = amberlode.check_classes(12, ERDOS)
        self.assertTrue(verdict)
        self.assertIs(verdict.kind, amberlode.Kind.PASS)
        self.assertIs(verdict.rule, amberlode.Rule.NONE)
        self.assertIs(amberlode.Verdict.Kind, amberlode.Kind)
        self.assertEqual((verdict.count, verdict.cutoff, verdict.period), (5, 12, 12))
        self.assertEqual(verdict.reason, "")
        self.assertEqual(str(verdict), ERDOS_PASS)
        self.assertEqual((verdict.class_number, verdict.residue), (None, None))

    def test_fail_is_a_value(self):
        verdict = amberlode.check_classes(12, ERDOS[:-1])
        self.assertFalse(verdict)
        self.assertIs(verdict.kind, Kind.FAIL)
        self.assertEqual(verdict.reason,
                         "not a covering system: residue 7 modulo the common period 12 is uncovered")
        self.assertEqual((verdict.count, verdict.cutoff), (None, None))
        self.assertEqual((verdict.period, verdict.residue, verdict.class_number), (12, 7, None))

    def test_kind_and_rule_are_enums(self):
        import enum

        self.assertTrue(issubclass(Kind, enum.Enum))
        self.assertTrue(issubclass(Rule, enum.Enum))
        self.assertEqual(Rule("not_minimal"), Rule.NOT_MINIMAL)
        self.assertEqual(len(Rule), 16)

    def test_equality_and_pickling(self):
        verdicts = [amberlode.check_text(text) for text, *_ in CASES]
        for verdict in verdicts:
            self.assertEqual(pickle.loads(pickle.dumps(verdict)), verdict)
        self.assertNotEqual(verdicts[0], verdicts[1])
        self.assertNotEqual(verdicts[0], "PASS")
        again = [amberlode.check_text(text) for text, *_ in CASES]
        self.assertEqual(len(set(verdicts) | set(again)), len({v.line for v in verdicts}))

    def test_absent_values_are_none(self):
        # (text, count, cutoff, period, class_number, residue): what applies is set.
        rows = [
            (b"12 5 2 0 3 0 4 1 6 5 12 7", 5, 12, 12, None, None),
            (b"12 4 2 0 3 0 4 1 6 5", None, None, 12, None, 7),
            (b"12 6 2 0 3 0 4 1 6 5 8 1 12 7", None, None, 24, 5, None),
            (b"12 1 4 5", None, None, None, 1, None),
            (b"12 0", None, None, None, None, None),
            (b"200000000 1 100000007 0", None, None, None, 1, None),
        ]
        for text, *expected in rows:
            with self.subTest(text=text):
                v = amberlode.check_text(text)
                self.assertEqual([v.count, v.cutoff, v.period, v.class_number, v.residue],
                                 expected)

    def test_no_constructor(self):
        with self.assertRaises(TypeError):
            amberlode.Verdict()


class InternalFailure(unittest.TestCase):
    # The picture of a family with period 99459360 needs 2 bytes per residue, about 200 MB;
    # under an address-space limit of 64 MiB more than the interpreter holds, no verdict
    # comes out of the report and the package raises MemoryError, where the command ends
    # with status 101.
    SCRIPT = """
import resource, sys
import amberlode
period = 99459360
moduli = [d for d in range(2, period + 1) if period % d == 0][:767]
text = "%d %d " % (period, len(moduli)) + " ".join("%d 0" % d for d in moduli)
with open("/proc/self/statm") as f:
    pages = int(f.read().split()[0])
resource.setrlimit(resource.RLIMIT_AS, (pages * resource.getpagesize() + (64 << 20), resource.RLIM_INFINITY))
try:
    amberlode.report_text(text, figures=amberlode.Figures.ALL)
except MemoryError as e:
    print("MemoryError:", e)
    sys.exit(0)
sys.exit(1)
"""

    def test_raises_memory_error(self):
        done = subprocess.run([sys.executable, "-c", self.SCRIPT], capture_output=True,
                              text=True, env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout, "MemoryError: out of memory while analysing the family\n")

    @unittest.skipIf(_batch_seam is None, "the test module _batch_seam is not built")
    def test_check_many_raises_memory_error(self):
        # The seam's check of the text "out of memory" gives no verdict, as the library's
        # does when memory runs out: the batch raises, on any number of workers, and does
        # not hand the non-verdict back.
        families = [b"12 0"] * 300 + [b"out of memory"] + [b"12 5 2 0 3 0 4 1 6 5 12 7"] * 300
        for threads in (1, 4):
            with self.subTest(threads=threads):
                with self.assertRaisesRegex(MemoryError, "^out of memory$"):
                    _batch_seam.check_many(families, threads)
        self.assertEqual(_batch_seam.check_many([b"12 0"], 1), [amberlode.check_text(b"12 0")])

    def test_a_count_the_text_cannot_back_is_a_fail(self):
        # Room for the classes is not reserved for the count as written: the verdict is
        # the text's own, never an internal failure.
        v = amberlode.check_text(b"12 18446744073709551615")
        self.assertFalse(v)
        self.assertEqual(v.reason, "missing modulus n_1")


class CheckMany(unittest.TestCase):
    def test_agrees_with_single_checks(self):
        families = [text for text, *_ in CASES] + [(12, ERDOS), (12, ERDOS[:-1]), [6, [[2, 0]]]]
        # A generator: the batch takes any iterable, read once.
        verdicts = amberlode.check_many(family for family in families)
        expected = [amberlode.check_text(f) if isinstance(f, bytes) else
                    amberlode.check_classes(f[0], f[1]) for f in families]
        self.assertEqual(verdicts, expected)

    def test_many_batches(self):
        families = [(12, ERDOS[:i]) for i in range(6)] * 200
        verdicts = amberlode.check_many(families)
        self.assertEqual(len(verdicts), 1200)
        self.assertEqual(sum(map(bool, verdicts)), 200)
        self.assertEqual(amberlode.check_many([]), [])

    def test_threads_agree(self):
        families = [text for text, *_ in CASES] * 30 + [(12, ERDOS[:i]) for i in range(6)] * 50
        expected = [amberlode.check_text(f) if isinstance(f, bytes) else
                    amberlode.check_classes(*f) for f in families]
        for threads in (1, 2, 3, 16):
            with self.subTest(threads=threads):
                self.assertEqual(amberlode.check_many(iter(families), threads=threads), expected)

    def test_threads_argument(self):
        self.assertEqual(amberlode.check_many([b"12 0"], threads=None),
                         [amberlode.check_text(b"12 0")])
        bounds = "^threads must be between 1 and 2\\*\\*64 - 1$"
        for threads, error, message in (
                (0, ValueError, bounds), (-1, ValueError, bounds), (2**64, ValueError, bounds),
                (2**128, ValueError, bounds),
                (1.0, TypeError, "^threads must be an integer, not float$"),
                (True, TypeError, "^threads must be an integer, not bool$"),
                ("2", TypeError, "^threads must be an integer, not str$")):
            with self.subTest(threads=threads):
                with self.assertRaisesRegex(error, message):
                    amberlode.check_many([b"12 0"], threads=threads)

    def test_text_is_not_a_batch(self):
        # A text is one candidate: check_many does not take it character by character.
        for families in ("12 5 2 0 3 0 4 1 6 5 12 7", b"12 0", bytearray(b"12 0")):
            with self.subTest(families=families):
                with self.assertRaisesRegex(TypeError, "^families must be an iterable of "
                                                       "candidates, not .*check_text"):
                    amberlode.check_many(families)

    def test_a_failing_family_stops_the_batch(self):
        # The workers stop after the family they are checking; the next call is unharmed.
        families = [(12, ERDOS)] * 5000 + [(12, [(2, -1)])] + [(12, ERDOS)] * 5000
        with self.assertRaisesRegex(ValueError, "^family 5001: residue of class 1 must be "):
            amberlode.check_many(families, threads=4)
        self.assertEqual(amberlode.check_many([(12, ERDOS)] * 3, threads=4),
                         [amberlode.check_classes(12, ERDOS)] * 3)

    def test_errors_name_the_family(self):
        with self.assertRaisesRegex(TypeError, "family 2: "):
            amberlode.check_many(["12 0", 12])
        with self.assertRaisesRegex(ValueError, "family 1: modulus of class 2 must be nonneg"):
            amberlode.check_many([(12, [(2, 0), (-3, 0)])])
        with self.assertRaises(TypeError):
            amberlode.check_many(5)


class Arguments(unittest.TestCase):
    def test_wrong_types(self):
        for call in (
            lambda: amberlode.check_text(12),
            lambda: amberlode.check_text(None),
            lambda: amberlode.check_classes(12.0, ERDOS),
            lambda: amberlode.check_classes("12", ERDOS),
            lambda: amberlode.check_classes(12, 5),
            lambda: amberlode.check_classes(12, "2 0"),
            lambda: amberlode.check_classes(12, [(2, 0, 1)]),
            lambda: amberlode.check_classes(12, [2, 0]),
            lambda: amberlode.check_classes(12, [("2", 0)]),
            lambda: amberlode.check_classes(12, ERDOS, period_limit=1e8),
            lambda: amberlode.check_classes(12, ERDOS, 100),
            lambda: amberlode.report_classes(12, ERDOS, holes=2.0),
        ):
            with self.subTest(call=call):
                self.assertRaises(TypeError, call)

    def test_pairs(self):
        # A pair is a tuple, list or other sequence of two numbers; text (though bytes are
        # a sequence of numbers), a set (in no order of the caller's) and a dict are not.
        for pair in ((2, 0), [2, 0], range(2, 4, 2 - 2 + 1)):
            with self.subTest(pair=pair):
                self.assertIsNotNone(amberlode.check_classes(12, [pair]).line)
        for pair in (b"\x02\x00", bytearray(b"\x02\x00"), memoryview(b"\x02\x00"), "20",
                     {2, 0}, frozenset({2, 3}), {2: 0, 3: 1}, 2, None):
            with self.subTest(pair=pair):
                with self.assertRaisesRegex(TypeError, "^class 1 must be a \\(modulus, residue\\) "
                                                       "pair, not "):
                    amberlode.check_classes(12, [pair])
                with self.assertRaisesRegex(TypeError, "^family 1: class 1 must be a "):
                    amberlode.check_many([(12, [pair])])

    def test_exceptions_of_the_callers_iterables_pass_unchanged(self):
        def failing(error, first=(2, 0)):
            yield first
            raise error

        # int("x") in the caller's own generator is a ValueError, not a complaint about
        # the type of the generator.
        generator = ((int(n), int(a)) for n, a in [("2", "0"), ("3", "x")])
        with self.assertRaisesRegex(ValueError, "invalid literal for int"):
            amberlode.check_classes(12, generator)
        for error in (ValueError("mine"), KeyboardInterrupt(), MemoryError(), TypeError("mine")):
            for call in (lambda: amberlode.check_classes(12, failing(error)),
                         lambda: amberlode.report_classes(12, failing(error)),
                         lambda: amberlode.check_many([(12, failing(error))]),
                         lambda: amberlode.check_many(failing(error, b"12 0"))):
                with self.subTest(error=error, call=call):
                    with self.assertRaises(type(error)) as raised:
                        call()
                    self.assertIs(raised.exception, error)

        class Pairs:
            def __iter__(self):
                raise RuntimeError("no pairs today")

        with self.assertRaisesRegex(RuntimeError, "^no pairs today$"):
            amberlode.check_classes(12, Pairs())

    def test_messages_name_the_class(self):
        with self.assertRaisesRegex(TypeError, "^residue of class 2 must be an integer, not float$"):
            amberlode.check_classes(12, [(2, 0), (3, 0.0)])
        with self.assertRaisesRegex(TypeError, "^class 1 must be a \\(modulus, residue\\) pair"):
            amberlode.check_classes(12, [5])

    def test_out_of_range(self):
        # Each message says the bounds, as every option's does.
        for call, message in (
            (lambda: amberlode.check_classes(-1, ERDOS), "^cutoff must be nonnegative, not -1$"),
            (lambda: amberlode.check_classes(12, [(2, -1)]),
             "^residue of class 1 must be nonnegative, not -1$"),
            (lambda: amberlode.check_classes(12, [(2, -(2**200))]),
             "^residue of class 1 must be nonnegative, not -16069380442589902755"),
            (lambda: amberlode.check_text("12 0", work_budget=2**64),
             "^work_budget must be between 0 and 2\\*\\*64 - 1$"),
            (lambda: amberlode.report_text("12 0", holes=-1),
             "^holes must be between 0 and 2\\*\\*64 - 1$"),
            (lambda: amberlode.check_many(["12 0"], threads=2**64),
             "^threads must be between 1 and 2\\*\\*64 - 1$"),
        ):
            with self.subTest(message=message):
                self.assertRaisesRegex(ValueError, message, call)

    def test_one_bound_for_the_period_limit(self):
        # Every value out of range gets the same message; the C++ call would take a larger
        # value as 2^64 - 1, Python refuses it.
        for limit in (0, -1, 2**64, 2**128, 2**200):
            for call in (lambda: amberlode.check_text("12 0", period_limit=limit),
                         lambda: amberlode.check_many(["12 0"], period_limit=limit),
                         lambda: amberlode.report_text("12 0", period_limit=limit)):
                with self.subTest(limit=limit, call=call):
                    with self.assertRaisesRegex(ValueError, "^period_limit must be between 1 "
                                                            "and 2\\*\\*64 - 1$"):
                        call()
        self.assertTrue(amberlode.check_classes(12, ERDOS, period_limit=2**64 - 1))

    def test_numbers_beyond_128_bits_overflow(self):
        for call in (
            lambda: amberlode.check_classes(2**128, ERDOS),
            lambda: amberlode.check_classes(12, [(2**128, 0)]),
            lambda: amberlode.check_classes(12, [(2, 2**200)]),
        ):
            with self.subTest(call=call):
                self.assertRaisesRegex(OverflowError, "^[a-z 0-9]+ must be below 2\\*\\*128$", call)
        with self.assertRaisesRegex(OverflowError, "^family 2: modulus of class 1 must be below "):
            amberlode.check_many([(12, ERDOS), (12, [(2**128, 0)])])

    def test_default_limits_are_the_commands(self):
        text = b"200000000 1 100000007 0"
        self.assertEqual(amberlode.check_text(text, period_limit=100000000),
                         amberlode.check_text(text))
        self.assertEqual(amberlode.check_text(text, work_budget=0), amberlode.check_text(text))

    def test_periods_just_beyond_a_small_call(self):
        # A small call is first made under a lowered period limit; one that meets it is made
        # again under the caller's: the verdict never shows the lowered limit.
        for text, line in (
            (b"70000 1 65537 0", "FAIL: not a covering system: residue 1 modulo the common "
                                 "period 65537 is uncovered"),
            (b"70000 2 2 0 65537 0", "FAIL: not a covering system: residue 1 modulo the "
                                     "common period 131074 is uncovered"),
            (b"2000000 2 65537 0 65538 0",
             "FAIL: exact period 4295163906 exceeds checker safety limit 100000000; this "
             "checker rejects rather than samples"),
        ):
            with self.subTest(text=text):
                self.assertEqual(amberlode.check_text(text).line, line)
                fields = [int(f) for f in text.split()]
                pairs = list(zip(fields[2::2], fields[3::2]))
                self.assertEqual(amberlode.check_classes(fields[0], pairs).line, line)
                self.assertEqual(amberlode.check_many([text])[0].line, line)
        self.assertEqual(amberlode.check_text(b"70000 1 65537 0", period_limit=65536).line,
                         "FAIL: exact period 65537 exceeds checker safety limit 65536; this "
                         "checker rejects rather than samples")

    def test_period_limit(self):
        # A raised limit admits the period, and the sweep decides as without a limit.
        text = b"200000000 1 100000007 0"
        raised = amberlode.check_text(text, period_limit=2**27)
        self.assertEqual(raised.line, "FAIL: not a covering system: residue 1 modulo the "
                                      "common period 100000007 is uncovered")
        self.assertEqual((raised.rule, raised.period, raised.residue),
                         (Rule.UNCOVERED, 100000007, 1))


class Package(unittest.TestCase):
    def test_version_is_the_projects(self):
        import re

        cmake = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
        version = re.search(r"^project\(amberlode VERSION ([0-9.]+)", cmake, re.M).group(1)
        self.assertEqual(amberlode.__version__, version)

    def test_docstrings_everywhere(self):
        for name in amberlode.__all__:
            if name == "__version__":
                continue
            item = getattr(amberlode, name)
            with self.subTest(name=name):
                self.assertTrue(item.__doc__ and item.__doc__.strip())
            for attribute, value in vars(item).items() if isinstance(item, type) else ():
                if attribute.startswith("_") or not isinstance(value, property):
                    continue
                with self.subTest(name=f"{name}.{attribute}"):
                    self.assertTrue(value.__doc__ and value.__doc__.strip())

    def test_module_examples(self):
        import doctest

        failed, attempted = doctest.testmod(amberlode)
        self.assertGreater(attempted, 0)
        self.assertEqual(failed, 0)

    def test_stub_names_the_runtime(self):
        # Every class's attributes and every function's keywords, as the stub declares
        # them and as the module has them.
        import ast
        import re
        from pathlib import Path

        stub = ast.parse((Path(amberlode.__file__).parent / "__init__.pyi").read_text())
        declared = {node.name: node for node in stub.body
                    if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
        for name in ("Verdict", "ClassReport", "RuleBreak", "Report"):
            with self.subTest(name=name):
                in_stub = {item.name for item in declared[name].body
                           if isinstance(item, ast.FunctionDef) and not item.name.startswith("__")}
                in_stub |= {item.target.id for item in declared[name].body
                            if isinstance(item, ast.AnnAssign)}
                runtime = {a for a in dir(getattr(amberlode, name))
                           if not a.startswith("__") and a != "_pybind11_conduit_v1_"}
                self.assertEqual(in_stub, runtime)
        for name in ("check_text", "check_classes", "check_many", "report_text",
                     "report_classes"):
            with self.subTest(name=name):
                arguments = declared[name].args
                in_stub = [a.arg for a in arguments.args + arguments.kwonlyargs]
                signature = getattr(amberlode, name).__doc__.splitlines()[0]
                runtime = re.findall(r"(?:\(|, )(\w+): ", signature)
                self.assertEqual(in_stub, runtime)
        self.assertIs(amberlode.Figures, amberlode._enums.Figures)

    def test_stubs_ship_with_the_package(self):
        from pathlib import Path

        folder = Path(amberlode.__file__).parent
        self.assertTrue((folder / "py.typed").exists())
        self.assertTrue((folder / "__init__.pyi").exists())


if __name__ == "__main__":
    unittest.main()
