#!/usr/bin/env python3
"""The source that the web page shows, taken out of the page as a learner
would take it, and built the way the page tells.  The page carries it
gzip-compressed, in base64, and puts it in once the program waits.

    python3 page_source.py PAGE.html SOURCE.cpp [unittest arguments]

The listing and the file its link saves must both be SOURCE, byte for byte.
Each build the page gives (g++ and clang++ on Linux, g++ of MinGW-w64 on
Windows, for which the mingw-w64 cross compiler stands in), a command that
compiles and one that runs, must build that text without a warning at the
project's warning level and run what it built; the Linux build must behave
as the end-to-end cases expect.
"""

import base64
import gzip
import html.parser
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = SOURCE = None  # set from the command line
TIMEOUT = 120  # seconds for one compile


class Page(html.parser.HTMLParser):
    """The listing's text, the save link, and each build command the page gives."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.listing, self.save, self.commands = None, None, []
        self._into = []  # what the text being read belongs to, innermost last
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a" and attrs.get("id") == "save":
            self.save = attrs
        if tag == "code" and attrs.get("id") == "code":
            self.listing = ""
            self._into.append(("listing", tag))
        elif tag == "code" and "data-build" in attrs:
            self.commands.append((attrs["data-build"], ""))
            self._into.append(("command", tag))
        elif self._into:
            self._into.append((self._into[-1][0], tag))

    def handle_endtag(self, tag):
        if self._into and self._into[-1][1] == tag:
            self._into.pop()

    def handle_data(self, data):
        if not self._into:
            return
        if self._into[-1][0] == "listing":
            self.listing += data
        else:
            target, text = self.commands[-1]
            self.commands[-1] = (target, text + data)


def warning_flags():
    """The project's warning level, as its presets set it."""
    with open(os.path.join(HERE, "..", "CMakePresets.json")) as file:
        presets = json.load(file)["configurePresets"]
    flags = next(p for p in presets if p["name"] == "warnings")["cacheVariables"]["CMAKE_CXX_FLAGS"]
    return flags.split() + ["-Werror"]


class ShownSource(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PAGE, encoding="utf-8") as file:
            packed = re.search(r'<script type="application/gzip;base64" id="later">([^<]*)<', file.read())
        cls.page = Page(gzip.decompress(base64.b64decode(packed.group(1))).decode("utf-8"))
        with open(SOURCE, "rb") as file:
            cls.source = file.read()

    def test_listing_and_saved_file_are_the_source(self):
        self.assertEqual(self.page.listing.encode(), self.source)
        self.assertEqual(self.page.save["download"], "main.cpp")
        prefix = "data:text/plain;charset=utf-8;base64,"
        self.assertTrue(self.page.save["href"].startswith(prefix), self.page.save["href"][:60])
        self.assertEqual(base64.b64decode(self.page.save["href"][len(prefix):]), self.source)

    def test_each_build_command_builds_it_without_a_warning(self):
        self.assertEqual([target for target, _ in self.page.commands],
                         ["linux-g++", "linux-clang++", "windows-mingw"])
        with tempfile.TemporaryDirectory(prefix="deret-source-") as folder:
            with open(os.path.join(folder, "main.cpp"), "w", encoding="utf-8", newline="") as file:
                file.write(self.page.listing)
            for target, command in self.page.commands:
                with self.subTest(target):
                    build, run = command.split("\n")
                    args = shlex.split(build)
                    if target == "windows-mingw":  # the cross compiler stands in for MinGW's g++
                        self.assertEqual(args[0], "g++")
                        args[0] = "i686-w64-mingw32-g++"
                    self.assertIsNotNone(shutil.which(args[0]), f"{args[0]} is not installed")
                    built = subprocess.run(args + warning_flags(), cwd=folder, capture_output=True,
                                           text=True, timeout=TIMEOUT)
                    self.assertEqual((built.returncode, built.stderr), (0, ""), command)
                    output = args[args.index("-o") + 1]
                    self.assertTrue(os.path.isfile(os.path.join(folder, output)), output)
                    self.assertEqual(run, output if target.startswith("windows") else "./" + output)
                    if target == "linux-g++":
                        # the program built from the page's text, as the suite runs the program
                        cases = subprocess.run(
                            [sys.executable, os.path.join(HERE, "e2e.py"), "EndOfInput", "PipedInput",
                             "--", os.path.join(folder, output)],
                            capture_output=True, text=True, timeout=600)
                        self.assertEqual(cases.returncode, 0, cases.stderr)
                    os.remove(os.path.join(folder, output))


def main():
    global PAGE, SOURCE
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PAGE, SOURCE = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
