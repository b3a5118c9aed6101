"""What a check costs from Python beside the same check in C++: check_classes on every
divisor from 5 of a period, residue (d * d // 3 + 7) % d (bench/library_bench's
BM_CheckClasses_Divisors makes the same families), at L = 720720, above 2^22 and near 10^8.

    python3 bench/python_overhead.py [--repeat N] [--seconds S]

with the package importable (PYTHONPATH set to a build tree's python folder). For each
family it prints, in microseconds per call and the best of the repeats: the check, and the
same call refused at once (period_limit=1, so the library reads one class): what reading
the Python pairs and the call itself cost around the library's work.
"""

import argparse
import sys
import timeit

import amberlode


def divisor_family(period):
    return [(d, (d * d // 3 + 7) % d) for d in range(5, period + 1) if period % d == 0]


def best(call, repeat, seconds):
    timer = timeit.Timer(call)
    number, elapsed = timer.autorange()
    number = max(1, int(number * seconds / max(elapsed, 1e-9)))
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=0.3)
    args = parser.parse_args()
    print(f"amberlode {amberlode.__version__}, Python {sys.version.split()[0]}")
    for period in (720720, 12252240, 99459360):
        family = divisor_family(period)
        check = best(lambda: amberlode.check_classes(period, family), args.repeat, args.seconds)
        refused = best(lambda: amberlode.check_classes(period, family, period_limit=1),
                       args.repeat, args.seconds)
        print(f"L={period:<9} k={len(family):<4} check_classes {check:9.3f} us"
              f"   refused at once {refused:8.3f} us")


if __name__ == "__main__":
    main()
