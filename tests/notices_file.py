#!/usr/bin/env python3
"""Checks the notices file that a download carries beside its README.

    python3 notices_file.py [--windows] NOTICES [unittest arguments]

A statically linked C++ program contains its C library (glibc on Linux, the
mingw-w64 runtime on Windows), libstdc++ and libgcc: NOTICES must name each
with a version and its licence, carry the texts those licences want to
travel with the program, and say that deret itself has no licence yet.
With --windows its line ends must be CR LF, for Notepad.
"""

import re
import sys
import unittest

PATH = None
WINDOWS = False
GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"


class Notices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PATH, "rb") as file:
            cls.raw = file.read()
        cls.text = cls.raw.decode("utf-8").replace("\r\n", "\n")

    def test_each_library_with_version_and_licence(self):
        c_library = (("mingw-w64 runtime", "ZPL-2.1") if WINDOWS
                     else ("GNU C Library (glibc)", "LGPL-2.1-or-later"))
        listed = re.findall(r"^\d+\. (.+), version (\S+)\n(?:   .*\n)*?   Licence: (.+)$",
                            self.text, re.M)
        self.assertEqual(sorted((name, licence) for name, _, licence in listed),
                         sorted([c_library, ("GCC low-level runtime library (libgcc)", GCC),
                                 ("GNU C++ Library (libstdc++)", GCC)]))
        for name, version, _ in listed:
            self.assertRegex(version, r"^\d+\.\d+", name)

    def test_licence_texts(self):
        texts = ["GNU GENERAL PUBLIC LICENSE\n                       Version 3",
                 "GCC RUNTIME LIBRARY EXCEPTION"]
        texts += (["License: ZPL-2.1"] if WINDOWS else
                  ["GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1",
                   "Corresponding source: Debian's source package glibc,"])
        for text in texts:
            with self.subTest(text.split("\n")[0]):
                self.assertTrue(text in self.text, f"missing: {text!r}")

    def test_no_licence_for_deret_yet(self):
        self.assertTrue("deret's owner has not chosen a licence" in self.text)

    def test_line_ends(self):
        if WINDOWS:
            self.assertEqual(self.raw.count(b"\n"), self.raw.count(b"\r\n"),
                             "a line end is not CR LF")
        else:
            self.assertEqual(self.raw.count(b"\r"), 0, "a carriage return")


def main():
    global PATH, WINDOWS
    args = sys.argv[1:]
    if "--windows" in args:
        WINDOWS = True
        args.remove("--windows")
    if not args:
        sys.exit(__doc__)
    PATH = args.pop(0)
    unittest.main(argv=sys.argv[:1] + args, verbosity=2)


if __name__ == "__main__":
    main()
