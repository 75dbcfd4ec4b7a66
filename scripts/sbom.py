#!/usr/bin/env python3
"""Writes the release's software bill of materials, an SPDX 2.3 JSON document.

    python3 sbom.py VERSION DIST SOURCE [DOWNLOAD PROGRAM LIBRARIES]...
                    [--bundled DOWNLOAD COMPONENTS]... [--beside DOWNLOAD COMPONENTS]...

DIST holds the downloads.  SOURCE is the source archive's file name; each
DOWNLOAD is a download's file name, PROGRAM the path of the program inside
it, and LIBRARIES the libraries.json of the build it came from (written by
packaging/notices.py).  The document has a package for each download, for
the program file in each, and for each library linked statically
into a program, tied by DESCRIBES, CONTAINS, STATIC_LINK and GENERATED_FROM.
The guides and notices inside each download are files that it CONTAINS,
with their checksums.  Every program is also GENERATED_FROM the one source
file it is compiled from, src/main.cpp of the source archive, listed as a
file with its checksums (the web page shows that file and offers it for
saving).
The web page's program is its WebAssembly module, PROGRAM inside the page;
COMPONENTS (written by web/tools/build.mjs) lists the npm packages bundled into
the page's script, each a package that the page CONTAINS.  A download
--beside holds no program of deret's: the file beside the page that
editing in the page loads (the editor and the compiler), with the npm
packages it CONTAINS (COMPONENTS, from web/tools/pack-compiler.mjs), or
its notices (COMPONENTS "-": none).
Its creation time is SOURCE_DATE_EPOCH, and its namespace is made from the
downloads' checksums, so that the same release gives the same bytes.  The
document goes to standard output.
"""

import base64
import gzip
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import time
import uuid
import zipfile
from urllib.parse import quote

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
from notices import OWN_LICENCE  # noqa: E402  what the notices say of deret's own code

NONE = "NOASSERTION"


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def source_file(path):
    """The program's source file inside the source archive at path."""
    with tarfile.open(path) as archive:
        member = next(m for m in archive.getmembers() if m.name.endswith("/src/main.cpp"))
        return member.name, archive.extractfile(member).read()


def archive_files(path):
    """{path: bytes} of the files inside the zip, tar.gz or .deb at path."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {info.filename: archive.read(info) for info in archive.infolist()
                    if not info.is_dir()}
    if path.endswith(".deb"):
        files = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True,
                               capture_output=True).stdout
        archive = tarfile.open(fileobj=io.BytesIO(files))
    else:
        archive = tarfile.open(path)
    with archive:
        return {m.name.removeprefix("./"): archive.extractfile(m).read()
                for m in archive.getmembers() if m.isfile()}


def page_module(path):
    """The WebAssembly module inside the web page at path, where it stands
    gzip-compressed and in base64."""
    with open(path, encoding="utf-8") as file:
        block = re.search(r'<script type="application/gzip;base64" id="program">([^<]*)<',
                          file.read())
    return gzip.decompress(base64.b64decode(block.group(1)))


# The files for people inside a download, beside its program: the guides in
# English and Indonesian and the notices (the page shows its notices as part
# of itself).
DOCUMENTS = ("README.md", "README.id.md", "README.txt", "BACA-SAYA.txt", "NOTICES.txt")


def file_checksums(data):
    return [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
            {"algorithm": "SHA256", "checksumValue": sha256(data)}]


def package(spdx_id, name, version, **fields):
    return dict({"SPDXID": spdx_id, "name": name, "versionInfo": version,
                 "downloadLocation": NONE, "filesAnalyzed": False,
                 "licenseConcluded": NONE, "licenseDeclared": NONE,
                 "copyrightText": NONE}, **fields)


def purl(lib):
    return (f"pkg:deb/debian/{lib['package']}@{quote(lib['version'], safe='')}"
            f"?arch={lib['architecture']}&distro={lib['distro']}")


def library(spdx_id, lib):
    """The package of a library as Debian built it, from libraries.json."""
    fields = dict(supplier="Organization: Debian", originator=f"Organization: {lib['originator']}",
                  licenseConcluded=lib["licence"], licenseDeclared=lib["licence"],
                  sourceInfo=f"Debian package {lib['package']} ({lib['architecture']}), built "
                             f"from the source package {lib['source']} {lib['source_version']}",
                  externalRefs=[{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                 "referenceLocator": purl(lib)}])
    if lib.get("comment"):
        fields["licenseComments"] = lib["comment"]
    return package(spdx_id, lib["name"], lib["version"], **fields)


def npm_package(spdx_id, component):
    """A package from npm, bundled into the page, as the lock file pins it."""
    name = component["name"]
    return package(spdx_id, name, component["version"],
                   licenseConcluded=component["licence"], licenseDeclared=component["licence"],
                   externalRefs=[{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                  "referenceLocator": f"pkg:npm/{quote(name, safe='/')}"
                                                      f"@{component['version']}"}])


def sbom(version, dist, source, downloads, bundled=(), beside=()):
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    packages, relations, checksums = [], [], {}
    supplier = "Organization: deret developers"

    def relate(a, kind, b):
        relations.append({"spdxElementId": a, "relationshipType": kind, "relatedSpdxElement": b})

    def download(name, purpose):
        with open(os.path.join(dist, name), "rb") as file:
            digest = sha256(file.read())
        checksums[name] = digest
        spdx_id = f"SPDXRef-Download-{len(checksums)}"
        packages.append(package(spdx_id, name, version, packageFileName=name, supplier=supplier,
                                checksums=[{"algorithm": "SHA256", "checksumValue": digest}],
                                primaryPackagePurpose=purpose,
                                licenseComments=OWN_LICENCE))
        relate("SPDXRef-DOCUMENT", "DESCRIBES", spdx_id)
        return spdx_id

    source_id = download(source, "SOURCE")
    path, text = source_file(os.path.join(dist, source))
    file_id = "SPDXRef-File-main.cpp"
    files = [{"SPDXID": file_id, "fileName": "./src/main.cpp", "fileTypes": ["SOURCE"],
              "checksums": file_checksums(text),
              "licenseConcluded": NONE, "copyrightText": NONE,
              "comment": f"{path} in {source}; the program is compiled from it alone"}]
    libraries, downloads_ids = {}, {}
    for n, (name, program, libs_json) in enumerate(downloads, 1):
        purpose = {".deb": "INSTALL", ".html": "APPLICATION"}.get(os.path.splitext(name)[1],
                                                                 "ARCHIVE")
        download_id = download(name, purpose)
        downloads_ids[name] = download_id
        at = os.path.join(dist, name)
        if name.endswith(".html"):
            inside, data = {}, page_module(at)
        else:
            inside = archive_files(at)
            data = inside[program]
        digest = sha256(data)
        program_id = f"SPDXRef-Program-{n}"
        packages.append(package(program_id, "deret", version, supplier=supplier,
                                packageFileName=program, primaryPackagePurpose="APPLICATION",
                                checksums=[{"algorithm": "SHA256", "checksumValue": digest}],
                                licenseComments=OWN_LICENCE))
        relate(download_id, "CONTAINS", program_id)
        documents = sorted(item for item in inside.items() if item[0].rsplit("/", 1)[-1] in DOCUMENTS)
        for m, (member, data) in enumerate(documents, 1):
            document_id = f"SPDXRef-Document-{n}-{m}"
            files.append({"SPDXID": document_id, "fileName": f"./{member}",
                          "fileTypes": ["DOCUMENTATION"], "checksums": file_checksums(data),
                          "licenseConcluded": NONE, "copyrightText": NONE,
                          "comment": f"in {name}"})
            relate(download_id, "CONTAINS", document_id)
        relate(program_id, "GENERATED_FROM", source_id)
        relate(program_id, "GENERATED_FROM", file_id)
        with open(libs_json) as file:
            for lib in json.load(file):
                key = (lib["package"], lib["version"], lib["architecture"])
                if key not in libraries:
                    libraries[key] = f"SPDXRef-Library-{len(libraries) + 1}"
                    packages.append(library(libraries[key], lib))
                relate(program_id, "STATIC_LINK", libraries[key])

    for name, _ in beside:
        downloads_ids[name] = download(name, "FILE" if name.endswith(".txt") else "APPLICATION")
    npm = 0
    for name, components_json in [*bundled, *beside]:
        if components_json == "-":
            continue
        with open(components_json) as file:
            for component in json.load(file):
                npm += 1
                spdx_id = f"SPDXRef-Npm-{npm}"
                packages.append(npm_package(spdx_id, component))
                relate(downloads_ids[name], "CONTAINS", spdx_id)

    namespace = uuid.uuid5(uuid.NAMESPACE_URL, json.dumps(sorted(checksums.items())))
    return {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"deret-{version}",
        "documentNamespace": f"https://spdx.org/spdxdocs/deret-{version}-{namespace}",
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
            "creators": [f"Tool: deret-sbom-{version}", supplier],
        },
        "packages": packages,
        "files": files,
        "relationships": relations,
    }


def main():
    args, pairs = sys.argv[1:], {"--bundled": [], "--beside": []}
    for option, found in pairs.items():
        while option in args:
            at = args.index(option)
            found.append(tuple(args[at + 1:at + 3]))
            del args[at:at + 3]
    if len(args) < 3 or (len(args) - 3) % 3 or any(len(pair) != 2 for found in pairs.values() for pair in found):
        sys.exit(__doc__)
    version, dist, source = args[:3]
    downloads = [tuple(args[at:at + 3]) for at in range(3, len(args), 3)]
    json.dump(sbom(version, dist, source, downloads, pairs["--bundled"], pairs["--beside"]), sys.stdout, indent=2)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
