#!/usr/bin/env python3
"""Rewrites tar.gz and zip archives so that their bytes depend on their
content alone: members in name order, owned by root, with modes 0755 or
0644, stamped with SOURCE_DATE_EPOCH where it is set, and gzip without name
or time.  In a .deb, whose members CPack already makes so, only the ar
headers are fixed: CPack gives them the modes that the umask left.  Other
files are left alone.

    python3 normalize.py ARCHIVE...
"""

import io
import os
import sys
import tarfile
import time
import zipfile

from gzip_n import compress  # beside this file


def mode(executable):
    return 0o755 if executable else 0o644


def tar_gz(path, epoch):
    with tarfile.open(path, "r:gz") as source:
        members = [(member, source.extractfile(member).read() if member.isfile() else None)
                   for member in source.getmembers()]
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as out:
        for member, data in sorted(members, key=lambda item: item[0].name):
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mode = mode(member.isdir() or member.mode & 0o111)
            if epoch is not None:
                member.mtime = epoch
            out.addfile(member, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as file:
        file.write(compress(packed.getvalue()))


def zip_archive(path, epoch):
    with zipfile.ZipFile(path) as source:
        members = [(info, source.read(info)) for info in source.infolist()]
    stamp = time.gmtime(max(epoch, 315532800))[:6] if epoch is not None else None
    with zipfile.ZipFile(path, "w") as out:
        for info, data in sorted(members, key=lambda item: item[0].filename):
            unix_mode = info.external_attr >> 16
            entry = zipfile.ZipInfo(info.filename, stamp or info.date_time)
            entry.create_system = 3  # Unix: the external attributes hold a mode
            is_dir = info.filename.endswith("/")
            entry.external_attr = ((0o040000 if is_dir else 0o100000)
                                   | mode(is_dir or unix_mode & 0o111)) << 16
            entry.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
            out.writestr(entry, data, compresslevel=9)


def deb(path):
    with open(path, "rb") as file:
        data = bytearray(file.read())
    if data[:8] != b"!<arch>\n":
        raise SystemExit(f"normalize.py: {path} is not an ar archive")
    at = 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        data[at + 28:at + 48] = b"0".ljust(6) + b"0".ljust(6) + b"100644".ljust(8)
        at += 60 + size + size % 2
    with open(path, "wb") as file:
        file.write(data)


def main():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    epoch = int(epoch) if epoch else None
    for path in sys.argv[1:]:
        if path.endswith(".tar.gz"):
            tar_gz(path, epoch)
        elif path.endswith(".zip"):
            zip_archive(path, epoch)
        elif path.endswith(".deb"):
            deb(path)


if __name__ == "__main__":
    main()
