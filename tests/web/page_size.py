#!/usr/bin/env python3
"""Checks that the self-contained page stays within what it may weigh as a
server sends it: at most LIMIT bytes compressed with gzip -9 (the gzip
program's own compressor, which packs a little less tightly than zlib's).

usage: page_size.py intro.html LIMIT
"""
import os
import subprocess
import sys


def main():
    path, limit = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        raw = f.read()
    packed = len(subprocess.run(["gzip", "-9", "-n", "-c", path], check=True,
                                stdout=subprocess.PIPE).stdout)
    print("page size: %s is %d bytes, %d with gzip -9 (at most %d)"
          % (os.path.basename(path), len(raw), packed, limit))
    if packed > limit:
        print("FAIL: the page is %d bytes over" % (packed - limit))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
