"""The kinds of verdict, the rules that decide one, how far a report went and the groups of
figures of a report, as Python enumerations.

The values are the names the C++ library gives them (``Kind.PASS.value == "pass"``,
``Rule.NOT_MINIMAL.value == "not_minimal"``), which are also the names in the report's
JSON, so ``Rule(name)`` reads one back.
"""

import enum


class Kind(enum.Enum):
    """What a check concluded."""

    PASS = "pass"
    """A minimal covering system: ``count``, ``cutoff`` and ``period`` are set."""
    FAIL = "fail"
    """Rejected: ``reason`` is the text the command prints behind ``FAIL:``."""
    INTERNAL = "internal"
    """No verdict could be reached (memory ran out); raised as MemoryError, never returned."""


class Rule(enum.Enum):
    """The rule that decided a verdict; ``NONE`` for a pass.

    Each member's docstring is the start of the reason the command gives for it.
    """

    NONE = "none"
    """A pass: no rule was broken."""
    NOT_UTF8 = "not_utf8"
    """stream did not contain valid UTF-8"""
    MISSING_FIELD = "missing_field"
    """missing {field}"""
    NOT_INTEGER = "not_integer"
    """{field} is not a nonnegative integer"""
    COUNT_TOO_LARGE = "count_too_large"
    """k does not fit in memory index type"""
    MODULUS_TOO_SMALL = "modulus_too_small"
    """class {i} has modulus {n} <= 1"""
    NOT_INCREASING = "not_increasing"
    """moduli are not strictly increasing at class {i}: ..."""
    ABOVE_CUTOFF = "above_cutoff"
    """class {i} has modulus {n} above cutoff {x}"""
    NOT_CANONICAL = "not_canonical"
    """class {i} is not canonical: ..."""
    LCM_OVERFLOW = "lcm_overflow"
    """least common multiple overflows 128-bit exact arithmetic"""
    PERIOD_TOO_LARGE = "period_too_large"
    """exact period {L} exceeds checker safety limit {limit}; ..."""
    TOO_COSTLY = "too_costly"
    """exact period {L} is too costly to decide within the work budget; ..."""
    EXTRA_TOKEN = "extra_token"
    """unexpected extra token {quoted}"""
    EMPTY_FAMILY = "empty_family"
    """an empty family cannot cover the integers"""
    UNCOVERED = "uncovered"
    """not a covering system: residue {r} modulo ... {L} is uncovered"""
    NOT_MINIMAL = "not_minimal"
    """not minimal: removing class {a} (mod {n}) still leaves a cover"""


class Analysis(enum.Enum):
    """How far a report went beyond its verdict; every member but ``ANALYSED`` leaves the
    verdict alone."""

    ANALYSED = "analysed"
    """The figures asked for are computed."""
    VERDICT_ONLY = "verdict_only"
    """The family breaks a rule the report does not read past, or has no class."""
    PERIOD_TOO_LARGE = "period_too_large"
    """The common period is above the period limit."""
    TOO_COSTLY = "too_costly"
    """The analysis would cost more than the work budget."""
    OUT_OF_MEMORY = "out_of_memory"
    """The analysis ran out of memory; raised as MemoryError, never returned."""


class Figures(enum.Flag):
    """The groups of figures a report computes; unless told, a report computes ``DEFAULT``,
    every group but the picture's, which ``to_svg()`` (and a notebook's display) computes
    when it draws.

    Combine them with ``|``: ``figures=Figures.COVERAGE | Figures.CLASSES`` computes
    those two groups and pays for those alone; the attributes of the others are ``None``.
    The values are the library's bits.
    """

    COVERAGE = 1
    """The uncovered count and share, the first holes, the hole period and classes, the
    multiplicities and the exact flag."""
    CLASSES = 2
    """Each class's private count, witness, containing class and subclass; the inessential
    classes."""
    SUBFAMILY = 4
    """The irredundant subfamily (it needs the coverage figures, which come with it)."""
    PICTURE = 8
    """The data the picture (``to_svg``) is drawn from."""
    ALL = 15
    """Every group."""
    DEFAULT = 7
    """The coverage figures, the classes and the subfamily: the default."""
