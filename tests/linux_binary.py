#!/usr/bin/env python3
"""Checks what users of the Linux download rely on in the shipped binary.

    python3 linux_binary.py CMAKE BUILD-DIR [unittest arguments]

BUILD-DIR is a release build tree with the static runtime.  CMAKE installs
it, stripped, into a folder of its own, as the archive has it; the
tests then check that it runs with nothing of the host, is loaded at a new
address each run, is hardened, and that the man page renders cleanly.
"""

import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import OUTPUT, TIMEOUT, read_until, stop  # noqa: E402  the same expected text

INSTALLED = None  # the install tree, made once for all tests

PT_DYNAMIC, PT_INTERP, PT_GNU_RELRO = 2, 3, 0x6474E552
DT_NEEDED, DT_FLAGS, DT_RELR = 1, 30, 36
DT_VERSYM, DT_VERNEED, DT_FLAGS_1 = 0x6FFFFFF0, 0x6FFFFFFE, 0x6FFFFFFB
DF_BIND_NOW, DF_1_NOW = 0x8, 0x1
ET_DYN, SHT_SYMTAB = 3, 2


def read_elf(data):
    """The ELF type, program header types, dynamic tags and section types."""
    if data[:5] != b"\x7fELF\x02" or data[5] != 1:
        raise ValueError("not a little-endian 64-bit ELF file")
    elf_type = struct.unpack_from("<H", data, 16)[0]
    phoff, shoff = struct.unpack_from("<QQ", data, 32)
    phentsize, phnum, shentsize, shnum = struct.unpack_from("<HHHH", data, 54)
    segments, dynamic = [], {}
    for n in range(phnum):
        kind, _, offset, _, _, size = struct.unpack_from("<IIQQQQ", data, phoff + n * phentsize)
        segments.append(kind)
        if kind == PT_DYNAMIC:
            for at in range(offset, offset + size, 16):
                tag, value = struct.unpack_from("<qQ", data, at)
                if tag == 0:
                    break
                dynamic.setdefault(tag, []).append(value)
    sections = [struct.unpack_from("<I", data, shoff + n * shentsize + 4)[0]
                for n in range(shnum)]
    return dict(type=elf_type, segments=segments, dynamic=dynamic, sections=sections)


def enter_root(root):
    """Makes root the root directory of this (child) process: chroot as root;
    unprivileged, inside a user namespace of its own first."""
    if os.geteuid() != 0:
        uid, gid = os.geteuid(), os.getegid()
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(0x10000000) != 0:  # CLONE_NEWUSER
            raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWUSER)")
        for name, text in (("setgroups", "deny"), ("uid_map", f"0 {uid} 1"),
                           ("gid_map", f"0 {gid} 1")):
            with open(f"/proc/self/{name}", "w") as file:
                file.write(text)
    os.chroot(root)
    os.chdir("/")


class ShippedBinary(unittest.TestCase):
    program = property(lambda self: os.path.join(INSTALLED, "bin", "deret"))

    def test_runs_in_an_empty_root(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        shutil.copy(self.program, os.path.join(root, "deret"))
        self.assertEqual(os.listdir(root), ["deret"])
        result = subprocess.run(["/deret"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=TIMEOUT,
                                preexec_fn=lambda: enter_root(root))
        self.assertEqual(result.stdout, OUTPUT)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)

    def load_address(self):
        """Where one run maps the program, read while it waits."""
        proc = subprocess.Popen([self.program], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.stdin.close)
        self.addCleanup(stop, proc)
        read_until(proc.stdout.fileno(), lambda data: len(data) >= len(OUTPUT))
        path = os.path.realpath(self.program)
        with open(f"/proc/{proc.pid}/maps") as maps:
            starts = [int(line.split("-")[0], 16) for line in maps
                      if line.rstrip().endswith(" " + path)]
        proc.stdin.write(b"\n")
        proc.stdin.flush()
        self.assertEqual(proc.wait(TIMEOUT), 0)
        self.assertTrue(starts, f"{path} is not mapped")
        return min(starts)

    def test_loaded_at_a_new_address_each_run(self):
        with open("/proc/sys/kernel/randomize_va_space") as setting:
            self.assertNotEqual(setting.read().strip(), "0",
                                "address randomisation is off on this host")
        self.assertNotEqual(self.load_address(), self.load_address())

    def test_static_pie_hardened_and_stripped(self):
        with open(self.program, "rb") as file:
            elf = read_elf(file.read())
        dynamic = elf["dynamic"]
        self.assertEqual(elf["type"], ET_DYN, "not position independent")
        self.assertNotIn(PT_INTERP, elf["segments"], "needs a program interpreter")
        self.assertNotIn(DT_NEEDED, dynamic, "needs shared libraries")
        self.assertNotIn(DT_VERNEED, dynamic, "needs versioned symbols")
        self.assertNotIn(DT_VERSYM, dynamic, "has versioned symbols")
        self.assertIn(PT_GNU_RELRO, elf["segments"], "no RELRO")
        self.assertTrue(dynamic.get(DT_FLAGS, [0])[0] & DF_BIND_NOW
                        or dynamic.get(DT_FLAGS_1, [0])[0] & DF_1_NOW, "no BIND_NOW")
        self.assertIn(DT_RELR, dynamic, "relative relocations are not packed")
        self.assertNotIn(SHT_SYMTAB, elf["sections"], "not stripped")


class InstalledTree(unittest.TestCase):
    def test_files(self):
        found = sorted(os.path.relpath(os.path.join(top, name), INSTALLED)
                       for top, _, names in os.walk(INSTALLED) for name in names)
        self.assertEqual(found, ["bin/deret", "share/doc/deret/README.md",
                                 "share/man/man1/deret.1"])
        self.assertTrue(os.access(os.path.join(INSTALLED, "bin", "deret"), os.X_OK))

    def test_man_page_renders_without_warnings(self):
        page = os.path.join(INSTALLED, "share", "man", "man1", "deret.1")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                                env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="",
                                         LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat"))
        self.assertEqual(result.stderr.decode(), "")
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
            self.assertRegex(text, rf"(?m)^{heading}$")
        self.assertIn("deret </dev/null", text)


def main():
    global INSTALLED
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cmake, build = sys.argv.pop(1), sys.argv.pop(1)
    INSTALLED = tempfile.mkdtemp()
    try:
        subprocess.run([cmake, "--install", build, "--prefix", INSTALLED, "--strip"],
                       stdout=subprocess.DEVNULL, check=True, timeout=TIMEOUT)
        result = unittest.main(verbosity=2, exit=False).result
    finally:
        shutil.rmtree(INSTALLED)
    sys.exit(not result.wasSuccessful())


if __name__ == "__main__":
    main()
