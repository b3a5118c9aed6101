"""The cost of a check from Python: check_classes and check_text on Erdős's covering,
timed with timeit, beside the same check through check_many, and a larger check in one
thread and in several.

    python3 bench/python_bench.py [--repeat N] [--seconds S] [--threads N]

with the package importable (an environment it is installed in, or PYTHONPATH set to a
build tree's python folder). Prints the best of the repeats (each about S seconds), per
family, in microseconds.
"""

import argparse
import concurrent.futures
import sys
import timeit
from pathlib import Path

import amberlode

ERDOS = [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)]
ERDOS_TEXT = "12 5 2 0 3 0 4 1 6 5 12 7"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=0.5)
    parser.add_argument("--threads", type=int, default=4)
    args = parser.parse_args()

    assert amberlode.check_classes(12, ERDOS)
    batch = [(12, ERDOS)] * 1000
    # A larger family, whose check outweighs the call: 53 classes, L = 5040.
    larger = (Path(__file__).resolve().parent.parent / "examples" / "least-modulus-6.txt").read_bytes()
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.threads)
    larger_batch = [larger] * 100
    batches = [larger_batch] * (4 * args.threads)

    def threaded():
        # Each thread checks batches with the GIL released, beside the others.
        list(pool.map(amberlode.check_many, batches))
    cases = [
        ("check_classes(12, erdos)", lambda: amberlode.check_classes(12, ERDOS), 1),
        ("check_text(erdos_text)", lambda: amberlode.check_text(ERDOS_TEXT), 1),
        ("check_many([(12, erdos)] * 1000), per family", lambda: amberlode.check_many(batch),
         len(batch)),
        ("check_text(least_modulus_6)", lambda: amberlode.check_text(larger), 1),
        (f"  the same in {args.threads} threads (wall time)", threaded,
         len(larger_batch) * len(batches)),
    ]
    print(f"amberlode {amberlode.__version__}, Python {sys.version.split()[0]}")
    for name, call, per in cases:
        timer = timeit.Timer(call)
        # Enough calls for about args.seconds per repeat.
        number, elapsed = timer.autorange()
        number = max(1, int(number * args.seconds / max(elapsed, 1e-9)))
        best = min(timer.repeat(repeat=args.repeat, number=number))
        print(f"{name:48} {best / number / per * 1e6:8.3f} us")


if __name__ == "__main__":
    main()
