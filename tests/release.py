#!/usr/bin/env python3
"""Checks a release folder as a careful person would, before it is published.

    python3 release.py DIST VERSION [unittest arguments]

DIST must hold exactly the downloads, the source archive, the SBOM and
SHA256SUMS; the sums and every checksum in the SBOM must match the files
they name; the SBOM must have what SPDX 2.3 requires; and each download must
carry its notices beside its guides, in English and Indonesian.
"""

import base64
import gzip
import hashlib
import html
import io
import json
import os
import re
import struct
import subprocess
import sys
import tarfile
import time
import unittest
import zipfile

DIST = VERSION = None  # from the command line
TIMEOUT = 120  # seconds
# The guides, in English and Indonesian, and the notices in each download.
DOCUMENTS = ("README.md", "README.id.md", "README.txt", "BACA-SAYA.txt", "NOTICES.txt")


def files():
    v = VERSION
    return sorted([f"deret-{v}-linux-x86_64.tar.gz", f"deret-{v}-linux-aarch64.tar.gz",
                   f"deret-{v}-win32.zip", f"deret-{v}-web.html",
                   f"deret-{v}-compiler.css", f"deret-{v}-compiler-notices.txt",
                   f"deret_{v}_amd64.deb", f"deret_{v}_arm64.deb",
                   f"deret-{v}.tar.gz", f"deret-{v}.spdx.json", "SHA256SUMS"])


def read(name):
    with open(os.path.join(DIST, name), "rb") as file:
        return file.read()


def members(name):
    """{path: bytes} of the files in a download, read with the tools a
    person would use: tar, unzip's library, dpkg-deb."""
    path = os.path.join(DIST, name)
    if name.endswith(".html"):  # the page: its module, the notices and the source it shows
        page = read(name).decode()
        packed = {element: gzip.decompress(base64.b64decode(text)) for element, text in
                  re.findall(r'<script type="application/gzip;base64" id="(\w+)">([^<]*)<', page)}
        later = packed["later"].decode()  # what the page puts in once the program waits
        notices = re.search(r'<details id="notices">.*?<pre>(.*?)</pre>', later, re.S).group(1)
        saved = re.search(r'<a id="save" download="main.cpp" href="data:[^,]*;base64,([^"]*)"', later)
        return {"deret.wasm": packed["program"],
                "NOTICES.txt": html.unescape(notices).encode(),
                "main.cpp": base64.b64decode(saved.group(1))}
    if name.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {info.filename: archive.read(info) for info in archive.infolist()
                    if not info.is_dir()}
    if name.endswith(".deb"):
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True,
                              capture_output=True, timeout=TIMEOUT).stdout
        archive = tarfile.open(fileobj=io.BytesIO(data))
    else:
        archive = tarfile.open(path)
    with archive:
        return {m.name.removeprefix("./"): archive.extractfile(m).read()
                for m in archive.getmembers() if m.isfile()}


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class Folder(unittest.TestCase):
    def test_exactly_the_release_files(self):
        self.assertEqual(sorted(os.listdir(DIST)), files())

    def test_sums_cover_every_other_file_and_match(self):
        lines = read("SHA256SUMS").decode().splitlines()
        named = sorted(line.split("  ", 1)[1] for line in lines)
        self.assertEqual(named, [name for name in files() if name != "SHA256SUMS"])
        result = subprocess.run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=DIST,
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_source_archive(self):
        with tarfile.open(os.path.join(DIST, f"deret-{VERSION}.tar.gz")) as archive:
            names = archive.getnames()
        top = f"deret-{VERSION}"
        self.assertTrue(all(n == top or n.startswith(top + "/") for n in names), names[:5])
        for wanted in ("CMakeLists.txt", "src/main.cpp", "scripts/release.sh"):
            self.assertIn(f"deret-{VERSION}/{wanted}", names)

    def test_exe_unstamped_as_tested(self):
        # The suite checks the exe it built; packing must not restamp it.
        exe = members(f"deret-{VERSION}-win32.zip")[f"deret-{VERSION}-win32/deret.exe"]
        header = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[header:header + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<I", exe, header + 8)[0], 0, "a time stamp")

    def test_guides_and_notices_in_each_download(self):
        # What the notices say is checked in each build (notices_file.py),
        # and the zip's plain text guides there too (guides.py); here, that
        # each download carries the guides and notices, with its platform's
        # line ends, and the Linux ones the very README.md and README.id.md
        # of the source.
        source = members(f"deret-{VERSION}.tar.gz")
        cases = [(f"deret-{VERSION}-linux-x86_64.tar.gz", "GNU C Library (glibc), version"),
                 (f"deret-{VERSION}-linux-aarch64.tar.gz", "GNU C Library (glibc), version"),
                 (f"deret_{VERSION}_amd64.deb", "GNU C Library (glibc), version"),
                 (f"deret_{VERSION}_arm64.deb", "GNU C Library (glibc), version"),
                 (f"deret-{VERSION}-win32.zip", "mingw-w64 runtime, version"),
                 (f"deret-{VERSION}-web.html", "WASI libc (wasi-libc), version")]
        for name, c_library in cases:
            with self.subTest(name):
                found = members(name)
                windows = name.endswith(".zip")
                if name.endswith(".html"):
                    notices = found["NOTICES.txt"]
                    for npm in ("@xterm/xterm 6.", "xterm-pty ", "@bjorn3/browser_wasi_shim ",
                                "asyncify-wasm "):
                        self.assertIn(npm.encode(), notices, f"{npm!r} not named")
                else:
                    guides = ("README.txt", "BACA-SAYA.txt") if windows else ("README.md", "README.id.md")
                    readme = next(path for path in found if path.endswith("/" + guides[0]))
                    folder = readme.rsplit("/", 1)[0]
                    notices = found[f"{folder}/NOTICES.txt"]
                    for guide in guides:
                        text = found[f"{folder}/{guide}"]
                        if windows:
                            self.assertEqual(text.count(b"\r\n"), text.count(b"\n"), guide)
                        else:
                            self.assertEqual(text, source[f"deret-{VERSION}/{guide}"], guide)
                self.assertTrue(c_library.encode() in notices, f"{c_library!r} not named")
                crlf = notices.count(b"\r\n")
                self.assertEqual(crlf, notices.count(b"\n") if windows else 0,
                                 "line ends not the platform's")


class Sbom(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc = json.loads(read(f"deret-{VERSION}.spdx.json"))
        cls.by_id = {p["SPDXID"]: p for p in cls.doc["packages"] + cls.doc["files"]}

    def related(self, kind, source=None):
        return [(r["spdxElementId"], r["relatedSpdxElement"]) for r in self.doc["relationships"]
                if r["relationshipType"] == kind
                and (source is None or r["spdxElementId"] == source)]

    def test_document_fields(self):
        doc = self.doc
        self.assertEqual(doc["spdxVersion"], "SPDX-2.3")
        self.assertEqual(doc["dataLicense"], "CC0-1.0")
        self.assertEqual(doc["SPDXID"], "SPDXRef-DOCUMENT")
        self.assertEqual(doc["name"], f"deret-{VERSION}")
        self.assertRegex(doc["documentNamespace"], r"^https?://[^#]+$")
        created = doc["creationInfo"]["created"]
        self.assertRegex(created, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        epoch = os.environ.get("SOURCE_DATE_EPOCH")
        if epoch:
            self.assertEqual(created, time.strftime("%Y-%m-%dT%H:%M:%SZ",
                                                    time.gmtime(int(epoch))))
        creators = doc["creationInfo"]["creators"]
        self.assertTrue(creators and all(re.match(r"(Tool|Organization|Person): \S", c)
                                         for c in creators), creators)

    def test_package_fields(self):
        for p in self.doc["packages"]:
            with self.subTest(p.get("SPDXID")):
                self.assertRegex(p["SPDXID"], r"^SPDXRef-[A-Za-z0-9.-]+$")
                self.assertTrue(p["name"])
                self.assertIn("downloadLocation", p)
                # not analysed file by file, so no verification code is due
                self.assertIs(p["filesAnalyzed"], False)
                for field in ("licenseConcluded", "licenseDeclared", "copyrightText"):
                    self.assertIn(field, p)
        self.assertEqual(len(self.by_id), len(self.doc["packages"]) + len(self.doc["files"]),
                         "an SPDXID twice")

    def test_the_source_file_each_program_is_generated_from(self):
        source = members(f"deret-{VERSION}.tar.gz")[f"deret-{VERSION}/src/main.cpp"]
        [file] = [f for f in self.doc["files"] if f["fileTypes"] == ["SOURCE"]]
        self.assertEqual(file["fileName"], "./src/main.cpp")
        self.assertIn({"algorithm": "SHA256", "checksumValue": sha256(source)}, file["checksums"])
        programs = [p["SPDXID"] for p in self.doc["packages"] if p["SPDXID"].startswith("SPDXRef-Program-")]
        self.assertEqual(len(programs), 6)
        for program in programs:
            self.assertIn((program, file["SPDXID"]), self.related("GENERATED_FROM"))
        # and the page shows and saves exactly that file
        self.assertEqual(members(f"deret-{VERSION}-web.html")["main.cpp"], source)

    def test_guides_and_notices_listed_with_checksums(self):
        for _, download in self.related("DESCRIBES", "SPDXRef-DOCUMENT"):
            name = self.by_id[download]["packageFileName"]
            if name.endswith((".deb", ".zip")) or "-linux-" in name:
                with self.subTest(name):
                    wanted = {path: data for path, data in members(name).items()
                              if path.rsplit("/", 1)[-1] in DOCUMENTS}
                    listed = {self.by_id[f]["fileName"]: self.by_id[f]
                              for _, f in self.related("CONTAINS", download) if f in self.by_id
                              and self.by_id[f].get("fileTypes") == ["DOCUMENTATION"]}
                    self.assertEqual(sorted(listed), sorted(f"./{path}" for path in wanted))
                    self.assertEqual(len(wanted), 3, sorted(wanted))
                    for path, data in wanted.items():
                        self.assertIn({"algorithm": "SHA256", "checksumValue": sha256(data)},
                                      listed[f"./{path}"]["checksums"])

    def test_relationships_name_packages(self):
        for r in self.doc["relationships"]:
            for end in (r["spdxElementId"], r["relatedSpdxElement"]):
                self.assertTrue(end == "SPDXRef-DOCUMENT" or end in self.by_id, end)

    def test_every_download_described_with_its_checksum(self):
        described = {self.by_id[b]["packageFileName"]: self.by_id[b]
                     for _, b in self.related("DESCRIBES", "SPDXRef-DOCUMENT")}
        expected = [name for name in files() if not name.endswith((".spdx.json", "SUMS"))]
        self.assertEqual(sorted(described), expected)
        for name, p in described.items():
            with self.subTest(name):
                self.assertEqual(p["checksums"], [{"algorithm": "SHA256",
                                                   "checksumValue": sha256(read(name))}])

    def test_the_file_beside_the_page(self):
        """The editor and the compiler, beside the page: the SBOM names what
        it holds, and the page the SHA-256 of its text."""
        described = {self.by_id[b]["packageFileName"]: b for _, b in self.related("DESCRIBES", "SPDXRef-DOCUMENT")}
        side = described[f"deret-{VERSION}-compiler.css"]
        held = sorted(self.by_id[b]["name"] for _, b in self.related("CONTAINS", side))
        for name in ("@yowasp/clang", "@codemirror/view", "nanotar"):
            self.assertIn(name, held)
        css = read(f"deret-{VERSION}-compiler.css").decode()
        text = "".join(re.findall(r'--deret-clang-\d+:"([^"]*)"', css))
        page = read(f"deret-{VERSION}-web.html").decode()
        later = gzip.decompress(base64.b64decode(
            re.search(r'<script type="application/gzip;base64" id="later">([^<]*)<', page).group(1))).decode()
        named = json.loads(re.search(r'<script type="application/json" id="compiler">([^<]*)<', later).group(1))
        self.assertEqual(named["file"], f"deret-{VERSION}-compiler.css")
        self.assertEqual(named["sha256"], base64.b64encode(hashlib.sha256(text.encode()).digest()).decode())
        notices = read(f"deret-{VERSION}-compiler-notices.txt").decode()
        for name in ("@yowasp/clang 21.1.4-3", "Apache-2.0 WITH LLVM-exception", "WASI libc", "nanotar 0.2.0"):
            self.assertIn(name, notices)

    def test_each_program_checksum_and_libraries(self):
        downloads = [b for _, b in self.related("DESCRIBES")]
        for download in downloads:
            name = self.by_id[download]["packageFileName"]
            if name == f"deret-{VERSION}.tar.gz" or "-compiler" in name:
                continue  # the source, and the files beside the page: no program of deret's
            with self.subTest(name):
                programs = [b for _, b in self.related("CONTAINS", download)
                            if b.startswith("SPDXRef-Program-")]
                self.assertEqual(len(programs), 1)
                program = self.by_id[programs[0]]
                inside = members(name)[program["packageFileName"]]
                self.assertEqual(program["checksums"][0]["checksumValue"], sha256(inside))
                libraries = [self.by_id[b] for _, b in self.related("STATIC_LINK", programs[0])]
                names = sorted(lib["name"] for lib in libraries)
                if name.endswith(".html"):
                    expected = ["WASI libc (wasi-libc)",
                                "LLVM C++ Library (libc++), with libc++abi",
                                "LLVM compiler runtime (compiler-rt builtins)"]
                    bundled = [self.by_id[b] for _, b in self.related("CONTAINS", download)
                               if b.startswith("SPDXRef-Npm-")]
                    self.assertIn("@xterm/xterm", [npm["name"] for npm in bundled])
                    for npm in bundled:
                        self.assertRegex(npm["externalRefs"][0]["referenceLocator"],
                                         r"^pkg:npm/[@\w./%-]+@\d+\.\d+\.\d+$")
                else:
                    c_library = "mingw-w64 runtime" if name.endswith(".zip") \
                        else "GNU C Library (glibc)"
                    expected = [c_library, "GNU C++ Library (libstdc++)",
                                "GCC low-level runtime library (libgcc)"]
                self.assertEqual(names, sorted(expected))
                for lib in libraries:
                    self.assertRegex(lib["versionInfo"], r"^\d")
                    self.assertEqual(lib["supplier"], "Organization: Debian")
                    self.assertNotEqual(lib["licenseDeclared"], "NOASSERTION")
                    self.assertRegex(lib["externalRefs"][0]["referenceLocator"],
                                     r"^pkg:deb/debian/")


def main():
    global DIST, VERSION
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    DIST, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
