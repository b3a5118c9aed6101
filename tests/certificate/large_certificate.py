"""Writes a large family and its canonical certificate at leaf bound 1, for timing the
checker: random classes with moduli of at least MIN_MODULUS dividing L, added at holes
until they cover. The defaults give a certificate of 56311 bytes (INESSENTIAL 6, 639
classes, L = 110880) in a few seconds.

Usage: python3 large_certificate.py DIR [SEED L MIN_MODULUS]
  then: tools/amberlode-verify-certificate DIR/family.txt DIR/cert.txt
"""
import os
import random
import sys

from reference import produce


def large_family(seed=7, L=110880, least=120):
    """The classes (n, a), in the order they were added."""
    rng = random.Random(seed)
    divisors = [d for d in range(least, L + 1) if L % d == 0]
    classes, covered = [], bytearray(L)
    while 0 in covered:
        n = divisors[min(len(divisors) - 1, int(rng.expovariate(0.1)))]
        a = rng.choice([r for r in range(L) if not covered[r]]) % n
        if (n, a) not in classes:
            classes.append((n, a))
            covered[a::n] = b"\x01" * len(range(a, L, n))
    return classes


def main(folder, *family):
    classes = large_family(*family)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "family.txt"), "w") as f:
        f.write("%d %d\n" % (max(n for n, _ in classes), len(classes)))
        f.write("".join("%d %d\n" % c for c in classes))
    with open(os.path.join(folder, "cert.txt"), "w") as f:
        f.write(produce(classes, 1))


if __name__ == "__main__":
    main(sys.argv[1], *map(int, sys.argv[2:]))
