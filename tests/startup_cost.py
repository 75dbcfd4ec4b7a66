#!/usr/bin/env python3
"""Measures what one whole run of deret costs, against a plain C program.

    python3 startup_cost.py [--valgrind V] [--time T] REFERENCE DERET

REFERENCE is a dynamically linked C program that writes the same bytes with
the same flush points.  Both run with standard input at the null device and
the same small environment.  Instructions are counted by callgrind, from
process start to exit, dynamic loader included; peak memory is GNU time's
maximum resident set size.  Fails when deret costs more than LIMIT_RATIO
times the instructions of REFERENCE, or more than LIMIT_RSS_KIB of memory.
"""

import argparse
import re
import subprocess
import sys
import unittest

LIMIT_RATIO = 2.0
LIMIT_RSS_KIB = 2560
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
TIMEOUT = 120


def measure(tool, pattern, command):
    result = subprocess.run(tool + command, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=ENV, timeout=TIMEOUT, check=True)
    found = re.search(pattern, result.stderr.decode())
    if not found:
        raise AssertionError(f"no figure in: {result.stderr.decode()}")
    return int(found.group(1)), result.stdout


class StartupCost(unittest.TestCase):
    def instructions(self, program):
        tool = [ARGS.valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null"]
        return measure(tool, r"Collected : (\d+)", [program])

    def peak_kib(self, program):
        tool = [ARGS.time, "-f", "peak %M"]
        return measure(tool, r"peak (\d+)", [program])[0]

    def test_instructions(self):
        reference, expected = self.instructions(ARGS.reference)
        deret, output = self.instructions(ARGS.deret)
        self.assertEqual(output, expected, "the two programs must write the same bytes")
        print(f"\ninstructions: deret {deret}, reference {reference}, "
              f"ratio {deret / reference:.2f} (limit {LIMIT_RATIO})")
        self.assertLessEqual(deret, LIMIT_RATIO * reference)

    def test_peak_memory(self):
        peak = max(self.peak_kib(ARGS.deret) for _ in range(3))
        print(f"\npeak RSS: deret {peak} KiB (limit {LIMIT_RSS_KIB} KiB)")
        self.assertLessEqual(peak, LIMIT_RSS_KIB)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--valgrind", default="valgrind")
    parser.add_argument("--time", default="/usr/bin/time")
    parser.add_argument("reference")
    parser.add_argument("deret")
    ARGS = parser.parse_args()
    unittest.main(argv=sys.argv[:1], verbosity=2)
