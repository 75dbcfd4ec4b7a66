#!/usr/bin/env python3
"""Checks the user's guides as the downloads carry them.

    python3 guides.py translated BUILT COMMITTED
    python3 guides.py windows README.txt BACA-SAYA.txt
    python3 guides.py po4a CMAKE SOURCE

translated: the README.id.md committed beside README.md is exactly what po4a
writes from po/id.po (BUILT, made by the build).  windows: the zip's plain
text guides are UTF-8 with CR LF line ends, and no Markdown is left in them.
po4a: the build's translation step (packaging/translate.cmake, run with
CMAKE) works in a folder whose path has a space and a letter beyond ASCII,
and it says truly why it fails: a paragraph without a current translation,
or po4a's own words for anything else.
"""

import difflib
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = []


def pictures(folder):
    """Each picture that README.md and README.id.md in folder link to, as a
    path relative to folder, with whether it is there: an installed guide
    must show its pictures, not broken links."""
    found = []
    for guide in ("README.md", "README.id.md"):
        text = (pathlib.Path(folder) / guide).read_text(encoding="utf-8")
        for target in re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", text):
            found.append((guide, target, (pathlib.Path(folder) / target).is_file()))
    return found


# What the installed guides show, and where.
PICTURES = [("README.md", "screenshots/stepping.png", True),
            ("README.md", "screenshots/editing.png", True),
            ("README.id.md", "screenshots/stepping.id.png", True),
            ("README.id.md", "screenshots/editing.id.png", True)]


class Translated(unittest.TestCase):
    def test_committed_is_what_po4a_writes(self):
        built, committed = (pathlib.Path(path).read_text(encoding="utf-8") for path in ARGS)
        diff = "".join(difflib.unified_diff(committed.splitlines(True), built.splitlines(True),
                                            "README.id.md", "po4a's README.id.md"))
        self.assertFalse(diff, "README.id.md is not what po4a writes from po/id.po; copy the "
                         f"build's README.id.md over it:\n{diff}")


class Translation(unittest.TestCase):
    # What is done to a copy of po/id.po, and what the step then says.
    CASES = [
        ("as it is", lambda po: po, None, []),
        ("a paragraph marked fuzzy",
         lambda po: po.replace('#, no-wrap\nmsgid "User Commands"', '#, fuzzy, no-wrap\nmsgid "User Commands"', 1),
         "po/id.po does not translate every paragraph of the English (missing or fuzzy)",
         ["Discard man/deret.id.1.in (18 of 19 strings; only 94.73% translated; need 100%)."]),
        ("a paragraph not translated",
         lambda po: po.replace('msgstr "Perintah Pengguna"', 'msgstr ""', 1),
         "po/id.po does not translate every paragraph of the English (missing or fuzzy)",
         ["Discard man/deret.id.1.in"]),
        ("a string left open", lambda po: po + '\nmsgid "x"\nmsgstr "not closed\n',
         "po4a failed (", ["Invalid po file", "end-of-line within string"]),
    ]

    def test_step_in_a_folder_with_a_space(self):
        cmake, source = ARGS
        with tempfile.TemporaryDirectory() as scratch:
            top = pathlib.Path(scratch, "Tugas Kuliah", "pemrograman dasar \u00e9", "deret")
            for name in ("po", "man"):
                shutil.copytree(pathlib.Path(source, name), top / name)
            shutil.copy(pathlib.Path(source, "README.md"), top)
            (top / "packaging").mkdir()
            shutil.copy(pathlib.Path(source, "packaging", "translate.cmake"), top / "packaging")
            committed = (top / "po" / "id.po").read_text(encoding="utf-8")
            for what, change, message, words in self.CASES:
                with self.subTest(what):
                    (top / "po" / "id.po").write_text(change(committed), encoding="utf-8")
                    build = top / "build dir"
                    shutil.rmtree(build, ignore_errors=True)
                    build.mkdir()
                    result = subprocess.run(
                        [cmake, f"-DSOURCE={top}", "-DVERSION=1.0.0", "-P", str(top / "packaging" / "translate.cmake")],
                        cwd=build, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
                    said = result.stdout + result.stderr
                    self.assertFalse((build / "po").exists(), "the copy of po/id.po was left")
                    if message is None:
                        self.assertEqual(result.returncode, 0, said)
                        self.assertEqual(sorted(str(path.relative_to(build)) for path in build.rglob("*")),
                                         ["README.id.md", "man", "man/deret.id.1"])
                        self.assertIn("\n.SH NAMA\n", (build / "man" / "deret.id.1").read_text(encoding="utf-8"))
                        self.assertEqual((build / "README.id.md").read_text(encoding="utf-8"),
                                         pathlib.Path(source, "README.id.md").read_text(encoding="utf-8"))
                        continue
                    self.assertNotEqual(result.returncode, 0, said)
                    # CMake folds a long message over lines of its own
                    folded = " ".join(said.split())
                    self.assertIn(message, folded)
                    for word in words:
                        self.assertIn(word, folded)
                    if not message.startswith("po/id.po"):
                        self.assertNotIn("does not translate every paragraph", folded)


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
    unittest.main(argv=[sys.argv[0], {"translated": "Translated", "windows": "Windows", "po4a": "Translation"}[kind]])
