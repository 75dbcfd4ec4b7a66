#!/usr/bin/env python3
"""Writes what a download must say of the libraries linked into deret.

    python3 notices.py --map MAP --version V --target T --year Y [--crlf]
                       --notices TXT --json JSON [--copyright FILE]

MAP is the linker's map of the program.  Every object file and archive
member that it shows going into the program, other than the program's own
objects, is looked up with dpkg-query: the Debian package that holds it, that
package's exact version, and its source package.  LIBRARIES says, for each
kind of package, which library it is and under what licence; a linked file
from any other package is an error, so that a new library cannot slip into a
download unannounced.

TXT is the notices file for people: each library, its version, licence and
source, then the full texts (the package's own copyright file, and the
licence it names), with CR LF line ends under --crlf, for Windows.  JSON is
the same facts for the release's SBOM.  FILE, for the .deb, is Debian's
machine-readable copyright file, with a stanza for each library.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import textwrap

# Debian binary package (a pattern) -> the library it gives a program.
LIBRARIES = [
    (r"libc6-dev(-\w+-cross)?", dict(
        name="GNU C Library (glibc)", licence="LGPL-2.1-or-later", debian_licence="LGPL-2.1+",
        upstream_source="glibc",
        originator="GNU Project", copyright="Free Software Foundation, Inc. and others")),
    (r"libstdc\+\+-\d+-dev(-\w+-cross)?|g\+\+-mingw-w64-[\w-]+", dict(
        name="GNU C++ Library (libstdc++)",
        licence="GPL-3.0-or-later WITH GCC-exception-3.1",
        debian_licence="GPL-3+ with GCC-exception-3.1 exception",
        originator="GNU Project", copyright="Free Software Foundation, Inc.")),
    (r"libgcc-\d+-dev(-\w+-cross)?|gcc-mingw-w64-[\w-]+", dict(
        name="GCC low-level runtime library (libgcc)",
        licence="GPL-3.0-or-later WITH GCC-exception-3.1",
        debian_licence="GPL-3+ with GCC-exception-3.1 exception",
        originator="GNU Project", copyright="Free Software Foundation, Inc.")),
    (r"wasi-libc", dict(
        name="WASI libc (wasi-libc)", licence="MIT AND BSD-2-Clause AND CC0-1.0",
        debian_licence="MIT and BSD-2-clause and CC0-1.0",
        originator="WebAssembly System Interface project",
        copyright="the wasi-libc authors, the musl authors and others",
        comment="Its musl parts are under MIT, its cloudlibc parts under BSD-2-Clause and "
                "the rest under CC0-1.0, as its copyright notice gives file by file.")),
    (r"libc\+\+-\d+-dev-wasm32", dict(
        name="LLVM C++ Library (libc++), with libc++abi",
        licence="Apache-2.0 WITH LLVM-exception", debian_licence="APACHE-2-LLVM-EXCEPTIONS",
        originator="LLVM Project", copyright="the LLVM Project contributors",
        comment="Debian's libc++.a for wasm32 holds libc++abi's objects too.")),
    (r"libclang-rt-\d+-dev-wasm32", dict(
        name="LLVM compiler runtime (compiler-rt builtins)",
        licence="Apache-2.0 WITH LLVM-exception", debian_licence="APACHE-2-LLVM-EXCEPTIONS",
        originator="LLVM Project", copyright="the LLVM Project contributors")),
    (r"mingw-w64-[\w-]+-dev", dict(
        name="mingw-w64 runtime", licence="ZPL-2.1", debian_licence="ZPL-2.1",
        originator="mingw-w64 project", copyright="the mingw-w64 project and others",
        comment="Mostly under ZPL-2.1; some parts are in the public domain or under other "
                "permissive licences, each given in its copyright notice.")),
]

# The licence texts, of those the libraries name, that Debian keeps apart
# from the packages' copyright files.
COMMON_LICENCES = {"LGPL-2.1-or-later": "LGPL-2.1",
                   "GPL-3.0-or-later WITH GCC-exception-3.1": "GPL-3",
                   "Apache-2.0 WITH LLVM-exception": "Apache-2.0"}
COMMON_LICENCES_DIR = "/usr/share/common-licenses"

OWN_LICENCE = ("deret's owner has not chosen a licence for deret's own code yet, "
               "so none is granted for it.")


def linked_files(map_text):
    """The files that the map shows going into the program: archive
    members pulled in, and object files loaded, as real paths."""
    files = set()
    members = re.search(r"^Archive member included.*?$(.*?)^(?:Discarded input sections|"
                        r"Allocating common symbols|Memory Configuration)$",
                        map_text, re.S | re.M)
    for archive in re.findall(r"^(/\S+?\.a)\(", members.group(1) if members else "", re.M):
        files.add(os.path.realpath(archive))
    for path in re.findall(r"^LOAD (/\S+\.o(?:bj)?)$", map_text, re.M):
        files.add(os.path.realpath(path))
    # wasm-ld's map names the input of each piece of the output it keeps:
    # "/usr/lib/wasm32-wasi/libc.a(getc.o):(getc)" or "/usr/lib/.../crt1.o:(_start)".
    if map_text.startswith("    Addr      Off     Size Out     In      Symbol"):
        for archive in re.findall(r" (/\S+?\.a)\(", map_text):
            files.add(os.path.realpath(archive))
        for path in re.findall(r" (/\S+?\.o):\(", map_text):
            files.add(os.path.realpath(path))
    return files


def dpkg_query(*args):
    return subprocess.run(["dpkg-query", *args], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"))


def owner(path):
    """The Debian package that holds path, found as dpkg knows it, which,
    with a merged /usr, may be by way of /lib."""
    for candidate in (path, re.sub(r"^/usr/lib/", "/lib/", path)):
        result = dpkg_query("-S", candidate)
        if result.returncode == 0:
            return result.stdout.split(":")[0].strip()
    raise SystemExit(f"notices.py: no Debian package holds {path}, which is linked in")


def distribution():
    """This system's name and its id for package URLs, e.g. debian-12."""
    fields = {}
    with open("/etc/os-release", encoding="utf-8") as file:
        for line in file:
            key, _, value = line.strip().partition("=")
            fields[key] = value.strip('"')
    return fields.get("PRETTY_NAME", "Debian"), f"{fields.get('ID')}-{fields.get('VERSION_ID')}"


def corresponding_source(lib):
    """The Debian source package and version that hold the library's own
    source.  A cross package (version 2.36-8cross1) is built by a package of
    its own from the native package's source, whose version it carries."""
    native = re.fullmatch(r"(.+)cross\d+", lib["version"])
    if native and lib.get("upstream_source"):
        return lib["upstream_source"], native.group(1)
    return lib["source"], lib["source_version"]


def libraries(files):
    """The libraries that files come from, one for each Debian package."""
    by_package = {}
    for path in sorted(files):
        by_package.setdefault(owner(path), []).append(os.path.basename(path))
    found = []
    system, distro = distribution()
    for package, names in sorted(by_package.items()):
        kind = next((info for pattern, info in LIBRARIES if re.fullmatch(pattern, package)), None)
        if kind is None:
            raise SystemExit(f"notices.py: {package} is linked in ({', '.join(names)}), "
                             "but LIBRARIES does not say which library it is")
        shown = dpkg_query("-W", "-f", "${Version}\\n${Architecture}\\n${source:Package}\\n"
                           "${source:Version}\\n", package)
        if shown.returncode != 0:
            raise SystemExit(f"notices.py: dpkg-query cannot show {package}: {shown.stderr}")
        fields = shown.stdout.splitlines()
        found.append(dict(kind, package=package, version=fields[0], architecture=fields[1],
                          source=fields[2], source_version=fields[3],
                          system=system, distro=distro, files=sorted(set(names))))
    return found


def texts(libs):
    """(title, text) of every text that must go with the program, once each:
    several libraries may share a copyright file or a licence."""
    wanted = {}  # real path -> (what it is, the libraries it is for)
    for lib in libs:
        paths = [(f"/usr/share/doc/{lib['package']}/copyright",
                  f"Copyright notice, as Debian's package {lib['package']} gives it")]
        common = COMMON_LICENCES.get(lib["licence"])
        if common:
            paths.append((os.path.join(COMMON_LICENCES_DIR, common), f"The licence {common}"))
        for path, what in paths:
            wanted.setdefault(os.path.realpath(path), (what, []))[1].append(lib["name"])
    by_text = {}  # text -> (what it is, the libraries it is for): packages of
    for path, (what, names) in wanted.items():  # one source share a file's text
        with open(path, encoding="utf-8") as file:
            entry = by_text.setdefault(file.read(), (what, []))
        entry[1].extend(name for name in names if name not in entry[1])
    return [(f"{what}, for: {'; '.join(names)}", text) for text, (what, names) in by_text.items()]


def notices(libs, version, target):
    lines = [f"deret {version} ({target}): notices of the libraries it contains", "",
             textwrap.fill(OWN_LICENCE, 78), "",
             "The program deret is linked statically: besides deret's own code it contains",
             f"the libraries below, as the packages of {libs[0]['system']} give them.",
             "Their licences let you use and pass on the program; the texts they ask to",
             "travel with it follow the list.", ""]
    for n, lib in enumerate(libs, 1):
        lines += [f"{n}. {lib['name']}, version {lib['version']}",
                  f"   Debian package: {lib['package']} {lib['version']} ({lib['architecture']}),",
                  f"   built from Debian's source package {lib['source']} {lib['source_version']}",
                  f"   Licence: {lib['licence']}",
                  f"   Linked from: {', '.join(lib['files'])}"]
        if lib.get("comment"):
            lines.append(f"   {lib['comment']}")
        if lib["licence"].startswith("LGPL"):
            source, source_version = corresponding_source(lib)
            lines += [f"   Corresponding source: Debian's source package {source},",
                      f"   version {source_version} (apt-get source {source}={source_version}).",
                      "   You may relink deret with another build of this library: the",
                      f"   source of deret, deret-{version}.tar.gz, comes with each release.",
                      "   Build it as its README says, with the other library's static",
                      "   archive (libc.a) where the compiler looks for it, for example",
                      "   with CMAKE_EXE_LINKER_FLAGS=-L<folder> or a compiler --sysroot."]
        lines.append("")
    for title, text in texts(libs):
        rule = "=" * 78
        lines += [rule, title, rule, "", text.rstrip("\n"), ""]
    return "\n".join(lines) + "\n"


def copyright_file(libs, year):
    """Debian's machine-readable copyright file for the .deb."""
    out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "Upstream-Name: deret",
           "Comment: /usr/bin/deret is linked statically: besides deret's own code it",
           " contains the libraries of the stanzas below, each named by the files",
           " that went into it and the Debian package they came from.  The full",
           " texts of their licences and notices are in",
           " /usr/share/doc/deret/NOTICES.txt.",
           "",
           "Files: *",
           f"Copyright: {year} the deret developers",
           "License: none-granted",
           ""]
    for lib in libs:
        out += [f"Files: {' '.join(lib['files'])}",
                f"Copyright: {lib['copyright']}",
                f"License: {lib['debian_licence']}",
                f"Comment: {lib['name']}, linked into /usr/bin/deret from the Debian",
                f" package {lib['package']} {lib['version']}, built from the source package",
                f" {lib['source']} {lib['source_version']}.",
                ""]
    out += ["License: none-granted",
            textwrap.fill(OWN_LICENCE, 78, initial_indent=" ", subsequent_indent=" "), ""]
    done = set()
    for lib in libs:
        if lib["debian_licence"] in done:
            continue
        done.add(lib["debian_licence"])
        common = COMMON_LICENCES.get(lib["licence"])
        out.append(f"License: {lib['debian_licence']}")
        if common:
            out.append(" On Debian systems, the full text of the licence is in")
            out.append(f" {COMMON_LICENCES_DIR}/{common}.")
        if "GCC-exception" in lib["licence"]:
            out.append(" The GCC Runtime Library Exception, version 3.1, is given in full in")
            out.append(" /usr/share/doc/deret/NOTICES.txt.")
        elif not common:
            out.append(" Its full text is in /usr/share/doc/deret/NOTICES.txt.")
        out.append("")
    return "\n".join(out[:-1]) + "\n"


def write(path, text, crlf=False):
    with open(path, "w", encoding="utf-8", newline="\r\n" if crlf else "\n") as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--map", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--year", required=True)
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--notices", required=True)
    parser.add_argument("--json", required=True)
    parser.add_argument("--copyright")
    args = parser.parse_args()
    with open(args.map, encoding="utf-8", errors="replace") as file:
        libs = libraries(linked_files(file.read()))
    if not libs:
        sys.exit(f"notices.py: {args.map} shows no library linked in")
    write(args.notices, notices(libs, args.version, args.target), crlf=args.crlf)
    write(args.json, json.dumps(libs, indent=2, sort_keys=True) + "\n")
    if args.copyright:
        write(args.copyright, copyright_file(libs, args.year))


if __name__ == "__main__":
    main()
