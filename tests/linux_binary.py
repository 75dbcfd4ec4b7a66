#!/usr/bin/env python3
"""Checks what users of the Linux download rely on in the shipped binary.

    python3 linux_binary.py [--machine M] [--emulator QEMU] [--packed-relocs]
                            CMAKE BUILD-DIR [unittest arguments]

BUILD-DIR is a release build tree with the static runtime, for machine M
(x86_64 unless given; aarch64).  CMAKE installs it, stripped, into a folder
of its own, as the archive has it; the tests then check that it runs with
nothing of the host, is loaded at a new address each run, is hardened, and
that the man page renders cleanly.  A cross-built program runs under QEMU,
a user-mode emulator.  --packed-relocs says the build's linker packs
relative relocations, so the binary must have them packed.
"""

import argparse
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
from guides import PICTURES, pictures  # noqa: E402

INSTALLED = None  # the install tree, made once for all tests
ARGS = None  # from the command line
MACHINES = {"x86_64": 62, "aarch64": 183}  # e_machine

PT_DYNAMIC, PT_INTERP, PT_GNU_RELRO = 2, 3, 0x6474E552
DT_NEEDED, DT_FLAGS, DT_RELR = 1, 30, 36
DT_VERSYM, DT_VERNEED, DT_FLAGS_1 = 0x6FFFFFF0, 0x6FFFFFFE, 0x6FFFFFFB
DF_BIND_NOW, DF_1_NOW = 0x8, 0x1
ET_DYN, SHT_SYMTAB = 3, 2


def read_elf(data):
    """The ELF type, program header types, dynamic tags and section types."""
    if data[:5] != b"\x7fELF\x02" or data[5] != 1:
        raise ValueError("not a little-endian 64-bit ELF file")
    elf_type, machine = struct.unpack_from("<HH", data, 16)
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
    return dict(type=elf_type, machine=machine, segments=segments, dynamic=dynamic,
                sections=sections)


def enter_namespace():
    """Makes this (child) process root inside a user namespace of its own,
    where it is mapped to the user it was."""
    uid, gid = os.geteuid(), os.getegid()
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(0x10000000) != 0:  # CLONE_NEWUSER
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWUSER)")
    for name, text in (("setgroups", "deny"), ("uid_map", f"0 {uid} 1"),
                       ("gid_map", f"0 {gid} 1")):
        with open(f"/proc/self/{name}", "w") as file:
            file.write(text)


def enter_root(root):
    """Makes root the root directory of this (child) process: chroot as root;
    unprivileged, inside a user namespace of its own first."""
    if os.geteuid() != 0:
        enter_namespace()
    os.chroot(root)
    os.chdir("/")


class ShippedBinary(unittest.TestCase):
    program = property(lambda self: os.path.join(INSTALLED, "bin", "deret"))

    def test_runs_in_an_empty_root(self):
        if ARGS.emulator:
            return self.check_runs_emulated_alone()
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

    def check_runs_emulated_alone(self):
        """The emulator cannot run inside an empty root, but it can be told
        to take the program's loader and libraries from an empty folder,
        and the program can be given an empty environment."""
        empty = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, empty)
        result = subprocess.run([ARGS.emulator, "-L", empty, self.program], env={},
                                cwd=empty, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(result.stdout, OUTPUT)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)

    def load_address(self):
        """Where one run maps the program, read while it waits.  Under a
        user-mode emulator the guest's memory is the emulator's, mapped at
        the guest's own addresses, so the same look finds it."""
        command = [ARGS.emulator, self.program] if ARGS.emulator else [self.program]
        proc = subprocess.Popen(command, stdin=subprocess.PIPE,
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
        if ARGS.emulator:
            # qemu-user places every position-independent program at one
            # fixed base of its own choosing, where a real kernel picks a
            # random one: randomisation cannot be seen here, only that the
            # program runs relocated away from its link address, 0.
            self.assertNotEqual(self.load_address(), 0)
            return
        with open("/proc/sys/kernel/randomize_va_space") as setting:
            self.assertNotEqual(setting.read().strip(), "0",
                                "address randomisation is off on this host")
        self.assertNotEqual(self.load_address(), self.load_address())

    def test_static_pie_hardened_and_stripped(self):
        with open(self.program, "rb") as file:
            elf = read_elf(file.read())
        dynamic = elf["dynamic"]
        self.assertEqual(elf["machine"], MACHINES[ARGS.machine], f"not for {ARGS.machine}")
        self.assertEqual(elf["type"], ET_DYN, "not position independent")
        self.assertNotIn(PT_INTERP, elf["segments"], "needs a program interpreter")
        self.assertNotIn(DT_NEEDED, dynamic, "needs shared libraries")
        self.assertNotIn(DT_VERNEED, dynamic, "needs versioned symbols")
        self.assertNotIn(DT_VERSYM, dynamic, "has versioned symbols")
        self.assertIn(PT_GNU_RELRO, elf["segments"], "no RELRO")
        self.assertTrue(dynamic.get(DT_FLAGS, [0])[0] & DF_BIND_NOW
                        or dynamic.get(DT_FLAGS_1, [0])[0] & DF_1_NOW, "no BIND_NOW")
        if ARGS.packed_relocs:
            self.assertIn(DT_RELR, dynamic, "relative relocations are not packed")
        self.assertNotIn(SHT_SYMTAB, elf["sections"], "not stripped")


class InstalledTree(unittest.TestCase):
    def test_files(self):
        found = sorted(os.path.relpath(os.path.join(top, name), INSTALLED)
                       for top, _, names in os.walk(INSTALLED) for name in names)
        self.assertEqual(found, ["bin/deret", "share/doc/deret/NOTICES.txt",
                                 "share/doc/deret/README.id.md", "share/doc/deret/README.md",
                                 "share/doc/deret/screenshots/editing.id.png",
                                 "share/doc/deret/screenshots/editing.png",
                                 "share/doc/deret/screenshots/stepping.id.png",
                                 "share/doc/deret/screenshots/stepping.png",
                                 "share/man/id/man1/deret.1", "share/man/man1/deret.1"])
        self.assertTrue(os.access(os.path.join(INSTALLED, "bin", "deret"), os.X_OK))

    def test_guides_show_their_pictures(self):
        self.assertEqual(pictures(os.path.join(INSTALLED, "share", "doc", "deret")), PICTURES)

    def test_man_pages_render_without_warnings(self):
        for folder, headings in [
            ("man1", ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES")),
            ("id/man1", ("NAMA", "RINGKASAN", "DESKRIPSI", "STATUS KELUAR", "CONTOH")),
        ]:
            with self.subTest(folder):
                page = os.path.join(INSTALLED, "share", "man", folder, "deret.1")
                result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                                        env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="",
                                                 LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat"))
                self.assertEqual(result.stderr.decode(), "")
                self.assertEqual(result.returncode, 0)
                text = result.stdout.decode()
                for heading in headings:
                    self.assertRegex(text, rf"(?m)^{heading}$")
                self.assertIn("deret </dev/null", text)


def main():
    global INSTALLED, ARGS
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--machine", choices=MACHINES, default="x86_64")
    parser.add_argument("--emulator")
    parser.add_argument("--packed-relocs", action="store_true")
    parser.add_argument("cmake")
    parser.add_argument("build")
    ARGS, rest = parser.parse_known_args()
    INSTALLED = tempfile.mkdtemp()
    try:
        subprocess.run([ARGS.cmake, "--install", ARGS.build, "--prefix", INSTALLED, "--strip"],
                       stdout=subprocess.DEVNULL, check=True, timeout=TIMEOUT)
        result = unittest.main(argv=sys.argv[:1] + rest, verbosity=2, exit=False).result
    finally:
        shutil.rmtree(INSTALLED)
    sys.exit(not result.wasSuccessful())


if __name__ == "__main__":
    main()
