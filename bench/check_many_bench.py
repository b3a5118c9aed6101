"""check_many on threads against a plain loop: 10 000 mid-size families, checked one call at
a time in a loop, then by check_many with 1, 2 and 4 threads and with its default (the CPUs
the process may use).

    python3 bench/check_many_bench.py [--families N] [--repeat R] [--threads 1,2,4]
    python3 bench/check_many_bench.py --only loop|many [--kind pairs|texts] [--threads 4]

with the package importable (an environment it is installed in, or PYTHONPATH set to a
build tree's python folder). Run it under `taskset -c 0-3` for the figures of 4 CPUs.
The families are greedy covers by every divisor above 1 of the periods 5040, 10080, 27720
and 55440 (59 to 119 classes; the checker finds each not minimal, after sweeping its whole
period), and the same with one residue left uncovered, as (cutoff, classes) pairs and as
candidate texts. Prints the best of R repeats, per family, in microseconds, and the
speed-up over the loop. With --only, checks the families once, by the loop or by
check_many (with the first --threads), and prints nothing: a whole process to time from
outside, e.g. one against the other with `/usr/bin/time` or hyperfine.
"""

import argparse
import os
import sys
import time

import amberlode

PERIODS = (5040, 10080, 27720, 55440)


def greedy_cover(period, hole=None):
    """Every divisor above 1 of `period` as a modulus, each residue chosen in turn to cover
    the most residues not yet covered (never `hole`): a (cutoff, classes) pair."""
    covered = bytearray(period)
    if hole is not None:
        covered[hole] = 1
    classes = []
    for n in (d for d in range(2, period + 1) if period % d == 0):
        choices = [r for r in range(n) if hole is None or hole % n != r]
        best = max(choices, key=lambda r: (covered[r::n].count(0), -r))
        classes.append((n, best))
        covered[best::n] = b"\x01" * (period // n)
    return period, classes


def as_text(family):
    cutoff, classes = family
    return f"{cutoff} {len(classes)} " + " ".join(f"{n} {a}" for n, a in classes)


def best_time(call, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--families", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--threads", default="1,2,4")
    parser.add_argument("--only", choices=("loop", "many"))
    parser.add_argument("--kind", choices=("pairs", "texts"), default="pairs")
    args = parser.parse_args()

    bases = [greedy_cover(p) for p in PERIODS] + [greedy_cover(p, hole=p // 2 + 1) for p in PERIODS]
    base_texts = [as_text(family) for family in bases]
    pairs = [bases[i % len(bases)] for i in range(args.families)]
    texts = [base_texts[i % len(bases)] for i in range(args.families)]
    counts = [int(t) for t in args.threads.split(",")]
    if args.only:
        families = pairs if args.kind == "pairs" else texts
        if args.only == "many":
            amberlode.check_many(families, threads=counts[0])
        elif args.kind == "pairs":
            [amberlode.check_classes(*family) for family in families]
        else:
            [amberlode.check_text(family) for family in families]
        return
    expected = [amberlode.check_classes(*family) for family in pairs]
    assert amberlode.check_many(texts) == expected == amberlode.check_many(pairs)

    cpus = len(os.sched_getaffinity(0))
    print(f"amberlode {amberlode.__version__}, Python {sys.version.split()[0]}, "
          f"{cpus} CPUs for this process, {args.families} families, best of {args.repeat}")
    for kind, families, one in (
        ("pairs", pairs, lambda family: amberlode.check_classes(*family)),
        ("texts", texts, amberlode.check_text),
    ):
        loop = best_time(lambda: [one(family) for family in families], args.repeat)
        print(f"{kind}: loop of single calls {loop / len(families) * 1e6:8.2f} us")
        for threads in counts + [None]:
            many = best_time(lambda: amberlode.check_many(families, threads=threads), args.repeat)
            name = f"check_many, threads={threads}" if threads else f"check_many, default ({cpus})"
            print(f"{kind}: {name:28} {many / len(families) * 1e6:8.2f} us  "
                  f"{loop / many:5.2f}x the loop")


if __name__ == "__main__":
    main()
