#!/usr/bin/env python3
"""Checks the headers of the Windows exe: what a download must be to run.

    python3 pe_headers.py PATH-TO-EXE
"""

import struct
import sys
import unittest

EXE = None  # set from the command line

MACHINE_I386 = 0x14C
MAGIC_PE32 = 0x10B
SUBSYSTEM_WINDOWS_CUI = 3
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def read_headers(data):
    """The fields tested below, read from a PE image's bytes."""
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    (machine, sections, stamp, symbols_at, symbols,
     optional_size) = struct.unpack_from("<HHIIIH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    subsystem, dll_flags = struct.unpack_from("<HH", data, optional + 68)
    imports_rva = struct.unpack_from("<I", data, optional + 96 + 8)[0]

    table = optional + optional_size
    spans = []
    for n in range(sections):
        size, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, table + 40 * n + 8)
        spans.append((rva, max(size, raw_size), raw_at))

    def at(address):
        for rva, size, raw_at in spans:
            if rva <= address < rva + size:
                return raw_at + address - rva
        raise ValueError(f"address {address:#x} is in no section")

    dlls = []
    entry = at(imports_rva)
    while any(data[entry:entry + 20]):
        name = at(struct.unpack_from("<I", data, entry + 12)[0])
        dlls.append(data[name:data.index(b"\0", name)].decode("ascii"))
        entry += 20
    return dict(machine=machine, stamp=stamp, symbols=(symbols_at, symbols),
                magic=magic, subsystem=subsystem, dll_flags=dll_flags, dlls=dlls)


class Headers(unittest.TestCase):
    def setUp(self):
        with open(EXE, "rb") as exe:
            self.headers = read_headers(exe.read())

    def test_a_32_bit_console_program(self):
        self.assertEqual(self.headers["magic"], MAGIC_PE32)
        self.assertEqual(self.headers["machine"], MACHINE_I386)
        self.assertEqual(self.headers["subsystem"], SUBSYSTEM_WINDOWS_CUI)

    def test_imports_only_system_dlls(self):
        dlls = {name.lower() for name in self.headers["dlls"]}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS, self.headers["dlls"])

    def test_address_randomisation_and_no_execute(self):
        self.assertEqual(self.headers["dll_flags"] & DYNAMIC_BASE, DYNAMIC_BASE)
        self.assertEqual(self.headers["dll_flags"] & NX_COMPAT, NX_COMPAT)

    def test_stripped_and_unstamped(self):
        self.assertEqual(self.headers["symbols"], (0, 0))
        self.assertEqual(self.headers["stamp"], 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXE = sys.argv.pop(1)
    unittest.main(verbosity=2)
