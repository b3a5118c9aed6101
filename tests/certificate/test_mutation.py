"""Whatever the checker accepts states a true verdict. Random small families get their
true verdict by brute force and a canonical certificate from the reference producer at a
small leaf bound (so that splits occur); the certificate must be accepted exactly when
the verdict holds (a PASS also needs the command's admission rules). Then certificates
and families are damaged at random (tokens changed, deleted, duplicated, swapped; lines
deleted, duplicated, swapped; bytes inserted) or forged for another verdict from plausible
parts, and every pair the checker accepts must state a verdict that brute force confirms. Nothing may raise but the checker's own
rejection.

The run takes about AMBERLODE_CERT_FUZZ_SECONDS seconds (default 3), from the seed
AMBERLODE_CERT_FUZZ_SEED (default 20); a run given a length prints its figures on standard error.
"""
import os
import random
import sys
import time
import unittest

from large_certificate import large_family
from reference import ROOT, Truth, load_checker, produce, proof

checker = load_checker()
SECONDS = float(os.environ.get("AMBERLODE_CERT_FUZZ_SECONDS", "3"))
SEED = int(os.environ.get("AMBERLODE_CERT_FUZZ_SEED", "20"))
PERIODS = [6, 12, 12, 24, 30, 36, 48, 60, 72, 90, 120, 144, 180, 240, 360, 720, 1260, 2520]
JUNK = ["0", "1", "2", "3", "-1", "+1", "01", ";", "S", "D", "W", "PASS", "HOLE",
        "INESSENTIAL", "covcert", "#", "x", "\u0662", "340282366920938463463374607431768211456"]


def text_of(cutoff, classes):
    return "%d %d\n" % (cutoff, len(classes)) + "".join("%d %d\n" % c for c in classes)


def example_families():
    """The examples' families with a small period, as (cutoff, classes)."""
    found = []
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        if name.endswith(".txt"):
            with open(os.path.join(ROOT, "examples", name)) as f:
                fields = [int(x) for x in f.read().split()]
            classes = list(zip(fields[2::2], fields[3::2]))
            if Truth(classes).L <= 2520:
                found.append((fields[0], classes))
    return found


def random_family(rng):
    """Random classes that cover a random period, or nearly: then varied so that every
    verdict occurs. As (cutoff, classes)."""
    L = rng.choice(PERIODS)
    divisors = [d for d in range(1, L + 1) if L % d == 0]
    distinct = rng.random() < 0.5  # then irredundant and sorted: mostly a PASS
    classes, covered = [], bytearray(L)
    while 0 in covered and len(classes) < 24:
        holes = [r for r in range(L) if not covered[r]]
        if distinct:  # a small unused modulus, at the residue of the most holes of a few
            free = [d for d in divisors[1:] if d not in {n for n, _ in classes}]
            if not free:
                break
            n = free[min(len(free) - 1, int(rng.expovariate(0.7)))]
            a = max((rng.choice(holes) % n for _ in range(4)),
                    key=lambda a: sum(1 for r in range(a, L, n) if not covered[r]))
        else:
            n = rng.choice(divisors[1:max(4, len(divisors) // 2)] if rng.random() < 0.95
                           else divisors[:2])
            a = rng.choice(holes) % n
        classes.append((n, a))
        covered[a::n] = b"\x01" * len(range(a, L, n))
    kind = rng.random()
    if distinct:
        while True:
            truth = Truth(classes)
            if truth.holes or all(truth.essential):
                break
            del classes[truth.essential.index(False)]
        classes.sort()
    elif kind < 0.4 and len(classes) > 1:  # a class left out: often a hole
        del classes[rng.randrange(len(classes))]
    elif kind < 0.6:
        rng.shuffle(classes)
    cutoff = max([n for n, _ in classes] + [1]) + rng.choice([0, 0, 0, 0, 1, -1])
    return cutoff, classes


def damaged(rng, text):
    """The text with one to three random changes to its tokens, lines or bytes."""
    lines = [line.split(" ") for line in text.rstrip("\n").split("\n")]
    pool = [t for line in lines for t in line] + JUNK
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        op = rng.randrange(10)
        i = rng.randrange(len(lines))
        line = lines[i]
        j = rng.randrange(len(line) + 1)
        if op == 0 and j < len(line):  # another number, or any token
            token = line[j]
            line[j] = rng.choice([str(int(token) + rng.choice([-1, 1])) if token.isdigit() and
                                  token.isascii() else token, str(rng.randrange(40)),
                                  rng.choice(pool)])
        elif op == 1 and j < len(line):
            del line[j]
        elif op == 2 and j < len(line):
            line.insert(j, line[j])
        elif op == 3:
            line.insert(j, rng.choice(pool))
        elif op == 4:
            k = rng.randrange(len(lines))
            a, b = rng.randrange(len(line) + 1), rng.randrange(len(lines[k]) + 1)
            if a < len(line) and b < len(lines[k]):
                line[a], lines[k][b] = lines[k][b], line[a]
        elif op == 5 and len(lines) > 1:
            del lines[i]
        elif op == 6:
            lines.insert(rng.randrange(len(lines) + 1), list(line))
        elif op == 7:
            k = rng.randrange(len(lines))
            lines[i], lines[k] = lines[k], lines[i]
        elif op == 8:
            lines.insert(i, [])
    data = ("\n".join(" ".join(line) for line in lines) + "\n").encode()
    if rng.random() < 0.05:
        at = rng.randrange(len(data) + 1)
        data = data[:at] + bytes([rng.randrange(256)]) + data[at:]
    return data


def forged(rng, classes, truth, leaf):
    """A certificate for another verdict, made of plausible parts: witnesses drawn from
    their classes, and the proof for the family or for it without some class."""
    k, L = len(classes), truth.L
    claim = rng.choice(["PASS", "INESSENTIAL %d" % rng.randint(1, max(k, 1)),
                        "HOLE %d" % rng.randrange(L)])
    lines = ["covcert 1 %d %d" % (k, L), claim]
    if claim.startswith("HOLE"):
        return lines
    left_out = int(claim.split()[1]) if claim.startswith("INESSENTIAL") else 0
    witnesses = [a + n * rng.randrange(L // n) for n, a in classes[:left_out - 1 or k]]
    lines.append(" ".join(["W"] + [str(w) for w in witnesses]))
    without = rng.choice([0, left_out, rng.randint(1, max(k, 1))])
    return lines + proof([c for j, c in enumerate(classes, 1) if j != without], leaf)


def plain_family(data):
    """A damaged family as (cutoff, classes), read plainly; None if it is not that."""
    try:
        fields = [int(x) for x in data.decode().split()]
    except (UnicodeDecodeError, ValueError):
        return None
    if len(fields) < 2 or len(fields) != 2 + 2 * fields[1]:
        return None
    return fields[0], list(zip(fields[2::2], fields[3::2]))


class Mutation(unittest.TestCase):
    def test_accepted_verdicts_are_true(self):
        rng = random.Random(SEED)
        stop = time.monotonic() + SECONDS
        figures = dict(families=0, with_splits=0, certificates_bytes=0, damaged=0,
                       accepted=0, damaged_families=0, families_accepted=0)
        verdicts = {}
        examples = example_families()
        while time.monotonic() < stop or figures["families"] < len(examples):
            index = figures["families"]
            cutoff, classes = examples[index] if index < len(examples) else random_family(rng)
            figures["families"] += 1
            truth = Truth(classes)
            family = text_of(cutoff, classes).encode()
            leaf = rng.choice([1, 2, 3, 4, 6, 8, 12])
            cert = produce(classes, leaf)
            figures["certificates_bytes"] = max(figures["certificates_bytes"], len(cert))
            figures["with_splits"] += "\nS " in cert
            expected = truth.states_truth(truth.verdict(), cutoff)
            kind = truth.verdict().split()[0] + ("" if expected else " not admitted")
            verdicts[kind] = verdicts.get(kind, 0) + 1
            try:
                got = checker.check(family, cert.encode())
            except checker.Reject as e:
                got = None
                self.assertFalse(expected, "%s\n%s: %d: %s" % (family, cert, e.line, e.message))
            if expected:
                self.assertEqual(got, truth.verdict(), cert)
            for n in range(40):
                bad = damaged(rng, cert) if n % 4 else \
                    ("\n".join(forged(rng, classes, truth, leaf)) + "\n").encode()
                figures["damaged"] += 1
                try:
                    verdict = checker.check(family, bad)
                except checker.Reject:
                    continue
                figures["accepted"] += 1
                self.assertTrue(truth.states_truth(verdict, cutoff), (family, bad))
            for _ in range(4):
                bad = damaged(rng, family.decode())
                figures["damaged_families"] += 1
                try:
                    verdict = checker.check(bad, cert.encode())
                except checker.Reject:
                    continue
                figures["families_accepted"] += 1
                other = plain_family(bad)
                self.assertIsNotNone(other, bad)
                self.assertTrue(Truth(other[1]).states_truth(verdict, other[0]), (bad, cert))
        if "AMBERLODE_CERT_FUZZ_SECONDS" in os.environ:
            print("\nseed %d, %.0f s: %s; families by verdict: %s" % (
                SEED, SECONDS, figures, verdicts), file=sys.stderr)
        for kind in ["PASS", "HOLE", "INESSENTIAL"]:
            self.assertIn(kind, verdicts)
        self.assertGreater(figures["with_splits"], figures["families"] // 4)

    def test_large_certificate(self):
        # 319 classes with moduli from 60 to 27720: 15897 bytes, many splits.
        classes = large_family(3, 27720, 60)
        cert = produce(classes, 1).encode()
        self.assertEqual(len(cert), 15897)
        family = text_of(max(n for n, _ in classes), classes).encode()
        self.assertEqual(checker.check(family, cert), cert.split(b"\n")[1].decode())


if __name__ == "__main__":
    unittest.main()
