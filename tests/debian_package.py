#!/usr/bin/env python3
"""Checks the .deb as a Debian user meets it: lintian, install, use, remove.

    python3 debian_package.py [--emulator QEMU] ARCH CPACK BUILD-DIR [unittest arguments]

CPACK makes the .deb of BUILD-DIR (Debian architecture ARCH) in a folder of
its own.  lintian must find no error and no warning in it.  It is then
installed with dpkg into a scratch root with an empty dpkg database, never
into this system: as root, or inside a user namespace of its own where the
test is root.  The installed program must run (under QEMU when it is
cross-built), its man page must render, its copyright file must have a
stanza for each library linked in, and purging it must leave nothing of it.
"""

import argparse
import glob
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import OUTPUT, TIMEOUT  # noqa: E402  the same expected text
from guides import PICTURES, pictures  # noqa: E402
from linux_binary import enter_namespace  # noqa: E402
from tools import scratch_tmpdir, system_env  # noqa: E402

ARGS = None  # from the command line
DEB = None  # the package made for all tests
LIBRARIES = None  # what the build says it linked in (libraries.json)
LINTIAN_TIMEOUT = 300  # seconds; lintian is slow on a loaded machine
FILES = ["usr/bin/deret", "usr/share/doc/deret/NOTICES.txt",
         "usr/share/doc/deret/README.id.md", "usr/share/doc/deret/README.md",
         "usr/share/doc/deret/changelog.gz",
         "usr/share/doc/deret/copyright",
         "usr/share/doc/deret/screenshots/editing.id.png",
         "usr/share/doc/deret/screenshots/editing.png",
         "usr/share/doc/deret/screenshots/stepping.id.png",
         "usr/share/doc/deret/screenshots/stepping.png", "usr/share/lintian/overrides/deret",
         "usr/share/man/id/man1/deret.1.gz", "usr/share/man/man1/deret.1.gz"]


def run(command, **kwargs):
    return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=TIMEOUT, **kwargs)


def dpkg(root, *args):
    """dpkg on the scratch root, as its root: the files it unpacks must be
    owned by root, which an unprivileged test can only be in a namespace."""
    as_root = None if os.geteuid() == 0 else enter_namespace
    return run(["dpkg", f"--root={root}", "--log=/dev/null", *args], preexec_fn=as_root,
               env=system_env())


def tree(root):
    """Every path below root, but where dpkg keeps its database."""
    found = {os.path.relpath(os.path.join(top, name), root)
             for top, dirs, names in os.walk(root) for name in dirs + names}
    return {path for path in found
            if path not in ("var", "var/lib") and not path.startswith("var/lib/dpkg")}


class Package(unittest.TestCase):
    def test_fields(self):
        fields = run(["dpkg-deb", "--field", DEB, "Package", "Architecture", "Section"],
                     text=True).stdout
        self.assertEqual(fields, f"Package: deret\nArchitecture: {ARGS.arch}\n"
                                 "Section: utils\n")
        description = run(["dpkg-deb", "--field", DEB, "Description"], text=True).stdout
        self.assertIn("running sums of the integers 0 to 9", description)

    def test_files(self):
        listing = run(["dpkg-deb", "--contents", DEB], text=True).stdout.splitlines()
        files = sorted(line.split()[-1].removeprefix("./") for line in listing
                       if not line.startswith("d"))
        self.assertEqual(files, FILES)
        self.assertTrue(all(" root/root " in line for line in listing), listing)

    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", DEB],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=LINTIAN_TIMEOUT)
        print(f"\nlintian:\n{result.stdout}", end="")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_override_says_why(self):
        data = io.BytesIO(run(["dpkg-deb", "--fsys-tarfile", DEB]).stdout)
        with tarfile.open(fileobj=data) as files:
            lines = files.extractfile("./usr/share/lintian/overrides/deret").read() \
                .decode().splitlines()
        self.assertTrue(lines)
        for at, line in enumerate(lines):
            if line and not line.startswith("#"):
                self.assertTrue(at and lines[at - 1].startswith("#"),
                                f"override without a comment: {line}")


class InstalledByDpkg(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        admin = os.path.join(self.root, "var", "lib", "dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        for name in ("status", "available"):
            open(os.path.join(admin, name), "w").close()
        if ARGS.emulator:  # the package is for another processor than dpkg's
            self.assertDpkg("--add-architecture", ARGS.arch)

    def assertDpkg(self, *args):
        result = dpkg(self.root, *args)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode())

    def man(self, *args, lang="C.UTF-8"):
        """man with the scratch root's pages as its only ones (MANPATH, as a
        user would set it), groff's warnings on, in the locale that LANG
        names unless -L names another one.  The Indonesian locale is made
        for it in a folder of its own (LOCPATH), as this system may lack it."""
        env = {name: value for name, value in os.environ.items() if not name.startswith("LC_")}
        env.pop("LANGUAGE", None)
        env.update(MANPATH=os.path.join(self.root, "usr", "share", "man"), MANWIDTH="80", LANG=lang,
                   MANPAGER="cat", PAGER="cat")
        if lang.startswith("id_ID"):
            if not getattr(self, "locales", None):
                self.locales = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, self.locales)
                made = run(["localedef", "-i", "id_ID", "-f", "UTF-8", os.path.join(self.locales, "id_ID.UTF-8")])
                self.assertEqual(made.returncode, 0, (made.stdout + made.stderr).decode())
            env["LOCPATH"] = self.locales
        return run(["man", "--warnings", *args], env=env)

    def test_install_use_remove(self):
        self.assertDpkg("--install", DEB)
        self.assertTrue(set(FILES) <= tree(self.root), sorted(tree(self.root)))
        self.assertEqual(pictures(os.path.join(self.root, "usr", "share", "doc", "deret")), PICTURES)

        program = os.path.join(self.root, "usr", "bin", "deret")
        result = run([ARGS.emulator, program] if ARGS.emulator else [program])
        self.assertEqual(result.stdout, OUTPUT)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)

        # man finds each page by name, as after an install on the system:
        # the Indonesian one when asked for it (-L, or a user's LANG), the
        # English one otherwise.
        indonesian = ["NAMA", "RINGKASAN", "DESKRIPSI", "STATUS KELUAR", "CONTOH"]
        english = ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"]
        for options, lang, headings in [
                (["-L", "id"], "C.UTF-8", indonesian), (["-L", "id_ID.UTF-8"], "C.UTF-8", indonesian),
                ([], "id_ID.UTF-8", indonesian), ([], "C", english), ([], "C.UTF-8", english),
                (["-L", "en_GB.UTF-8"], "C.UTF-8", english), (["-L", "en"], "id_ID.UTF-8", english)]:
            with self.subTest(options=options, LANG=lang):
                shown = self.man(*options, "deret", lang=lang)
                self.assertEqual(shown.stderr.decode(), "")
                self.assertEqual(shown.returncode, 0)
                text = shown.stdout.decode()
                self.assertEqual(re.findall(r"(?m)^([A-Z][A-Z ]+)$", text), headings)
                self.assertIn("deret </dev/null", text)

        with open(os.path.join(self.root, "usr/share/doc/deret/copyright")) as file:
            stanzas = file.read().split("\n\n")
        for lib in LIBRARIES:
            with self.subTest(lib["package"]):
                stanza = [s for s in stanzas if s.startswith(f"Files: {' '.join(lib['files'])}\n")]
                self.assertEqual(len(stanza), 1, f"no stanza for {lib['package']}")
                self.assertIn(f"{lib['package']} {lib['version']}", " ".join(stanza[0].split()))

        self.assertDpkg("--purge", "deret")
        self.assertEqual(tree(self.root), set(), "left behind by the purge")
        for options in ([], ["-L", "id"]):
            self.assertNotEqual(self.man(*options, "deret").returncode, 0, "a page is left")
        status = dpkg(self.root, "--status", "deret")
        self.assertNotEqual(status.returncode, 0, status.stdout.decode())


def main():
    global ARGS, DEB, LIBRARIES
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--emulator")
    parser.add_argument("arch")
    parser.add_argument("cpack")
    parser.add_argument("build")
    ARGS, rest = parser.parse_known_args()
    with open(os.path.join(ARGS.build, "libraries.json")) as file:
        LIBRARIES = json.load(file)
    # lintian leaves its caches in TMPDIR: all of it goes when the test ends.
    with scratch_tmpdir() as scratch:
        packages = os.path.join(scratch, "packages")
        subprocess.run([ARGS.cpack, "-G", "DEB", "-B", packages, "--config",
                        os.path.join(ARGS.build, "CPackConfig.cmake")],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True,
                       timeout=TIMEOUT)
        DEB, = glob.glob(os.path.join(packages, "*.deb"))
        result = unittest.main(argv=sys.argv[:1] + rest, verbosity=2, exit=False).result
    sys.exit(not result.wasSuccessful())


if __name__ == "__main__":
    main()
