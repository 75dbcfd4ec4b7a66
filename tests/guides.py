#!/usr/bin/env python3
"""Checks the user's guides as the downloads carry them.

    python3 guides.py translated BUILT COMMITTED
    python3 guides.py windows README.txt BACA-SAYA.txt

translated: the README.id.md committed beside README.md is exactly what po4a
writes from po/id.po (BUILT, made by the build).  windows: the zip's plain
text guides are UTF-8 with CR LF line ends, and no Markdown is left in them.
"""

import difflib
import pathlib
import sys
import unittest

ARGS = []


class Translated(unittest.TestCase):
    def test_committed_is_what_po4a_writes(self):
        built, committed = (pathlib.Path(path).read_text(encoding="utf-8") for path in ARGS)
        diff = "".join(difflib.unified_diff(committed.splitlines(True), built.splitlines(True),
                                            "README.id.md", "po4a's README.id.md"))
        self.assertFalse(diff, "README.id.md is not what po4a writes from po/id.po; copy the "
                         f"build's README.id.md over it:\n{diff}")


class Windows(unittest.TestCase):
    # Each guide starts with its title and a line pointing to the other one.
    HEADS = ["deret\r\n=====\r\n\r\nBaca dalam bahasa Indonesia (BACA-SAYA.txt)\r\n\r\n"
             "deret is a small console program",
             "deret\r\n=====\r\n\r\nRead in English (README.txt)\r\n\r\n"
             "deret adalah program konsol kecil"]

    def test_plain_text_with_crlf(self):
        for path, head in zip(ARGS, self.HEADS):
            with self.subTest(path):
                with open(path, "rb") as file:
                    data = file.read()
                text = data.decode("utf-8")  # fails on anything else
                self.assertFalse(text.startswith("\ufeff"), "no byte order mark")
                self.assertEqual(text.count("\n"), text.count("\r\n"), "a line end without CR")
                self.assertEqual(text.count("\r"), text.count("\r\n"), "a CR without LF")
                self.assertTrue(text.endswith(".\r\n"), text[-40:])
                self.assertTrue(text.startswith(head), text[:len(head)])
                # The program's lines and each command, as a code block indented.
                self.assertIn("\r\n\r\n    DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \r\n"
                              "    ---------------------------------------------------\r\n"
                              "    Dengan Loop while\r\n", text)
                self.assertIn("\r\n    certutil -hashfile deret-1.0.0-win32.zip SHA256\r\n", text)
                self.assertIn("\r\nWindows\r\n~~~~~~~\r\n", text)
                for mark in ("```", "](", "**", "`", "| --- |", "\r\n#"):
                    at = text.find(mark)
                    self.assertEqual(at, -1, f"{mark!r} left in {text[at - 60:at + 60]!r}")


if __name__ == "__main__":
    kind, ARGS[:] = sys.argv[1], sys.argv[2:4]
    unittest.main(argv=[sys.argv[0], {"translated": "Translated", "windows": "Windows"}[kind]])
