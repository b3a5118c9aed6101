"""The checker's groups of a split, computed from the keys alone, against a plain
enumeration of every t mod p^e; and the split's promise that a node covers exactly when
the projected families of its groups all cover."""
import random
import unittest

from reference import groups_by_enumeration, load_checker, period

checker = load_checker()


def random_node(rng, p):
    """Up to 8 classes whose moduli are p^g times a small number prime to p."""
    others = [m for m in range(1, 16) if all(m % q for q in range(2, p + 1) if p % q == 0)]
    node = set()
    for _ in range(rng.randint(0, 8)):
        m = p ** rng.choice([0, 0, 1, 1, 2, 3]) * rng.choice(others)
        node.add((m, rng.randrange(m)))
    return sorted(node)


def covers(classes):
    L = period(classes)
    return all(any(t % m == r for m, r in classes) for t in range(L))


class SplitGroups(unittest.TestCase):
    def test_worked_example(self):
        groups = checker.split_groups(2, [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)])
        self.assertEqual(groups, [(1, 0, {(1, 0), (3, 0)}),
                                  (2, 1, {(1, 0), (3, 0), (3, 2)}),
                                  (2, 3, {(3, 0), (3, 1), (3, 2)})])

    def test_against_enumeration(self):
        rng = random.Random(20)
        for p in [2, 3, 5, 6, 10, 7]:
            for _ in range(300):
                node = random_node(rng, p)
                expected = groups_by_enumeration(p, node)
                with self.subTest(p=p, node=node):
                    self.assertEqual(checker.split_groups(p, node), expected)
                    # The check asks class by class, along the key tree.
                    split = checker.Split(p, node)
                    every = set().union(*(f for _, _, f in expected)) | {(1, 0), (2, 1)}
                    for d, c, projected in expected:
                        self.assertEqual({x for x in every if split.holds((d, c), x)},
                                         projected)

    def test_covers_exactly_when_every_group_covers(self):
        rng = random.Random(21)
        seen = set()
        for _ in range(400):
            p = rng.choice([2, 3, 5])
            node = random_node(rng, p)
            split = all(covers(sorted(f)) for _, _, f in checker.split_groups(p, node))
            seen.add(split)
            with self.subTest(p=p, node=node):
                self.assertEqual(covers(node), split)
        self.assertEqual(seen, {True, False})

    def test_factor_shared_with_what_remains(self):
        # 32 = 4^2 * 2 and 100 = 10^2 * 1, but 4 = 10^0 * 4.
        for p, node in [(4, [(2, 1)]), (4, [(32, 1)]), (6, [(12, 0)]), (10, [(4, 1), (100, 3)])]:
            with self.subTest(p=p, node=node):
                self.assertRaises(ValueError, checker.split_groups, p, node)
        self.assertEqual(checker.split_groups(4, [(48, 5)]),
                         [(0, 0, set()), (2, 5, {(3, 2)})])
