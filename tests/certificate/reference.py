"""Plain references for the certificate tests: the verdict of a small family by brute force
over Z/L, the groups of a split by enumerating every t mod p^e, and a producer of canonical
certificates built on them. Slow on purpose; only for periods of a few thousand.

A family here is a list of classes (n, a), class j being the j-th (from 1).
"""
import importlib.machinery
import importlib.util
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "amberlode-verify-certificate")


def load_checker():
    """The checker script, imported as a module (its name has no .py)."""
    loader = importlib.machinery.SourceFileLoader("verify_certificate", CHECKER)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def period(classes):
    L = 1
    for n, _ in classes:
        L = L * n // math.gcd(L, n)
    return L


class Truth:
    """Everything about a family that a verdict can claim, by brute force over Z/L."""

    def __init__(self, classes):
        self.classes = list(classes)
        self.L = period(self.classes)
        self.members = [[j for j, (n, a) in enumerate(self.classes, 1) if r % n == a]
                        for r in range(self.L)]
        self.holes = [r for r, m in enumerate(self.members) if not m]
        alone = {m[0] for m in self.members if len(m) == 1}
        self.essential = [j in alone for j in range(1, len(self.classes) + 1)]

    def witness(self, j):
        """The smallest residue in class j alone."""
        return next(r for r, m in enumerate(self.members) if m == [j])

    def covers_without(self, i):
        return all(m and m != [i] for m in self.members)

    def verdict(self):
        """HOLE with the smallest hole, INESSENTIAL with the first such class, or PASS."""
        if self.holes:
            return "HOLE %d" % self.holes[0]
        if not all(self.essential):
            return "INESSENTIAL %d" % (self.essential.index(False) + 1)
        return "PASS"

    def states_truth(self, verdict, cutoff, period_limit=100000000):
        """Whether a verdict line (as the checker returns it) is true of the family."""
        word, _, arg = verdict.partition(" ")
        if word == "HOLE":
            return int(arg) < self.L and not self.members[int(arg)]
        if word == "INESSENTIAL":
            i = int(arg)
            return 1 <= i <= len(self.classes) and all(self.essential[:i - 1]) and \
                self.covers_without(i)
        moduli = [n for n, _ in self.classes]
        admitted = moduli and moduli[0] > 1 and max(moduli) <= cutoff and \
            all(a < b for a, b in zip(moduli, moduli[1:])) and self.L <= period_limit
        return word == "PASS" and bool(admitted) and not self.holes and all(self.essential)


def key_of(p, m, r):
    """(g, r mod p^g, m', r mod m') for the class m r, with m = p^g m'."""
    g = 0
    while m % p == 0:
        g, m = g + 1, m // p
    return g, r % p**g, m, r % m


def groups_by_enumeration(p, classes):
    """The nonempty groups of the split on p, from the definition: each t mod p^e goes to
    its deepest key; the group of a key is the t it is deepest for. As (d, c, projected)."""
    parts = [key_of(p, m, r) for m, r in classes]
    e = max([g for g, _, _, _ in parts], default=0)
    keys = {(0, 0)} | {(g, c) for g, c, _, _ in parts}
    deepest = {max(key for key in keys if t % p**key[0] == key[1]) for t in range(p**e)}
    return [(d, c, frozenset((m, rr) for g, cg, m, rr in parts if g <= d and c % p**g == cg))
            for d, c in sorted(deepest)]


def reduced(classes):
    """Without the classes contained in another; a modulus-1 class leaves `1 0` alone."""
    classes = set(classes)
    if any(m == 1 for m, _ in classes):
        return ((1, 0),)
    return tuple(sorted((m, r) for m, r in classes
                        if not any(m2 < m and m % m2 == 0 and r % m2 == r2 for m2, r2 in classes)))


def smallest_prime(n):
    return next(q for q in range(2, n + 1) if n % q == 0)


def produce(classes, leaf):
    """The canonical certificate of a family's verdict, at the leaf bound `leaf`."""
    truth = Truth(classes)
    verdict = truth.verdict()
    lines = ["covcert 1 %d %d" % (len(classes), truth.L), verdict]
    if verdict.startswith("HOLE"):
        return "\n".join(lines) + "\n"
    left_out = int(verdict.split()[1]) if verdict.startswith("INESSENTIAL") else 0
    witnessed = left_out - 1 if left_out else len(classes)
    lines.append(" ".join(["W"] + [str(truth.witness(j)) for j in range(1, witnessed + 1)]))
    root = [c for j, c in enumerate(classes, 1) if j != left_out]
    return "\n".join(lines + proof(root, leaf)) + "\n"


def proof(classes, leaf):
    """The node lines of the canonical proof that `classes` cover (wrong if they do not)."""
    numbers, nodes = {}, []

    def build(node):
        if node not in numbers:
            text = " ".join("%d %d" % c for c in node)
            M = period(node)
            if M <= leaf:
                line = "D " + text
            else:
                p = smallest_prime(M)
                children = [build(reduced(f)) for _, _, f in groups_by_enumeration(p, node)]
                line = "S %d %s ; %s" % (p, " ".join(map(str, children)), text)
            numbers[node] = len(nodes)
            nodes.append(line.rstrip())
        return numbers[node]

    build(reduced(classes))
    return nodes
