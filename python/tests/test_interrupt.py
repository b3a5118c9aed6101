"""Ctrl-C during a long call: KeyboardInterrupt reaches the caller within about 0.1 s, and
the interpreter goes on (and exits) normally. Each case runs in a subprocess that sends
SIGINT to itself while the call runs."""

import os
import subprocess
import sys
import textwrap
import unittest

# Prints the seconds from the signal to the KeyboardInterrupt, then checks that the
# package still answers. A second thread sends SIGINT WAIT seconds after the call began, as
# Ctrl-C in a terminal would, and notes when it sent it: the time is counted from then, so a
# slow or loaded machine makes the call longer, never the figure larger. The thread needs
# the GIL to send, which the caller holds until the call is made on what it converted: the
# signal comes once the call has started.
PREAMBLE = """
import os, signal, sys, threading, time
sys.path.insert(0, {tests!r})
import amberlode
from support import ERDOS
WAIT = 0.5
def run(call):
    sent = []
    def send():
        time.sleep(WAIT)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)
    sender = threading.Thread(target=send)
    sender.start()
    try:
        call()
    except KeyboardInterrupt:
        print("KeyboardInterrupt after %.3f s" % (time.monotonic() - sent[0]))
    else:
        print("finished before the signal")
    sender.join()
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
    # Generous against a loaded machine: a long call looks at signals every millisecond,
    # check_many's caller every 20 ms.
    LATENCY = 0.25

    def run_case(self, body, latency=LATENCY):
        script = PREAMBLE.format(tests=os.path.dirname(os.path.abspath(__file__)))
        script += textwrap.dedent(body)
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                              timeout=120, env=dict(os.environ,
                                                    PYTHONPATH=os.pathsep.join(sys.path)))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        self.assertTrue(lines and lines[0].startswith("KeyboardInterrupt after "), done.stdout)
        self.assertLess(float(lines[0].split()[2]), latency, done.stdout)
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
        # Reports of 2.5 * 10^5 classes cycling over the divisors of 99459360, one after
        # another until the signal comes, so that the run lasts however fast the machine:
        # each report looks at signals as it works (its longest step without a look, a sort
        # of the classes, takes some hundredths of a second here; it grows with the number
        # of classes). The call stops on this thread, and the process then exits as usual.
        lines = self.run_case("""
            period = 99459360
            divisors = [d for d in range(2, 10**4) if period % d == 0]
            divisors = sorted(set(divisors + [period // d for d in divisors]))
            count = 250000
            text = "%d %d\\n" % (period, count) + "".join(
                "%d 0\\n" % divisors[i % len(divisors)] for i in range(count))
            def reports():
                while True:
                    amberlode.report_text(text, work_budget=2**63)
            run(reports)
            print("answered")
        """)
        self.assertEqual(lines[1:], ["answered"])


if __name__ == "__main__":
    unittest.main()
