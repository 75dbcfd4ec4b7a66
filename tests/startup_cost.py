#!/usr/bin/env python3
"""Measures what one whole run of deret costs, against a plain C program.

    python3 startup_cost.py COUNTER REFERENCE DERET

REFERENCE is an ordinary, dynamically linked C program that writes the same
bytes with the same flush points.  COUNTER (helpers/count_steps.c) runs a
program under ptrace and single-steps it from exec to exit, dynamic loader
included, so that both are counted the same way with nothing injected into
either; it also reads the program's own peak resident set just before it
exits.  Both run with standard input at the null device and the same small
environment.  Fails unless deret takes fewer instructions than REFERENCE and
at most LIMIT_PEAK_KIB of memory.
"""

import re
import subprocess
import sys
import unittest

LIMIT_PEAK_KIB = 1536
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
TIMEOUT = 120  # seconds; single-stepping is slow, about three a run

COUNTER = REFERENCE = DERET = None  # set from the command line


def count(program):
    """The counter's figures for one run of program, and what it wrote."""
    result = subprocess.run([COUNTER, program], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=ENV, timeout=TIMEOUT)
    report = result.stderr.decode()
    figures = {name: int(value)
               for name, value in re.findall(r"^(\w+) (-?\d+)$", report, re.M)}
    if result.returncode != 0 or figures.get("status") != 0:
        raise AssertionError(f"{program} under the counter failed:\n{report}")
    return figures, result.stdout


class StartupCost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference, cls.expected = count(REFERENCE)
        cls.deret, cls.output = count(DERET)

    def test_same_output(self):
        self.assertEqual(self.output, self.expected)

    def test_fewer_instructions_than_c(self):
        deret, reference = self.deret["instructions"], self.reference["instructions"]
        print(f"\ninstructions: deret {deret}, reference {reference}, "
              f"ratio {deret / reference:.3f} (must be below 1)")
        self.assertLess(deret, reference)

    def test_peak_memory(self):
        peak = self.deret["peak_kib"]
        print(f"\npeak RSS: deret {peak} KiB, reference {self.reference['peak_kib']} KiB "
              f"(limit for deret {LIMIT_PEAK_KIB} KiB)")
        self.assertGreater(peak, 0)
        self.assertLessEqual(peak, LIMIT_PEAK_KIB)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    COUNTER, REFERENCE, DERET = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
