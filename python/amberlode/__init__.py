"""amberlode: an exact checker for candidate covering systems.

A candidate is a cutoff x and k residue classes a (mod n). It passes when the classes are
canonical (1 < n <= x, a < n), their moduli strictly increase, their common period L is at
most 100000000, every residue modulo L is covered and every class is essential. Every
number is exact; the verdicts are byte for byte those of the command ``amberlode``.

>>> import amberlode
>>> v = amberlode.check_classes(12, [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)])
>>> bool(v), v.period
(True, 12)
>>> print(amberlode.check_text("12 4 2 0 3 0 4 1 6 5"))
FAIL: not a covering system: residue 7 modulo the common period 12 is uncovered

check_many checks an iterable of candidates on several threads. Every call releases the
GIL while the library works, and a long one answers Ctrl-C at once.

SearchState holds a family whose residues change, for a search: the uncovered count, the
change of moving one class (delta), move, the count at every residue of one class (gains,
best_residue), set_active, and the report's private counts, holes and verdict, exact for
the current residues; uncovered_count gives the count of a family in one call. Its steps
on classes of at most 2**16 residues keep the GIL, which costs less than releasing it.

search finds residues for given moduli whose classes cover, or proves that none do, as
the command amberlode-search does; Ctrl-C raises KeyboardInterrupt carrying the stopped
SearchResult as its attribute ``result``.
"""

from ._core import (
    ClassReport,
    Report,
    RuleBreak,
    SearchResult,
    SearchState,
    Verdict,
    __version__,
    certificate_classes,
    certificate_coq,
    certificate_text,
    check_classes,
    check_many,
    check_text,
    coq_text,
    report_classes,
    report_text,
    search,
    uncovered_count,
)
from ._enums import Analysis, Figures, Kind, Rule

__all__ = [
    "Analysis",
    "ClassReport",
    "Figures",
    "Kind",
    "Report",
    "Rule",
    "RuleBreak",
    "SearchResult",
    "SearchState",
    "Verdict",
    "__version__",
    "certificate_classes",
    "certificate_coq",
    "certificate_text",
    "check_classes",
    "check_many",
    "check_text",
    "coq_text",
    "report_classes",
    "report_text",
    "search",
    "uncovered_count",
]
