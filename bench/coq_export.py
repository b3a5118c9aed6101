#!/usr/bin/env python3
"""The Coq proof that a tower of Erdos's cover passes, written with Python's integers, for
towers beyond the command's 128-bit reach (above 10^40 in the Coq figures of
bench/README.md). The proof is laid out as amberlode-report --coq lays it out: the family,
the witnesses, and a split on the smallest prime of each node's period, with nodes
shared, classes inside another class dropped, and each child class hinted with the
position of the class it maps into. The cutoff and the period limit of the theorem are
the tower's period.

    coq_export.py LEVELS > tower.v      Erdos's cover nested LEVELS times: period 12^LEVELS
"""
import math
import sys

ERDOS = [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)]
ERDOS_WITNESSES = [2, 3, 1, 11, 7]


def smallest_prime(n):
    p = 2
    while p * p <= n:
        if n % p == 0:
            return p
        p += 1
    return n


def reduce(cs):
    """Sorted, without repeats and without classes inside another; [(1, 0)] when whole."""
    cs = sorted(set(cs))
    if cs and cs[0][0] == 1:
        return [(1, 0)]
    kept = []
    for n, a in cs:
        if not any(n % m == 0 and a % m == b for m, b in kept):
            kept.append((n, a))
    return kept


class Proof:
    def __init__(self):
        self.nodes = []  # (classes, m, [(kid number, hints)])
        self.numbers = {}

    def prove(self, cs):
        key = tuple(cs)
        if key in self.numbers:
            return self.numbers[key]
        if cs == [(1, 0)]:
            entry = (cs, None, None)
        else:
            period = 1
            for n, _ in cs:
                period = math.lcm(period, n)
            if period == 1:
                raise ValueError("a node does not cover")
            p = smallest_prime(period)
            kids = []
            for t in range(p):
                child = {}
                for j, (n, a) in enumerate(cs):
                    if n % p == 0:
                        if a % p == t:
                            c = (n // p, (a - t) // p)
                        else:
                            continue
                    else:
                        c = (n, (a - t) * pow(p, -1, n) % n)
                    child.setdefault(c, j)
                kept = reduce(list(child))
                kids.append((self.prove(kept), [child[c] for c in kept]))
            entry = (cs, p, kids)
        self.nodes.append(entry)
        self.numbers[key] = len(self.nodes)
        return len(self.nodes)


def classes_text(cs):
    return "[" + "; ".join("(%d, %d)" % c for c in cs) + "]"


def write(cutoff, limit, family, witnesses):
    proof = Proof()
    proof.prove(reduce(family))
    period = 1
    for n, _ in family:
        period = math.lcm(period, n)
    out = ["(* The verdict of amberlode on a family of residue classes, as a theorem for Coq's",
           "   kernel: coqc -Q DIR Amberlode FILE.v, where DIR holds the compiled library. *)",
           "From Coq Require Import ZArith List.",
           "From Amberlode Require Import Statement Check.",
           "Import ListNotations.", "Open Scope Z_scope.", "",
           "Definition family : list (Z * Z) := [",
           ";\n".join("  (%d, %d)" % c for c in family) + "].", "",
           "Definition witnesses : list Z := [" + "; ".join(map(str, witnesses)) + "].", "",
           "Definition proof : list node := ["]
    items = []
    for cs, m, kids in proof.nodes:
        if m is None:
            items.append("  leaf " + classes_text(cs))
        else:
            ks = "; ".join("(%d, [%s])" % (k, "; ".join(map(str, hs))) for k, hs in kids)
            items.append("  split %s %d [%s]" % (classes_text(cs), m, ks))
    out.append(";\n".join(items) + "].")
    arguments = "%d %d %d family" % (cutoff, limit, period)
    out += ["", "Theorem verdict : pass %s." % arguments, "Proof.",
            "  apply (check_pass_sound %s witnesses proof)." % arguments,
            "  vm_cast_no_check (@eq_refl bool true).", "Qed.", ""]
    return "\n".join(out)


def tower(levels):
    """Erdos's cover with its last class replaced by the cover scaled into it, again and
    again; the witnesses scale with it."""
    family, witnesses = [], []
    base, offset = 1, 0
    for level in range(levels):
        last = level == levels - 1
        for (n, a), w in zip(ERDOS if last else ERDOS[:-1], ERDOS_WITNESSES):
            family.append((base * n, offset + base * a))
            witnesses.append(offset + base * w)
        offset += base * 7
        base *= 12
    return family, witnesses


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit(__doc__)
    family, witnesses = tower(int(sys.argv[1]))
    period = family[-1][0]
    sys.stdout.write(write(period, period, family, witnesses))


if __name__ == "__main__":
    main()
