#!/usr/bin/env python3
"""Measures what one whole run of deret costs, against a plain C program.

    python3 startup_cost.py --counter COUNTER REFERENCE DERET
    python3 startup_cost.py --emulator QEMU --sysroot DIR [--limit RATIO] REFERENCE DERET

REFERENCE is an ordinary, dynamically linked C program that writes the same
bytes with the same flush points.  Both run with standard input at the null
device and the same small environment, and are counted the same way with
nothing injected into either:

- natively, COUNTER (helpers/count_steps.c) runs a program under ptrace and
  single-steps it from exec to exit, dynamic loader included; it also reads
  the program's own peak resident set just before it exits;
- cross-built, QEMU runs it one guest instruction a translated block
  (-singlestep) and logs every block as it runs (-d exec,nochain), so the
  log has one line an instruction.  REFERENCE finds its loader and C
  library under DIR (-L).  The emulator's own memory is no measure of the
  program's, so peak memory is checked natively only.

Fails unless deret takes fewer instructions than RATIO times REFERENCE's
(1 unless given), and, natively, at most LIMIT_PEAK_KIB of memory.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

LIMIT_PEAK_KIB = 1536
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
TIMEOUT = 120  # seconds; single-stepping is slow, about three a run

ARGS = None  # from the command line


def count_stepped(program):
    """COUNTER's figures for one run of program, and what it wrote."""
    result = subprocess.run([ARGS.counter, program], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=ENV, timeout=TIMEOUT)
    report = result.stderr.decode()
    figures = {name: int(value)
               for name, value in re.findall(r"^(\w+) (-?\d+)$", report, re.M)}
    if result.returncode != 0 or figures.get("status") != 0:
        raise AssertionError(f"{program} under the counter failed:\n{report}")
    return figures, result.stdout


def count_emulated(program):
    """The emulator's count of program's instructions, and what it wrote."""
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "exec.log")
        result = subprocess.run([ARGS.emulator, "-L", ARGS.sysroot, "-singlestep",
                                 "-d", "exec,nochain", "-D", log, program],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=ENV, timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(f"{program} under {ARGS.emulator} failed with status "
                                 f"{result.returncode}:\n{result.stderr.decode()}")
        with open(log, "rb") as lines:
            steps = sum(line.startswith(b"Trace ") for line in lines)
    return {"instructions": steps}, result.stdout


class StartupCost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        count = count_stepped if ARGS.counter else count_emulated
        cls.reference, cls.expected = count(ARGS.reference)
        cls.deret, cls.output = count(ARGS.deret)

    def test_same_output(self):
        self.assertEqual(self.output, self.expected)

    def test_fewer_instructions_than_c(self):
        deret, reference = self.deret["instructions"], self.reference["instructions"]
        print(f"\ninstructions: deret {deret}, reference {reference}, "
              f"ratio {deret / reference:.3f} (must be below {ARGS.limit})")
        self.assertGreater(reference, 0)
        self.assertLess(deret, ARGS.limit * reference)

    def test_peak_memory(self):
        peak = self.deret["peak_kib"]
        print(f"\npeak RSS: deret {peak} KiB, reference {self.reference['peak_kib']} KiB "
              f"(limit for deret {LIMIT_PEAK_KIB} KiB)")
        self.assertGreater(peak, 0)
        self.assertLessEqual(peak, LIMIT_PEAK_KIB)


def main():
    global ARGS
    parser = argparse.ArgumentParser(usage=__doc__)
    how = parser.add_mutually_exclusive_group(required=True)
    how.add_argument("--counter")
    how.add_argument("--emulator")
    parser.add_argument("--sysroot", default="/")
    parser.add_argument("--limit", type=float, default=1.0)
    parser.add_argument("reference")
    parser.add_argument("deret")
    ARGS = parser.parse_args()
    if ARGS.emulator:  # its memory is the emulator's, not the program's
        del StartupCost.test_peak_memory
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
