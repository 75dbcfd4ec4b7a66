#!/usr/bin/env python3
"""End-to-end tests of deret, run against the built program as a process.

    python3 e2e.py [--windows] [unittest arguments] -- PROGRAM [ARGS...]

PROGRAM [ARGS...] is the command that starts deret: the native binary, or an
emulator followed by the Windows exe.  --windows says the program writes
through the Windows C runtime, whose text mode turns each newline into
"\\r\\n"; that is the only difference the tests allow in its output.
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

OUTPUT = (
    b"DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n"
    b"---------------------------------------------------\n"
    b"Dengan Loop while\n"
    b"0 1 3 6 10 15 21 28 36 45 \n"
    b"Dengan Loop for\n"
    b"0 1 3 6 10 15 21 28 36 45 "
)

PROGRAM = []  # set from the command line
WINDOWS = False
TIMEOUT = 60  # seconds; generous: an emulator starts slowly, and Wine has
              # been seen to take ten seconds to deliver a key at a terminal
SETTLE = 1.0  # seconds a waiting program is watched to see that it stays


def expected():
    """OUTPUT as the platform's C runtime writes it to a pipe or file."""
    return OUTPUT.replace(b"\n", b"\r\n") if WINDOWS else OUTPUT


def run(args=(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, **kwargs):
    """Runs the program to its end and returns the CompletedProcess."""
    return subprocess.run(PROGRAM + list(args), stdin=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, **kwargs)


def start(stdin, stdout, stderr=subprocess.DEVNULL, **kwargs):
    """Starts the program and leaves it running."""
    return subprocess.Popen(PROGRAM, stdin=stdin, stdout=stdout,
                            stderr=stderr, **kwargs)


def read_until(fd, done, timeout=TIMEOUT):
    """Reads fd until done(data) holds; fails when time runs out first."""
    data = b""
    deadline = time.monotonic() + timeout
    while not done(data):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError(f"timed out; read so far: {data!r}")
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # a pseudo-terminal whose other side has closed
            chunk = b""
        if not chunk:
            raise AssertionError(f"output ended; read so far: {data!r}")
        data += chunk
    return data


def settle(proc):
    """Fails unless proc is still running after a while."""
    time.sleep(SETTLE)
    if proc.poll() is not None:
        raise AssertionError(f"ended with status {proc.returncode}, "
                             "but it should still be waiting")


def stop(proc):
    """Ends a test's process, whatever state the test left it in."""
    if proc.poll() is None:
        proc.kill()
    proc.wait(TIMEOUT)


# Control sequences a terminal takes as commands rather than text: CSI
# (ESC [ ... final byte), OSC (ESC ] ... BEL or ESC \) and two-byte escapes.
CONTROL = re.compile(rb"\x1b\[([0-?]*)[ -/]*([@-~])"
                     rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_]")


def visible(screen):
    """The text a person sees in what was written to a terminal.

    A terminal driver writes each newline as "\\r\\n", and a console emulator
    may draw text with control sequences: hiding and showing the cursor,
    erasing, and moving the cursor right over blank cells instead of writing
    spaces.  This drops the sequences, turns a move right by N cells into N
    spaces, and folds carriage returns before a newline into the newline, so
    that the result compares with OUTPUT on every platform.
    """
    def text(match):
        if match.group(2) == b"C":
            return b" " * int(match.group(1) or b"1")
        return b""
    return re.sub(rb"\r+\n", b"\n", CONTROL.sub(text, screen))


class EndOfInput(unittest.TestCase):
    """With nothing to read, the program writes everything and ends."""

    def test_input_at_end(self):
        empty = tempfile.TemporaryFile()
        self.addCleanup(empty.close)
        directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        self.addCleanup(os.close, directory)
        cases = [
            ("null device", dict(stdin=subprocess.DEVNULL)),
            ("empty file", dict(stdin=empty)),
            ("directory", dict(stdin=directory)),
            ("closed descriptor", dict(stdin=None, preexec_fn=lambda: os.close(0))),
        ]
        for name, kwargs in cases:
            with self.subTest(name):
                result = run(**kwargs)
                self.assertEqual(result.stdout, expected())
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)


class PipedInput(unittest.TestCase):
    """Standard input is a pipe that the test keeps open."""

    def setUp(self):
        self.proc = start(stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(self.proc.stdout.close)
        self.addCleanup(self.proc.stdin.close)
        self.addCleanup(stop, self.proc)

    def test_first_character_ends_the_wait(self):
        self.proc.stdin.write(b"abc")
        self.proc.stdin.flush()
        self.assertEqual(self.proc.wait(TIMEOUT), 0)
        self.assertEqual(self.proc.stdout.read(), expected())

    def test_waits_with_all_output_shown(self):
        out = read_until(self.proc.stdout.fileno(),
                         lambda data: len(data) >= len(expected()))
        self.assertEqual(out, expected())
        settle(self.proc)
        self.proc.stdin.write(b"\n")
        self.proc.stdin.flush()
        self.assertEqual(self.proc.wait(TIMEOUT), 0)
        self.assertEqual(self.proc.stdout.read(), b"")


class Terminal(unittest.TestCase):
    """A person at a console: the program waits for Enter."""

    def test_enter_ends_the_wait(self):
        main, side = pty.openpty()
        self.addCleanup(os.close, main)
        try:
            proc = start(stdin=side, stdout=side, stderr=side, start_new_session=True)
        finally:
            os.close(side)
        self.addCleanup(stop, proc)

        screen = read_until(main, lambda data: OUTPUT in visible(data))
        self.assertEqual(visible(screen), OUTPUT)
        settle(proc)

        os.write(main, b"abc")  # typed, but no Enter yet
        read_until(main, lambda data: b"abc" in visible(data))
        settle(proc)

        os.write(main, b"\r")  # the key Enter
        self.assertEqual(proc.wait(TIMEOUT), 0)


class NothingElseCounts(unittest.TestCase):
    """The command line and the environment change nothing."""

    def check(self, result):
        self.assertEqual(result.stdout, expected())
        self.assertEqual(result.returncode, 0)

    def test_arguments(self):
        cases = [
            ("one empty", [""]),
            ("many", [f"arg{n}" for n in range(500)]),
            ("option-like", ["--help", "-h", "/?", "--version", "-", "--"]),
            ("not UTF-8", [b"\xff\xfe\x80", b"caf\xe9"]),
            ("spaces and quotes", ["a b", '"', "'", "\\"]),
        ]
        for name, args in cases:
            with self.subTest(name):
                self.check(run(args))

    def test_environment(self):
        base = dict(os.environ)
        for name in ("LANG", "LANGUAGE") + tuple(v for v in base if v.startswith("LC_")):
            base.pop(name, None)
        cases = [
            ("empty", {}),
            ("LANG grouping digits", dict(base, LANG="de_DE.UTF-8")),
            ("LC_ALL Indonesian", dict(base, LC_ALL="id_ID.UTF-8")),
            ("LC_ALL Turkish", dict(base, LC_ALL="tr_TR.UTF-8")),
            ("LC_ALL C", dict(base, LC_ALL="C")),
            ("LC_ALL unknown", dict(base, LC_ALL="xx_YY.nonsense")),
        ]
        for name, env in cases:
            with self.subTest(name):
                self.check(run(env=env))


class WriteFaults(unittest.TestCase):
    """Output that cannot be written is not an error the program reports."""

    def test_unwritable_output(self):
        full = open("/dev/full", "wb")
        self.addCleanup(full.close)
        reader, writer = os.pipe()
        os.close(reader)  # the reader has gone before anything is written
        self.addCleanup(os.close, writer)
        cases = [
            ("full device", dict(stdout=full)),
            ("closed", dict(stdout=None, preexec_fn=lambda: os.close(1))),
            ("pipe without reader", dict(stdout=writer)),
        ]
        for name, kwargs in cases:
            with self.subTest(name):
                result = run(**kwargs)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)


def main():
    global PROGRAM, WINDOWS
    args = sys.argv[1:]
    if "--" not in args or args.index("--") == len(args) - 1:
        sys.exit(__doc__)
    split = args.index("--")
    PROGRAM = args[split + 1:]
    options = args[:split]
    if "--windows" in options:
        WINDOWS = True
        options.remove("--windows")
    unittest.main(argv=[sys.argv[0]] + options, verbosity=2)


if __name__ == "__main__":
    main()
