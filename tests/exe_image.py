#!/usr/bin/env python3
"""Checks the Windows exe as a download: its headers, and what Windows shows
and reads of it (version information and the embedded manifest).

    python3 exe_image.py VERSION PATH-TO-EXE [unittest arguments]

VERSION is the project's version, MAJOR.MINOR.PATCH.  Needs pefile (Debian's
python3-pefile).
"""

import sys
import unittest

import pefile

EXE = None  # set from the command line
VERSION = None

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
FLAGS = pefile.DLL_CHARACTERISTICS
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
WINDOWS_VISTA = "{e2011457-1546-43c5-a5fe-008deee3d3f0}"


class Image(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)

    def test_a_32_bit_console_program(self):
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, pefile.OPTIONAL_HEADER_MAGIC_PE)
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])

    def test_runs_on_every_windows_promised(self):
        # Windows refuses to start an exe whose subsystem version is above its
        # own: one marked 6.2 fails on Vista (6.0) and 7 (6.1), while Wine
        # runs it all the same.  The README promises Vista to 11, and the exe
        # is marked 4.0, as the toolchain leaves it; a change must be meant.
        header = self.pe.OPTIONAL_HEADER
        self.assertEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), (4, 0),
                         "the subsystem version shuts out older Windows")
        self.assertEqual((header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion),
                         (4, 0), "the operating system version it asks for changed")

    def test_imports_only_system_dlls(self):
        dlls = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_dll_characteristics(self):
        flags = self.pe.OPTIONAL_HEADER.DllCharacteristics
        for name in ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", "IMAGE_DLLCHARACTERISTICS_NX_COMPAT",
                     "IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE"):
            with self.subTest(name):
                self.assertTrue(flags & FLAGS[name], f"{name} is not set")

    def test_stripped_and_unstamped(self):
        self.assertEqual(self.pe.FILE_HEADER.PointerToSymbolTable, 0)
        self.assertEqual(self.pe.FILE_HEADER.NumberOfSymbols, 0)
        self.assertEqual(self.pe.FILE_HEADER.TimeDateStamp, 0)

    def test_image_version(self):
        major, minor, _ = VERSION.split(".")
        header = self.pe.OPTIONAL_HEADER
        self.assertEqual((header.MajorImageVersion, header.MinorImageVersion),
                         (int(major), int(minor)))

    def test_version_numbers(self):
        major, minor, patch = (int(n) for n in VERSION.split("."))
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        for name in ("FileVersion", "ProductVersion"):
            with self.subTest(name):
                numbers = (getattr(fixed, name + "MS") >> 16, getattr(fixed, name + "MS") & 0xFFFF,
                           getattr(fixed, name + "LS") >> 16, getattr(fixed, name + "LS") & 0xFFFF)
                self.assertEqual(numbers, (major, minor, patch, 0))
        self.assertEqual(fixed.FileType, 1)  # VFT_APP

    def test_version_strings(self):
        tables = {}
        translations = []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                tables = {t.LangID.decode(): {k.decode(): v.decode() for k, v in t.entries.items()}
                          for t in info.StringTable}
            elif info.Key == b"VarFileInfo":
                translations = [v.entry[b"Translation"] for v in info.Var]
        self.assertEqual(translations, ["0x0421 0x04e4"])  # Indonesian, Windows-1252
        self.assertEqual(tables, {"042104E4": {
            "FileDescription": "Deret bilangan bulat dengan loop while dan for",
            "FileVersion": VERSION,
            "InternalName": "deret",
            "OriginalFilename": "deret.exe",
            "ProductName": "deret",
            "ProductVersion": VERSION,
        }})

    def manifest(self):
        """The text of the RT_MANIFEST resource with id 1."""
        for kind in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]:
                for entry in kind.directory.entries:
                    if entry.id == 1:
                        data = entry.directory.entries[0].data.struct
                        return self.pe.get_data(data.OffsetToData, data.Size).decode("utf-8")
        self.fail("no manifest with id 1")

    def test_manifest(self):
        text = self.manifest()
        self.assertIn('<requestedExecutionLevel level="asInvoker" uiAccess="false"/>', text)
        self.assertIn(f'<supportedOS Id="{WINDOWS_10}"/>', text)
        self.assertIn(f'<supportedOS Id="{WINDOWS_VISTA}"/>', text)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    VERSION, EXE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
