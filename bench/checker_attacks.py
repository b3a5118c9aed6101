#!/usr/bin/env python3
"""Writes hostile and large certificates for Erdős's covering (examples/erdos-12.txt) into
a folder, for timing tools/amberlode-verify-certificate on them (bench/README.md, "The
certificate checker on hostile certificates"). Each name says what the file holds:

  k-digits-N      a header whose K has N digits
  witness-digits-N  a witness of N digits
  split-keys-N    a split on 2 of N classes of modulus 2^20, without children
  split-power-E   a split on 2 of one class of modulus 2^E
  split-valid-N   a correct split on 2 of all N classes of modulus N, each child 0 (mod 1)

Usage: bench/checker_attacks.py FOLDER
"""
import os
import sys

HEAD = "covcert 1 5 12\nPASS\n"
WITNESSES = "W 2 3 1 11 7\n"
ROOT = "D 2 0 3 0 4 1 6 5 12 7\n"


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    for n in (10**5, 10**6, 2 * 10**6):
        files["k-digits-%d" % n] = "covcert 1 " + "1" * n + " 12\n"
    files["witness-digits-1000000"] = HEAD + "W " + "1" * 10**6 + " 3 1 11 7\n" + ROOT
    for n in (20000, 80000):
        files["split-keys-%d" % n] = HEAD + WITNESSES + "S 2 ; " + " ".join(
            "1048576 %d" % c for c in range(n)) + "\n"
    for e in (50000, 200000):
        # 2^E in decimal, written without Python's quadratic conversion: by halves.
        files["split-power-%d" % e] = HEAD + WITNESSES + "S 2 ; " + decimal(1 << e) + " 0\n"
    for e in (12, 13, 14, 16, 18):
        n = 1 << e
        files["split-valid-%d" % n] = HEAD + WITNESSES + "D 1 0\nS 2 " + " ".join(
            ["0"] * n) + " ; " + " ".join("%d %d" % (n, c) for c in range(n)) + "\n" + ROOT
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def decimal(n, width=0):
    """n in decimal (zero-padded to `width`), by halves around a power of ten."""
    if n < 10**1000:
        return str(n).zfill(width)
    half = (len(bin(n)) * 3 // 10) // 2  # about half the digits
    high, low = divmod(n, 10**half)
    return decimal(high, max(0, width - half)) + decimal(low, half)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(sys.argv[1])
