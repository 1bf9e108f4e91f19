#!/usr/bin/env python3
"""Cuts the W x H pixels from (X, Y) out of an 8-bit RGB or palette PNG
(what intro-capture --png writes) and writes them as an RGB PNG.

usage: png_crop.py IN.png X Y W H OUT.png
"""
import struct
import sys
import zlib


def fail(message):
    sys.exit("png_crop.py: " + message)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG" % path)
    at, idat, palette, header = 8, [], None, None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    if not header:
        fail("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 3) or interlace or (colour == 3 and not palette):
        fail("%s is not an 8-bit RGB or palette PNG" % path)
    bpp = 3 if colour == 2 else 1
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    if colour == 3:
        rows = [b"".join(palette[3 * v:3 * v + 3] for v in row) for row in rows]
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__.strip().splitlines()[-1])
    left, top, width, height = (int(a) for a in sys.argv[2:6])
    full_width, full_height, rows = read_png(sys.argv[1])
    if not (0 <= left and width >= 1 and left + width <= full_width and 0 <= top and height >= 1
            and top + height <= full_height):
        fail("a crop outside the picture")
    write_png(sys.argv[6], width, height,
              [row[3 * left:3 * (left + width)] for row in rows[top:top + height]])


if __name__ == "__main__":
    main()
