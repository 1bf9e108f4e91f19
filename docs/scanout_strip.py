#!/usr/bin/env python3
"""Sets refreshes side by side as the monitor drew them and as the adapter
held them: for the refreshes FIRST ... FIRST + COUNT - 1, the pictures
(intro-capture --rgb) in a row, and under each its record (--raw, every
pixel through the palette of the retrace, as --rgb expands it), with a dark
gap between them, written as an RGB PNG. The two streams are read to their
end, so that both captures finish as they should.

usage: scanout_strip.py RAW RGB FIRST COUNT OUT.png
  e.g. scanout_strip.py <(intro-capture --raw -) <(intro-capture --rgb -) 6996 3 out.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 320, 200
RECORD, PICTURE = WIDTH * HEIGHT + 768, WIDTH * HEIGHT * 3
GAP, GREY = 4, b"\x60\x60\x60"


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def expand(c):
    return (c << 2) | (c >> 4)


def record_rgb(record):
    palette = record[WIDTH * HEIGHT:]
    colours = [bytes(expand(palette[3 * i + k]) for k in range(3)) for i in range(256)]
    return b"".join(colours[p] for p in record[:WIDTH * HEIGHT])


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__.strip().splitlines()[-2])
    first, count = int(sys.argv[3]), int(sys.argv[4])
    if first < 0 or count < 1:
        sys.exit("scanout_strip.py: FIRST must be 0 or more and COUNT 1 or more")
    with open(sys.argv[1], "rb") as raw, open(sys.argv[2], "rb") as rgb:
        pictures, records = [], []
        for n in range(first + count):
            record, picture = raw.read(RECORD), rgb.read(PICTURE)
            if len(record) != RECORD or len(picture) != PICTURE:
                sys.exit("scanout_strip.py: the streams end before refresh %d" % n)
            if n >= first:
                records.append(record_rgb(record))
                pictures.append(picture)
        for stream in (raw, rgb):
            while stream.read(1 << 20):
                pass
    width = count * WIDTH + (count - 1) * GAP
    rows = []
    for frames in (pictures, records):
        if rows:
            rows.extend([GREY * width] * GAP)
        for y in range(HEIGHT):
            rows.append((GREY * GAP).join(f[y * WIDTH * 3:(y + 1) * WIDTH * 3] for f in frames))
    with open(sys.argv[5], "wb") as out:
        out.write(png(width, 2 * HEIGHT + GAP, rows))


if __name__ == "__main__":
    main()
