#!/usr/bin/env python3
"""Builds assets/font8x16.bin, the text font of the hardware stand-in.

Reads one or more 8x16 PSF console fonts (version 1 or 2, optionally
gzipped) that carry a Unicode table, and writes 256 glyphs of 16 bytes in
code page 437 order: glyph ch at bytes ch*16 ... ch*16+15, one byte per
row, bit 7 leftmost. Each code point is taken from the first font that has
it; code 0 and any code no font covers stay blank.

Used with the Terminus Font console fonts of Debian's console-setup-linux
package (SIL Open Font License 1.1, see assets/font8x16.LICENSE):

    apt-get download console-setup-linux
    dpkg-deb -x console-setup-linux_*.deb pkg
    python3 tools/font/make_font8x16.py assets/font8x16.bin \
        pkg/usr/share/consolefonts/Uni2-Terminus16.psf.gz \
        pkg/usr/share/consolefonts/FullGreek-Terminus16.psf.gz

(the first has the Latin letters and box drawing, the second the card
suits, notes, arrows and block elements of codes 1 ... 31 and 0xB0 ... 0xDF).
"""

import gzip
import os
import stat
import struct
import sys
import tempfile
import zlib

# Code page 437: the graphic characters of codes 1 ... 31 and 127, then the
# codec's mapping of 32 ... 255 (which agrees with the code page there).
_LOW = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
        "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
        "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
CP437 = ([None] + list(_LOW) + [bytes([c]).decode("cp437") for c in range(32, 127)]
         + ["\u2302"] + [bytes([c]).decode("cp437") for c in range(128, 256)])
assert len(CP437) == 256

# Stand-ins a font may carry when it lacks the preferred code point.
ALTERNATES = {"\u03b2": ["\u00df"], "\u25ba": ["\u25b6"], "\u25c4": ["\u25c0"], "\u00b5": ["\u03bc"], "\u2211": ["\u03a3"],
              "\u03a9": ["\u2126"], "\u2205": ["\u03c6"], "\u2208": ["\u03b5"]}


USAGE = "usage: make_font8x16.py OUTPUT FONT.psf[.gz] ..."


def read_regular(path):
    """The bytes of path, which must be a regular file: opened without
    blocking (a FIFO with no writer would hang an ordinary open) and checked
    on the open descriptor."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
    except OSError as error:
        raise SystemExit(f"{path}: {error.strerror}")
    with os.fdopen(fd, "rb") as f:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise SystemExit(f"{path}: not a regular file")
        os.set_blocking(fd, True)
        return f.read()


def write_replacing(path, data):
    """Writes data to a new file under a fresh name beside path and renames
    it over path; a path that holds anything but a regular file (a link, a
    directory, a FIFO, a device) is refused, so nothing is written through
    it."""
    try:
        if not stat.S_ISREG(os.lstat(path).st_mode):
            raise SystemExit(f"{path}: not a regular file, not replaced")
    except FileNotFoundError:
        pass
    directory, name = os.path.split(path)
    fd, temp = tempfile.mkstemp(prefix="." + name + ".", dir=directory or ".")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def read_psf(path):
    """Returns (glyph bytes list, {code point: glyph index})."""
    try:
        return parse_psf(path, read_regular(path))
    except (IndexError, ValueError, struct.error, EOFError, OSError, zlib.error):
        raise SystemExit(f"{path}: not a PSF font, or a damaged one")


def parse_psf(path, data):
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":  # version 1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        size, width, offset, has_table, v2 = height, 8, 4, mode & 2, False
    elif data[:4] == b"\x72\xb5\x4a\x86":  # version 2
        _, offset, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        has_table, v2 = flags & 1, True
    else:
        raise SystemExit(f"{path}: not a PSF font")
    if width != 8 or height != 16 or size != 16:
        raise SystemExit(f"{path}: glyphs are {width}x{height}, need 8x16")
    glyphs = [data[offset + i * 16: offset + (i + 1) * 16] for i in range(count)]
    if not has_table:
        raise SystemExit(f"{path}: no Unicode table")
    table, pos = {}, offset + count * 16
    for index in range(count):
        if v2:
            end = data.index(b"\xff", pos)
            entry, pos = data[pos:end], end + 1
            # Single code points come before the first 0xFE (sequences).
            for ch in entry.split(b"\xfe")[0].decode("utf-8"):
                table.setdefault(ord(ch), index)
        else:
            while True:
                (cp,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if cp == 0xFFFF:
                    break
                if cp == 0xFFFE:  # sequences follow up to the terminator
                    while struct.unpack_from("<H", data, pos)[0] != 0xFFFF:
                        pos += 2
                    continue
                table.setdefault(cp, index)
    return glyphs, table


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("--help", "-h"):
        print(USAGE)
        print(__doc__.split("\n\n")[1])
        return
    if len(sys.argv) < 3 or not all(sys.argv[1:]):
        raise SystemExit(USAGE)
    fonts = [read_psf(p) for p in sys.argv[2:]]
    out, missing = bytearray(), []
    for code, ch in enumerate(CP437):
        glyph = bytes(16)
        if ch is not None:
            for cp in [ch] + ALTERNATES.get(ch, []):
                found = next((g[t[ord(cp)]] for g, t in fonts if ord(cp) in t), None)
                if found is not None:
                    glyph = found
                    break
            else:
                missing.append(f"{code:#04x} U+{ord(ch):04X}")
        out += glyph
    assert len(out) == 4096
    write_replacing(sys.argv[1], bytes(out))
    if missing:
        print("left blank:", ", ".join(missing), file=sys.stderr)


if __name__ == "__main__":
    main()
