"""Checks from many threads at once agree with the same checks one after another."""

import concurrent.futures
import unittest

import amberlode
from support import ERDOS, ROOT, expected_examples


class Threads(unittest.TestCase):
    def test_parallel_checks_agree(self):
        texts = [(ROOT / path).read_bytes() for path, *_ in expected_examples()]
        families = [(12, ERDOS[:i]) for i in range(len(ERDOS) + 1)]
        work = texts * 4 + families * 20
        sequential = [self.check(item) for item in work]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            parallel = list(pool.map(self.check, work))
            batches = list(pool.map(amberlode.check_many, [work[i::4] for i in range(4)]))
        self.assertEqual(parallel, sequential)
        for i, batch in enumerate(batches):
            self.assertEqual(batch, sequential[i::4])

    def test_parallel_reports_agree(self):
        work = [(12, ERDOS[:i]) for i in range(len(ERDOS) + 1)] * 10
        sequential = [amberlode.report_classes(*item).to_json() for item in work]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            parallel = list(pool.map(lambda item: amberlode.report_classes(*item).to_json(), work))
        self.assertEqual(parallel, sequential)

    @staticmethod
    def check(item):
        if isinstance(item, bytes):
            return amberlode.check_text(item)
        return amberlode.check_classes(*item)


if __name__ == "__main__":
    unittest.main()
