"""Ctrl-C during a long call: KeyboardInterrupt reaches the caller within about 0.1 s, and
the interpreter goes on (and exits) normally. Each case runs in a subprocess that sends
SIGINT to itself while the call runs."""

import os
import subprocess
import sys
import textwrap
import unittest

# Prints the seconds from the signal to the KeyboardInterrupt, then checks that the
# package still answers. A shell sends SIGINT once the call has run for WAIT seconds, as
# Ctrl-C in a terminal would; the time counted from then is an upper bound, as the shell
# starts after the call. Python runs the handler on the main thread, which waits in the
# package or reads the caller's families.
PREAMBLE = """
import os, subprocess, sys, time
sys.path.insert(0, {tests!r})
import amberlode
from support import ERDOS
WAIT = 0.5
def run(call):
    start = time.monotonic()
    sender = subprocess.Popen(["sh", "-c", "sleep %s; kill -INT %d" % (WAIT, os.getpid())])
    try:
        call()
    except KeyboardInterrupt:
        print("KeyboardInterrupt after %.3f s" % (time.monotonic() - start - WAIT))
    else:
        print("finished after %.3f s, before the signal" % (time.monotonic() - start))
    sender.wait()
    assert amberlode.check_classes(12, ERDOS)
"""


def greedy_cover_text(period):
    """Every divisor above 1 of `period`, each residue chosen to cover the most residues not
    yet covered: a family whose check sweeps the whole period."""
    covered = bytearray(period)
    classes = []
    for n in (d for d in range(2, period + 1) if period % d == 0):
        best = max(range(n), key=lambda r: (covered[r::n].count(0), -r))
        classes.append((n, best))
        covered[best::n] = b"\x01" * (period // n)
    return f"{period} {len(classes)} " + " ".join(f"{n} {a}" for n, a in classes)


class KeyboardInterruptArrives(unittest.TestCase):
    # Generous against a loaded machine; the wait is a poll of 20 ms.
    LATENCY = 0.25

    def run_case(self, body):
        script = PREAMBLE.format(tests=os.path.dirname(os.path.abspath(__file__)))
        script += textwrap.dedent(body)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                              timeout=120, env=dict(os.environ,
                                                    PYTHONPATH=os.pathsep.join(sys.path)))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        self.assertTrue(lines and lines[0].startswith("KeyboardInterrupt after "), done.stdout)
        self.assertLess(float(lines[0].split()[2]), self.LATENCY, done.stdout)
        return lines

    def test_check_many_on_threads(self):
        # 10^6 checks of a family whose check sweeps 55440 residues: many seconds of work.
        self.run_case(f"""
            text = {greedy_cover_text(55440)!r}
            run(lambda: amberlode.check_many([text] * 10**6, threads=2))
        """)

    def test_check_many_reading_a_long_list(self):
        # The pairs are converted on the calling thread, where signals are looked at too.
        self.run_case("""
            family = (12, ERDOS * 40)
            run(lambda: amberlode.check_many([family] * 10**7, threads=1))
        """)

    def test_report(self):
        # The report of 4 * 10^6 classes cycling over the divisors of 99459360 runs for
        # seconds when its work budget allows it (10^6 of them take about 0.5 s, no longer
        # than the wait before the signal). The process then exits as usual while the
        # abandoned worker may still be in the call: the exit waits a little and ends it.
        lines = self.run_case("""
            period = 99459360
            divisors = [d for d in range(2, 10**4) if period % d == 0]
            divisors = sorted(set(divisors + [period // d for d in divisors]))
            text = "%d %d\\n" % (period, 4 * 10**6) + "".join(
                "%d 0\\n" % divisors[i % len(divisors)] for i in range(4 * 10**6))
            run(lambda: amberlode.report_text(text, work_budget=2**63))
            print("answered")
        """)
        self.assertEqual(lines[1:], ["answered"])


if __name__ == "__main__":
    unittest.main()
