#!/usr/bin/env python3
"""Double-clicks deret.exe as a person would, in a console window of its own.

    python3 desktop.py SCREENSHOT WINE EXE HELPER

Starts a virtual X display, then a fresh Wine prefix (WINEPREFIX, of the
kind WINEARCH names: see wine_prefix.py), and starts EXE the way Explorer
does on a double-click: through the shell (start, i.e. ShellExecute), with no console
to inherit, so that Windows gives it a console window of its own.  While the
program waits, HELPER (helpers/console_screen.c) reads that console's screen
exactly, and a screenshot of the display goes to SCREENSHOT.  The test then
clicks into the window and types, which must show after "45 " and leave the
program waiting, and presses Enter, which must end it with status 0 and
close its window.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_prefix  # noqa: E402
from e2e import OUTPUT, read_until, settle  # noqa: E402  the same expected text

NEEDS = {"Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick"}
TIMEOUT = 60  # seconds for any one thing to happen; Wine can be slow to
              # deliver a key, and a loaded machine slower still
POLL = 0.2  # seconds between two looks at something that has no event
TITLE = r"deret\.exe$"  # the console window is named after the exe's path

SCREENSHOT = WINE = EXE = HELPER = None  # from the command line


def screen(typed=""):
    """What console_screen prints of the window while the program waits:
    the cursor, then the rows.  A console cell holds no trailing blank, so a
    row's spaces at its end show only in where the cursor stands."""
    rows = OUTPUT.decode("ascii").split("\n")
    rows[-1] += typed
    return (f"cursor {len(rows[-1])} {len(rows) - 1}\n"
            + "".join(row.rstrip(" ") + "\n" for row in rows))


class DoubleClick(unittest.TestCase):
    def setUp(self):
        missing = [package for command, package in NEEDS.items() if not shutil.which(command)]
        if missing:
            self.fail(f"this test needs the packages {' '.join(missing)}")
        self.env = dict(os.environ, DISPLAY=self.start_display())
        # Wine's desktop process must find the display set when it starts.
        wine_prefix.start(self.env)
        self.addCleanup(wine_prefix.stop, self.env)

    def start_display(self):
        """Starts Xvfb on a free display and returns its name.  It listens
        on Linux's abstract socket alone: a socket file would need
        /tmp/.X11-unix, which Xvfb makes where it is missing and leaves."""
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-nolisten", "unix"], pass_fds=(writer,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(writer)
        self.addCleanup(xvfb.wait, TIMEOUT)
        self.addCleanup(xvfb.terminate)
        number = read_until(reader, lambda data: data.endswith(b"\n"), TIMEOUT)
        return ":" + number.decode().strip()

    def run_quietly(self, *command):
        return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              env=self.env, timeout=TIMEOUT)

    def xdotool(self, *args):
        result = self.run_quietly("xdotool", *args)
        self.assertEqual(result.returncode, 0, f"xdotool {' '.join(args)}: {result.stderr!r}")
        return result.stdout.decode()

    def windows(self):
        """The visible windows named after the exe."""
        found = self.run_quietly("xdotool", "search", "--onlyvisible", "--name", TITLE)
        return found.stdout.decode().split()

    def console_text(self):
        result = self.run_quietly(WINE, HELPER, os.path.basename(EXE))
        return result.stdout.decode("ascii", "replace") if result.returncode == 0 else None

    def until(self, done, what, proc=None):
        """Waits until done() holds, failing if proc ends or time runs out."""
        deadline = time.monotonic() + TIMEOUT
        while not done():
            if proc and proc.poll() is not None:
                self.fail(f"the program ended with status {proc.returncode} "
                          f"while the test waited for {what}")
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}; the console shows:\n"
                          f"{self.console_text()}")
            time.sleep(POLL)

    def test_double_click_then_enter(self):
        proc = subprocess.Popen([WINE, "start", "/wait", "/unix", EXE], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=self.env, start_new_session=True)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())

        self.until(self.windows, "its console window", proc)
        window = self.windows()[0]
        self.until(lambda: self.console_text() == screen(), "the six lines", proc)
        settle(proc)

        self.xdotool("mousemove", "--window", window, "100", "100", "click", "1")
        self.xdotool("type", "--delay", "100", "abc")
        self.until(lambda: self.console_text() == screen("abc"), 'the typed "abc"', proc)
        settle(proc)
        shot = self.run_quietly("import", "-window", "root", SCREENSHOT)
        self.assertEqual(shot.returncode, 0, shot.stderr)
        print(f"\nscreenshot: {SCREENSHOT}")

        self.xdotool("key", "Return")
        self.until(lambda: proc.poll() is not None, "the program to end after Enter")
        self.assertEqual(proc.returncode, 0)
        self.until(lambda: not self.windows(), "its window to close")


if __name__ == "__main__":
    if len(sys.argv) < 5 or "WINEPREFIX" not in os.environ or "WINEARCH" not in os.environ:
        sys.exit(__doc__)
    SCREENSHOT, WINE, EXE, HELPER = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main(verbosity=2)
