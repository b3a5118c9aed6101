#!/usr/bin/env python3
"""The Coq proof of a covering family's verdict, written with Python's integers, for
families beyond the command's 128-bit reach (the Erdos towers above 10^40 of the Coq
figures in bench/README.md). It writes the same proof as amberlode-report --coq: the
family, the witnesses, and a split on the smallest prime of each node's period, with
nodes shared, classes inside another class dropped, and each child class hinted with
the position of the class it maps into.

    coq_export.py tower LEVELS > tower.v      Erdos's cover nested LEVELS times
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


def write(name, cutoff, limit, family, witnesses, root):
    proof = Proof()
    root_number = proof.prove(reduce(root))
    assert root_number == len(proof.nodes)
    period = 1
    for n, _ in family:
        period = math.lcm(period, n)
    out = ["From Coq Require Import ZArith List.",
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
    out += ["", "Theorem %s : pass %d %d %d family." % (name, cutoff, limit, period),
            "Proof.",
            "  apply (check_pass_sound %d %d %d family witnesses proof)." % (cutoff, limit, period),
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
    if len(sys.argv) == 3 and sys.argv[1] == "tower":
        family, witnesses = tower(int(sys.argv[2]))
        cutoff = family[-1][0]
        sys.stdout.write(write("tower", cutoff, cutoff, family, witnesses, family))
    elif len(sys.argv) == 3:
        # FAMILY CERT: a candidate file and its certificate (for the witnesses)
        tokens = open(sys.argv[1]).read().split()
        cutoff, k = int(tokens[0]), int(tokens[1])
        family = [(int(tokens[2 + 2 * i]), int(tokens[3 + 2 * i])) for i in range(k)]
        w = next(l for l in open(sys.argv[2]) if l.startswith("W ")).split()[1:]
        sys.stdout.write(write("verdict", cutoff, 100000000, family, list(map(int, w)), family))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
