"""The cost of SearchState's calls from Python beside their cost in C++.

    python3 bench/search_python_bench.py [--repeat N] [--seconds S]

with the package importable (PYTHONPATH set to a build tree's python folder). On the
divisors from 5 of 720720 (counts per residue) and on the same family lifted by a prime
factor 17 past 2^22 (counts through the split), it times calls whose C++ work is a few
nanoseconds (uncovered(), and delta(i, a) with a the residue class i is on), which give
the binding's own cost, then delta and move at random classes and residues, whose medians
bench/search_bench (delta/..., move/...) gives for C++. Prints the best of the repeats, in
microseconds per call.
"""

import argparse
import random
import statistics
import sys
import time
import timeit

import amberlode


def local_family(lift=1):
    rng = random.Random(720720)
    period = 720720 * lift
    return [(d, rng.randrange(d)) for d in range(5, period + 1) if period % d == 0]


def best(call, repeat, seconds):
    timer = timeit.Timer(call)
    number, elapsed = timer.autorange()
    number = max(1, int(number * seconds / max(elapsed, 1e-9)))
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e6


def median_each(calls):
    times = []
    for call in calls:
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1e6)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=0.3)
    args = parser.parse_args()
    print(f"amberlode {amberlode.__version__}, Python {sys.version.split()[0]}")
    for name, classes, options in [
        ("LOCAL-720720", local_family(), {}),
        ("LOCAL-720720*17", local_family(17), {"period_limit": 2**64 - 1}),
    ]:
        state = amberlode.SearchState(classes, **options)
        i = len(classes) // 2
        a = state.residue(i)
        print(f"{name}: {len(state)} classes, L = {state.period}, per residue: "
              f"{state.per_residue}")
        cases = [
            ("uncovered()", state.uncovered),
            ("delta(i, residue(i)), no work", lambda: state.delta(i, a)),
            ("residue(i)", lambda: state.residue(i)),
        ]
        for label, call in cases:
            print(f"  {label:40} {best(call, args.repeat, args.seconds):8.3f} us")
        rng = random.Random(25)
        steps = [(j, rng.randrange(classes[j][0]))
                 for j in (rng.randrange(len(classes)) for _ in range(2000 if state.per_residue else 20))]
        print(f"  {'delta, median of random steps':40} "
              f"{median_each([lambda j=j, r=r: state.delta(j, r) for j, r in steps]):8.3f} us")
        print(f"  {'move, median of random steps':40} "
              f"{median_each([lambda j=j, r=r: state.move(j, r) for j, r in steps]):8.3f} us")
    erdos = [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)]
    local = local_family()
    print(f"  {'check_classes(12, erdos)':40} "
          f"{best(lambda: amberlode.check_classes(12, erdos), args.repeat, args.seconds):8.3f} us")
    print(f"  {'check_classes(720720, LOCAL-720720)':40} "
          f"{best(lambda: amberlode.check_classes(720720, local), args.repeat, args.seconds):8.3f} us")
    print(f"  {'uncovered_count(LOCAL-720720)':40} "
          f"{best(lambda: amberlode.uncovered_count(local), args.repeat, args.seconds):8.3f} us")


if __name__ == "__main__":
    main()
