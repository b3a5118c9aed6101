#!/usr/bin/env python3
"""A local search for a covering system with amberlode.SearchState.

Every divisor d >= 3 of 120 gets a class with a random residue; then, again and again, a
random class is moved to a random residue when that leaves no more residues uncovered,
with a fresh start from new random residues every 2000 steps. Once nothing is uncovered,
classes with no residue of their own are dropped one by one, and the family is printed as
a candidate file that `amberlode` accepts:

    python3 examples/search/local_search.py > cover.txt && amberlode cover.txt
"""

import random
import sys

import amberlode

PERIOD = 120
LEAST = 3
STEPS_PER_START = 2000


def main(seed=1):
    rng = random.Random(seed)
    moduli = [d for d in range(LEAST, PERIOD + 1) if PERIOD % d == 0]
    state = amberlode.SearchState([(n, rng.randrange(n)) for n in moduli])
    step = 0
    while state.uncovered() > 0:
        step += 1
        if step % STEPS_PER_START == 0:
            for i, n in enumerate(moduli):
                state.move(i, rng.randrange(n))
        i = rng.randrange(len(moduli))
        a = rng.randrange(moduli[i])
        if state.delta(i, a) <= 0:
            state.move(i, a)
    # Minimal: drop the first class that covers nothing alone until none is left.
    while True:
        idle = [i for i in range(len(moduli)) if state.active(i) and state.private_count(i) == 0]
        if not idle:
            break
        state.set_active(idle[0], False)
    assert state.verdict(), state.verdict()
    classes = state.classes()
    lines = [f"{PERIOD} {len(classes)}"] + [f"{n} {a}" for n, a in classes]
    sys.stdout.write("\n".join(lines) + "\n")
    print(f"found after {step} steps", file=sys.stderr)


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
