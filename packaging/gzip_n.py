#!/usr/bin/env python3
"""Compresses files as `gzip -9n` does: best compression, and no name or
time in the header, so that the bytes depend on the content alone.

    python3 gzip_n.py IN OUT [IN OUT ...]
"""

import gzip
import sys

args = sys.argv[1:]
if not args or len(args) % 2:
    sys.exit(__doc__)
for source, target in zip(args[::2], args[1::2]):
    with open(source, "rb") as file:
        data = file.read()
    with open(target, "wb") as out, gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                                                  fileobj=out, mtime=0) as packed:
        packed.write(data)
