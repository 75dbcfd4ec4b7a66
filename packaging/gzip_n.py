#!/usr/bin/env python3
"""Compresses files as `gzip -9n` does: best compression, and no name or
time in the header, so that the bytes depend on the content alone.

    python3 gzip_n.py IN OUT [IN OUT ...]
"""

import gzip
import io
import sys


def compress(data):
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=packed,
                       mtime=0) as out:
        out.write(data)
    return packed.getvalue()


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit(__doc__)
    for source, target in zip(args[::2], args[1::2]):
        with open(source, "rb") as file:
            data = file.read()
        with open(target, "wb") as out:
            out.write(compress(data))


if __name__ == "__main__":
    main()
