"""The report from Python: its fields on Erdős's covering and on failing families, the
JSON (as_dict is json.loads of to_json) against the schema, the text and the picture."""

import json
import os
import subprocess
import sys
import unittest

import amberlode
from amberlode import Figures, Kind, Rule
from support import ERDOS, ROOT

SCHEMA = ROOT / "doc" / "report-schema.json"


def witnesses(report):
    """(number, private_count, witness, contained_in) for each class."""
    return [(c.number, c.private_count, c.witness, c.contained_in) for c in report.classes]


def shrinks(report):
    """{number: (residue, modulus)} of the classes that can be shrunk."""
    return {c.number: (c.shrink_residue, c.shrink_modulus) for c in report.classes
            if c.shrinkable}


class ErdosCovering(unittest.TestCase):
    """0 (mod 2), 0 (mod 3), 1 (mod 4), 5 (mod 6), 7 (mod 12): a minimal covering, L = 12."""

    @classmethod
    def setUpClass(cls):
        cls.report = amberlode.report_text((ROOT / "examples" / "erdos-12.txt").read_bytes())

    def test_verdict(self):
        r = self.report
        self.assertIs(r.verdict.kind, Kind.PASS)
        self.assertEqual(r.line, amberlode.check_classes(12, ERDOS).line)
        self.assertEqual(r.status, 0)
        self.assertEqual(amberlode.report_classes(12, ERDOS).to_json(), r.to_json())

    def test_family(self):
        r = self.report
        self.assertTrue(r.analysed)
        self.assertEqual(r.rule_breaks, [])
        self.assertEqual((r.count, r.cutoff, r.period), (5, 12, 12))
        self.assertEqual((r.least_modulus, r.largest_modulus), (2, 12))
        self.assertEqual((r.density_numerator, r.density_denominator), (4, 3))
        self.assertTrue(r.density_decimal.startswith("1.33"), r.density_decimal)

    def test_coverage_and_multiplicity(self):
        r = self.report
        self.assertEqual((r.uncovered_count, r.covered_share, r.first_holes), (0, 1.0, []))
        self.assertEqual((r.hole_period, r.hole_class_count, r.hole_classes), (1, 0, []))
        self.assertEqual(r.multiplicity, [0, 8, 4])
        self.assertEqual((r.max_multiplicity, r.exact), (2, False))

    def test_classes(self):
        r = self.report
        self.assertEqual([(c.modulus, c.residue) for c in r.classes], ERDOS)
        self.assertEqual(witnesses(r), [(1, 4, 2, None), (2, 1, 3, None), (3, 1, 1, None),
                                        (4, 1, 11, None), (5, 1, 7, None)])
        self.assertEqual(shrinks(r), {2: (3, 12), 3: (1, 12), 4: (11, 12)})
        self.assertEqual(r.inessential, [])

    def test_irredundant(self):
        r = self.report
        self.assertTrue(r.covers)
        self.assertEqual(r.irredundant, [1, 2, 3, 4, 5])
        self.assertEqual(amberlode.check_text(r.irredundant_text), r.verdict)


class FailingFamilies(unittest.TestCase):
    def test_holes_and_a_contained_class(self):
        # 0 (mod 2), 0 (mod 4): the odd residues are uncovered, a class of period 2.
        r = amberlode.report_classes(4, [(2, 0), (4, 0)])
        self.assertEqual(r.line, "FAIL: not a covering system: residue 1 modulo the common "
                                 "period 4 is uncovered")
        self.assertEqual(r.status, 1)
        self.assertEqual(r.verdict.rule, Rule.UNCOVERED)
        self.assertEqual((r.period, r.uncovered_count, r.covered_share), (4, 2, 0.5))
        self.assertEqual(r.first_holes, [1, 3])
        self.assertEqual((r.hole_period, r.hole_class_count, r.hole_classes), (2, 1, [1]))
        self.assertEqual(r.multiplicity, [2, 1, 1])
        self.assertEqual(witnesses(r), [(1, 1, 2, None), (2, 0, None, 1)])
        self.assertEqual(shrinks(r), {1: (2, 4)})
        self.assertEqual(r.inessential, [2])
        self.assertFalse(r.covers)
        self.assertEqual(r.irredundant, [])

    def test_holes_cap(self):
        r = amberlode.report_classes(6, [(2, 0), (3, 0)], holes=1)
        self.assertEqual((r.uncovered_count, r.first_holes), (2, [1]))
        self.assertEqual((r.hole_period, r.hole_class_count, r.hole_classes), (6, 2, [1]))
        self.assertEqual(amberlode.report_classes(6, [(2, 0), (3, 0)]).first_holes, [1, 5])

    def test_inessential_class_and_irredundant_subfamily(self):
        # Erdős's covering with 1 (mod 8), which lies inside 1 (mod 4), as class 5.
        family = ERDOS[:4] + [(8, 1)] + ERDOS[4:]
        r = amberlode.report_classes(12, family)
        self.assertEqual(r.line, "FAIL: not minimal: removing class 1 (mod 8) still leaves a cover")
        self.assertEqual(r.period, 24)
        self.assertEqual(r.multiplicity, [0, 15, 7, 2])
        self.assertEqual(witnesses(r), [(1, 8, 2, None), (2, 2, 3, None), (3, 1, 13, None),
                                        (4, 2, 11, None), (5, 0, None, 3), (6, 2, 7, None)])
        self.assertEqual(r.inessential, [5])
        self.assertTrue(r.covers)
        self.assertEqual(r.irredundant, [1, 2, 3, 4, 6])
        passed = amberlode.check_text(r.irredundant_text)
        self.assertEqual((bool(passed), passed.count, passed.period), (True, 5, 12))

    def test_rule_breaks_are_analysed(self):
        # Sierpiński's covering repeats the modulus 64: the command refuses it, the report
        # still finds an exact cover.
        r = amberlode.report_text((ROOT / "examples" / "sierpinski-64.txt").read_bytes())
        self.assertEqual(r.line, "FAIL: moduli are not strictly increasing at class 7: 64 <= 64")
        self.assertTrue(r.analysed)
        self.assertEqual([(b.rule, b.classes) for b in r.rule_breaks],
                         [(Rule.NOT_INCREASING, [7])])
        self.assertEqual((r.period, r.multiplicity, r.exact), (64, [0, 64], True))
        self.assertEqual(r.irredundant, [1, 2, 3, 4, 5, 6, 7])

    def test_unanalysed_failure(self):
        r = amberlode.report_text(b"12 1 2 x")
        self.assertEqual(r.line, "FAIL: residue a_1 is not a nonnegative integer")
        self.assertFalse(r.analysed)
        self.assertEqual(r.verdict, amberlode.check_text(b"12 1 2 x"))


class Options(unittest.TestCase):
    def test_keywords(self):
        default = amberlode.report_classes(12, ERDOS[:-1]).to_json()
        for options in ({"holes": 10}, {"period_limit": 100000000}, {"work_budget": 2**28},
                        {"figures": Figures.DEFAULT},
                        {"figures": Figures.COVERAGE | Figures.CLASSES | Figures.SUBFAMILY}):
            with self.subTest(options=options):
                self.assertEqual(amberlode.report_classes(12, ERDOS[:-1], **options).to_json(),
                                 default)
                self.assertEqual(amberlode.report_text("12 4 2 0 3 0 4 1 6 5",
                                                       **options).to_json(), default)
        self.assertFalse(amberlode.report_classes(12, ERDOS).too_costly)
        self.assertIs(type(amberlode.report_classes(12, ERDOS).too_costly), bool)
        self.assertEqual(Figures.ALL.value, 15)
        self.assertEqual(Figures.DEFAULT.value, 7)

    def test_a_group_not_computed_is_none(self):
        # Above 2**20 residues the classes alone count no holes: the coverage figures are
        # None, never 0 or "covers".
        r = amberlode.report_classes(1048583, [(1048583, 0)], figures=Figures.CLASSES)
        for name in ("uncovered_count", "covered_share", "first_holes", "hole_period",
                     "hole_class_count", "hole_classes", "multiplicity", "max_multiplicity",
                     "exact", "covers", "irredundant", "irredundant_text"):
            with self.subTest(name):
                self.assertIsNone(getattr(r, name))
        self.assertEqual([c.private_count for c in r.classes], [1])
        self.assertNotIn("covers", r.as_dict())
        full = amberlode.report_classes(1048583, [(1048583, 0)])
        self.assertEqual((full.uncovered_count, full.covers), (1048582, False))
        coverage = amberlode.report_classes(1048583, [(1048583, 0)], figures=Figures.COVERAGE)
        self.assertIsNone(coverage.classes)
        self.assertIsNone(coverage.inessential)

    def test_the_picture_is_computed_when_drawn(self):
        # The default report holds no picture; to_svg() computes it, as if asked for.
        r = amberlode.report_classes(12, ERDOS)
        self.assertNotIn("picture", r.as_dict())
        pictured = amberlode.report_classes(12, ERDOS, figures=Figures.ALL)
        self.assertIn("picture", pictured.as_dict())
        self.assertEqual(r.to_svg(), pictured.to_svg())
        self.assertEqual(r._repr_svg_(), pictured.to_svg())
        text = amberlode.report_text("12 4 2 0 3 0 4 1 6 5")
        self.assertEqual(text.to_svg(),
                         amberlode.report_text("12 4 2 0 3 0 4 1 6 5", figures=Figures.ALL).to_svg())

    def test_refused_figures(self):
        # The groups are an amberlode.Figures flag: not its names, nor its bits as a number.
        for figures in ("coverage", {"coverage"}, [Figures.COVERAGE], 15, None, Kind.PASS):
            with self.subTest(figures=figures):
                with self.assertRaisesRegex(TypeError, "^figures must be amberlode.Figures"):
                    amberlode.report_classes(12, ERDOS, figures=figures)

    def test_a_small_call_past_the_lowered_limit(self):
        # Analysed through a repeated modulus, with a period above the lowered limit of a
        # small call: the report is the one of the caller's limit.
        r = amberlode.report_text(b"70000 3 2 0 65537 0 65537 1")
        self.assertEqual(r.line, "FAIL: moduli are not strictly increasing at class 3: "
                                 "65537 <= 65537")
        self.assertTrue(r.analysed)
        self.assertEqual((r.period, r.uncovered_count), (131074, 65535))
        self.assertEqual(r.to_json(), amberlode.report_classes(
            70000, [(2, 0), (65537, 0), (65537, 1)]).to_json())

    def test_every_rule_read_past_above_the_lowered_limit(self):
        # One row per way a small call can stop at its lowered limit (2**16) where the
        # caller's limit goes on: the report is the one of the caller's limit, text or
        # numbers alike.
        A = amberlode.Analysis
        rows = [
            ("modulus 1", b"70000 2 1 0 65537 0", A.ANALYSED),
            ("not increasing", b"70000 3 3 0 2 0 65537 0", A.ANALYSED),
            ("above the cutoff", b"65536 2 2 0 65537 0", A.ANALYSED),
            ("not canonical", b"70000 2 2 0 65537 65538", A.ANALYSED),
            ("uncovered", b"131072 1 131072 0", A.ANALYSED),
            ("period past the limit after a break", b"70000 4 3 0 2 0 99991 0 99989 0",
             A.PERIOD_TOO_LARGE),
            ("period past the limit", b"200000 2 65537 0 65539 0", A.PERIOD_TOO_LARGE),
        ]
        for name, text, analysis in rows:
            fields = [int(f) for f in text.split()]
            pairs = list(zip(fields[2::2], fields[3::2]))
            for r in (amberlode.report_text(text), amberlode.report_classes(fields[0], pairs)):
                with self.subTest(name):
                    self.assertIs(r.analysis, analysis)
                    self.assertEqual(r.analysed, analysis is A.ANALYSED)
                    self.assertEqual(r.line, amberlode.check_text(text).line)
                    if r.analysed:
                        self.assertGreater(r.period, 2**16)


class OutOfMemory(unittest.TestCase):
    """A report whose lists do not fit in the memory left raises MemoryError when they are
    read: the interpreter is not aborted (the first exception of a thread once needed
    memory of the loader, which aborts when it has none) and a list that cannot be
    allocated is not a RuntimeError. Each limit runs in a fresh interpreter, as only a
    thread's first exception can show the abort."""

    # 0 (mod 2) and 1 (mod 2^22): 2^21 - 1 holes, made under no limit; then the address
    # space is capped a few MB above what the process holds, and the holes are read.
    SCRIPT = """if True:
        import resource, sys
        import amberlode
        r = amberlode.report_text(b"4194304 2 2 0 4194304 1", holes=10**8)
        size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (size + (int(sys.argv[1]) << 20), -1))
        try:
            print(len(r.first_holes))
        except MemoryError:
            print("MemoryError")
    """

    def test_lists_that_do_not_fit_raise_memory_error(self):
        outcomes = []
        for megabytes in (16, 24, 32):
            with self.subTest(megabytes=megabytes):
                done = subprocess.run([sys.executable, "-c", self.SCRIPT, str(megabytes)],
                                      capture_output=True, text=True, check=False,
                                      env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertIn(done.stdout, ("MemoryError\n", "2097151\n"))
                outcomes.append(done.stdout)
        self.assertIn("MemoryError\n", outcomes)


class Formats(unittest.TestCase):
    FAMILIES = [(12, ERDOS), (12, ERDOS[:-1]), (4, [(2, 0), (4, 0)]), (12, [])]

    def reports(self):
        return [amberlode.report_classes(x, classes) for x, classes in self.FAMILIES]

    def test_as_dict_is_the_json(self):
        for r in self.reports():
            with self.subTest(line=r.line):
                self.assertEqual(r.as_dict(), json.loads(r.to_json()))
                self.assertIsInstance(r.as_dict(), dict)
                self.assertTrue(r.as_dict())

    def test_json_follows_the_schema(self):
        if not SCHEMA.exists():
            self.skipTest(f"{SCHEMA.relative_to(ROOT)} does not exist yet")
        schema = json.loads(SCHEMA.read_text(encoding="utf-8"))
        for r in self.reports():
            with self.subTest(line=r.line):
                errors = list(violations(r.as_dict(), schema, schema))
                self.assertEqual(errors, [])

    def test_text_and_picture(self):
        for r in self.reports():
            with self.subTest(line=r.line):
                self.assertTrue(str(r).startswith(r.line + "\n"))
                svg = r.to_svg()
                self.assertIn("<svg", svg)
                self.assertTrue(svg.rstrip().endswith("</svg>"))
                self.assertEqual(r._repr_svg_(), svg)
                self.assertEqual(repr(r), f"<Report {r.line}>")


def violations(value, schema, root, where="$"):
    """The places where `value` breaks `schema`: the JSON Schema keywords a report schema
    uses (type, enum, const, required, properties, additionalProperties, items, $ref,
    minimum), enough to catch a misnamed, missing or mistyped field."""
    if "$ref" in schema:
        target = root
        for part in schema["$ref"].lstrip("#/").split("/"):
            target = target[part]
        yield from violations(value, target, root, where)
        return
    types = schema.get("type")
    if types is not None:
        names = types if isinstance(types, list) else [types]
        checks = {"object": lambda v: isinstance(v, dict), "array": lambda v: isinstance(v, list),
                  "string": lambda v: isinstance(v, str), "boolean": lambda v: isinstance(v, bool),
                  "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
                  "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
                  "null": lambda v: v is None}
        if not any(checks[name](value) for name in names):
            yield f"{where}: {value!r} is not of type {types}"
            return
    if "enum" in schema and value not in schema["enum"]:
        yield f"{where}: {value!r} is not one of {schema['enum']}"
    if "const" in schema and value != schema["const"]:
        yield f"{where}: {value!r} is not {schema['const']!r}"
    if "minimum" in schema and isinstance(value, (int, float)) and value < schema["minimum"]:
        yield f"{where}: {value!r} is below {schema['minimum']}"
    if isinstance(value, dict):
        for name in schema.get("required", []):
            if name not in value:
                yield f"{where}: lacks {name!r}"
        properties = schema.get("properties", {})
        for name, item in value.items():
            if name in properties:
                yield from violations(item, properties[name], root, f"{where}.{name}")
            elif schema.get("additionalProperties") is False:
                yield f"{where}: has {name!r}, which the schema does not name"
    if isinstance(value, list) and isinstance(schema.get("items"), dict):
        for i, item in enumerate(value):
            yield from violations(item, schema["items"], root, f"{where}[{i}]")


if __name__ == "__main__":
    unittest.main()
