#!/usr/bin/env python3
"""End-to-end tests of deret, run against the built program as a process.

    python3 e2e.py [--windows [--enter-first HELPER]] [unittest arguments] -- PROGRAM [ARGS...]

PROGRAM [ARGS...] is the command that starts deret: the native binary, or an
emulator followed by the Windows exe.  --windows says the program writes
through the Windows C runtime, whose text mode turns each newline into
"\\r\\n"; that is the only difference the tests allow in its output.
HELPER (helpers/enter_first.c) starts the exe with Enter already in its
console.
"""

import fcntl
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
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
ENTER_FIRST = None  # helpers/enter_first.c, for the exe: --enter-first HELPER
TIMEOUT = 60  # seconds; generous: an emulator starts slowly, and Wine has
              # been seen to take ten seconds to deliver a key at a terminal
SETTLE = 1.0  # seconds a waiting program is watched to see that it stays


def interrupted():
    """The status of a program that Ctrl+C ended at a terminal."""
    # Natively the signal's.  Windows ends a console program with
    # STATUS_CONTROL_C_EXIT, but Wine at a pseudo-terminal reports 0: there
    # the test can hold only that the key ends the program at once.
    return 0 if WINDOWS else -signal.SIGINT


def expected():
    """OUTPUT as the platform's C runtime writes it to a pipe or file."""
    return OUTPUT.replace(b"\n", b"\r\n") if WINDOWS else OUTPUT


def run(args=(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, **kwargs):
    """Runs the program to its end and returns the CompletedProcess."""
    return subprocess.run(PROGRAM + list(args), stdin=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, **kwargs)


def start(stdin, stdout, stderr=subprocess.DEVNULL, args=(), command=None, **kwargs):
    """Starts the program (or command) and leaves it running."""
    return subprocess.Popen((command or PROGRAM) + list(args), stdin=stdin, stdout=stdout,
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


def read_quiet(fd, quiet=1.0):
    """What more comes on fd until nothing has come for quiet seconds."""
    data = b""
    while select.select([fd], [], [], quiet)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # a pseudo-terminal whose other side has closed
            chunk = b""
        if not chunk:
            break
        data += chunk
    return data


def settle(proc):
    """Fails unless proc is still running after a while."""
    time.sleep(SETTLE)
    if proc.poll() is not None:
        raise AssertionError(f"ended with status {proc.returncode}, "
                             "but it should still be waiting")


def ends(proc, why):
    """The status proc ends with; fails, saying why it should have, if it
    is still running when time runs out."""
    try:
        return proc.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"still running {TIMEOUT} s after {why}") from None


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


def start_piped(test, args=(), **kwargs):
    """Starts the program on a pipe for each standard stream, released when
    the test ends."""
    proc = start(stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, args=args, **kwargs)
    for stream in (proc.stdout, proc.stderr, proc.stdin):
        test.addCleanup(stream.close)
    test.addCleanup(stop, proc)
    return proc


def whole_output(proc):
    """What proc, started by start_piped, writes until it has written as
    much as the whole output."""
    return read_until(proc.stdout.fileno(), lambda data: len(data) >= len(expected()))


def check_waits_for_one_character(test, proc, character=b"\n"):
    """proc, started by start_piped, shows its whole output, then waits
    until one character arrives, then ends with status 0, silent on
    standard error."""
    test.assertEqual(whole_output(proc), expected())
    settle(proc)
    proc.stdin.write(character)
    proc.stdin.flush()
    test.assertEqual(ends(proc, f"the character {character!r} arrived"), 0)
    test.assertEqual(proc.stdout.read(), b"")
    test.assertEqual(proc.stderr.read(), b"")


class PipedInput(unittest.TestCase):
    """Standard input is a pipe that the test keeps open."""

    def setUp(self):
        self.proc = start_piped(self)

    def test_first_character_ends_the_wait(self):
        self.proc.stdin.write(b"abc")
        self.proc.stdin.flush()
        self.assertEqual(ends(self.proc, "input arrived"), 0)
        self.assertEqual(self.proc.stdout.read(), expected())
        self.assertEqual(self.proc.stderr.read(), b"")

    def test_waits_with_all_output_shown(self):
        check_waits_for_one_character(self, self.proc)

    def test_kill_ends_the_wait(self):
        whole_output(self.proc)
        settle(self.proc)
        self.proc.send_signal(signal.SIGTERM)  # as kill PID sends it
        self.assertEqual(ends(self.proc, "it was sent SIGTERM"), -signal.SIGTERM)


class AnyCharacter(unittest.TestCase):
    """Whichever character comes first ends the wait, with status 0."""

    CHARACTERS = [
        ("digit", b"7"),
        ("space", b" "),
        ("tab", b"\t"),
        ("Ctrl+A", b"\x01"),
        ("byte above 127", b"\xe9"),
        ("NUL", b"\x00"),
    ]

    def test_each_character_ends_the_wait(self):
        for name, character in self.CHARACTERS:
            with self.subTest(name):
                check_waits_for_one_character(self, start_piped(self), character)


class FileInput(unittest.TestCase):
    """Standard input is a file that holds text."""

    def test_exactly_one_character_consumed(self):
        # The test shares the program's open file, so the file's offset
        # after the run tells how much of it the program consumed.
        text = tempfile.TemporaryFile()
        self.addCleanup(text.close)
        text.write(b"abc\ndef\n")
        text.seek(0)
        result = run(stdin=text)
        self.assertEqual(result.stdout, expected())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(os.lseek(text.fileno(), 0, os.SEEK_CUR), 1,
                         "the program must consume exactly one character of its input")


def take_terminal():
    """In the child, between fork and exec: makes its standard input, a
    pseudo-terminal, the controlling terminal of its new session, so that
    keys such as Ctrl+C reach it as signals."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal(unittest.TestCase):
    """A person at a console: the program waits for Enter."""

    def start_at_terminal(self, typed_ahead=b"", keep_side=False, command=None):
        """Starts the program at a new pseudo-terminal, where typed_ahead
        was typed before it started; returns it and the terminal's side that
        the person types on and reads from.  keep_side keeps the program's
        side open in self.side too, to see what is left for whoever reads
        the terminal after the program."""
        main, side = pty.openpty()
        self.addCleanup(os.close, main)
        os.write(main, typed_ahead)
        try:
            proc = start(stdin=side, stdout=side, stderr=side, start_new_session=True,
                         preexec_fn=take_terminal, command=command)
        finally:
            if keep_side:
                self.side = side
                self.addCleanup(os.close, side)
            else:
                os.close(side)
        self.addCleanup(stop, proc)
        return proc, main

    def test_the_whole_typed_line_is_taken(self):
        # A shell that started deret reads the terminal next: nothing of the
        # line typed for deret may be left there for it to run.
        proc, main = self.start_at_terminal(keep_side=True)
        read_until(main, lambda data: OUTPUT in visible(data))
        settle(proc)
        os.write(main, b"ls\r")
        self.assertEqual(ends(proc, "a line and Enter were typed"), 0)
        os.set_blocking(self.side, False)
        try:
            left = os.read(self.side, 4096)
        except BlockingIOError:
            left = b""
        self.assertEqual(left, b"", "the program left part of the typed line on the terminal")

    def test_enter_ends_the_wait(self):
        proc, main = self.start_at_terminal()
        screen = read_until(main, lambda data: OUTPUT in visible(data))
        screen += read_quiet(main)  # nothing more may follow the last line
        self.assertEqual(visible(screen), OUTPUT)
        settle(proc)

        os.write(main, b"abc")  # typed, but no Enter yet
        read_until(main, lambda data: b"abc" in visible(data))
        settle(proc)

        os.write(main, b"\r")  # the key Enter
        self.assertEqual(ends(proc, "Enter was pressed"), 0)

    def test_enter_typed_ahead_ends_the_wait(self):
        if WINDOWS:
            # Wine drops what was typed at a pseudo-terminal before the
            # program started, where a Windows console keeps it: the key
            # goes into the console itself, before the exe starts in it.
            if not ENTER_FIRST:
                self.skipTest("the exe's case needs --enter-first HELPER")
            exe = "Z:" + os.path.abspath(PROGRAM[-1]).replace("/", "\\")
            proc, main = self.start_at_terminal(command=PROGRAM[:-1] + [ENTER_FIRST, exe])
        else:
            proc, main = self.start_at_terminal(typed_ahead=b"\r")
        read_until(main, lambda data: OUTPUT in visible(data))
        self.assertEqual(ends(proc, "Enter had been typed before it started"), 0)

    def test_ctrl_c_ends_the_wait(self):
        proc, main = self.start_at_terminal()
        read_until(main, lambda data: OUTPUT in visible(data))
        settle(proc)
        os.write(main, b"\x03")  # Ctrl+C
        self.assertEqual(ends(proc, "Ctrl+C was pressed"), interrupted())


class NothingElseCounts(unittest.TestCase):
    """The command line and the environment change nothing."""

    ARGUMENTS = [
        ("one empty", [""]),
        ("many", [f"arg{n}" for n in range(500)]),
        ("option-like", ["--help", "-h", "/?", "--version", "-", "--"]),
        ("--version", ["--version"]),
        ("-V", ["-V"]),
        ("--help", ["--help"]),
        ("-h", ["-h"]),
        ("--", ["--"]),
        ("not UTF-8", [b"\xff\xfe\x80", b"caf\xe9"]),
        ("spaces and quotes", ["a b", '"', "'", "\\"]),
    ]

    def check(self, result):
        self.assertEqual(result.stdout, expected())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)

    def test_arguments(self):
        for name, args in self.ARGUMENTS:
            with self.subTest(name):
                self.check(run(args))

    def test_arguments_keep_the_wait(self):
        for name, args in self.ARGUMENTS:
            with self.subTest(name):
                check_waits_for_one_character(self, start_piped(self, args))

    @staticmethod
    def environments():
        base = dict(os.environ)
        for name in ("LANG", "LANGUAGE") + tuple(v for v in base if v.startswith("LC_")):
            base.pop(name, None)
        cases = [
            ("empty", {}),
            ("LANG grouping digits", dict(base, LANG="de_DE.UTF-8")),
            ("LC_ALL Turkish", dict(base, LC_ALL="tr_TR.UTF-8")),
            ("LC_ALL C", dict(base, LC_ALL="C")),
            ("LC_ALL unknown", dict(base, LC_ALL="xx_YY.nonsense")),
        ]
        for variable in ("LANG", "LC_ALL", "LC_MESSAGES"):
            for locale in ("en_US.UTF-8", "id_ID.UTF-8", "C.UTF-8", "POSIX"):
                cases.append((f"{variable}={locale}", dict(base, **{variable: locale})))
        return cases

    def test_environment(self):
        for name, env in self.environments():
            with self.subTest(name):
                self.check(run(env=env))

    def test_environment_keeps_the_wait(self):
        for name, env in self.environments():
            with self.subTest(name):
                check_waits_for_one_character(self, start_piped(self, env=env))


class WriteFaults(unittest.TestCase):
    """Output that cannot be written is not an error the program reports."""

    def unwritable(self):
        """(name, how standard output is given) for each kind of output
        that cannot be written."""
        full = open("/dev/full", "wb")
        self.addCleanup(full.close)
        reader, writer = os.pipe()
        os.close(reader)  # the reader has gone before anything is written
        self.addCleanup(os.close, writer)
        return [
            ("full device", dict(stdout=full)),
            ("closed", dict(stdout=None, preexec_fn=lambda: os.close(1))),
            ("pipe without reader", dict(stdout=writer)),
        ]

    def test_unwritable_output(self):
        for name, kwargs in self.unwritable():
            with self.subTest(name):
                result = run(**kwargs)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)

    def test_unwritable_output_keeps_the_wait(self):
        # Output that fails is no reason to stop waiting for input.
        for name, kwargs in self.unwritable():
            with self.subTest(name):
                proc = start(stdin=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
                self.addCleanup(proc.stderr.close)
                self.addCleanup(proc.stdin.close)
                self.addCleanup(stop, proc)
                settle(proc)
                proc.stdin.write(b"x")
                proc.stdin.flush()
                self.assertEqual(ends(proc, "a character arrived"), 0)
                self.assertEqual(proc.stderr.read(), b"")


def main():
    global PROGRAM, WINDOWS, ENTER_FIRST
    args = sys.argv[1:]
    if "--" not in args or args.index("--") == len(args) - 1:
        sys.exit(__doc__)
    split = args.index("--")
    PROGRAM = args[split + 1:]
    options = args[:split]
    if "--windows" in options:
        WINDOWS = True
        options.remove("--windows")
    if "--enter-first" in options:
        at = options.index("--enter-first")
        ENTER_FIRST = options[at + 1]
        del options[at:at + 2]
    unittest.main(argv=[sys.argv[0]] + options, verbosity=2)


if __name__ == "__main__":
    main()
