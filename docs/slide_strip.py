#!/usr/bin/env python3
"""Makes a strip of consecutive pictures from intro-capture's --rgb stream:
the pictures FIRST ... FIRST + COUNT - 1, each cropped to the W x H pixels
from (X, Y), doubled in both directions and set side by side with a dark
gap, written as an RGB PNG.

usage: intro-capture --machine 386 --rgb - | slide_strip.py FIRST COUNT X Y W H OUT.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT, FRAME = 320, 200, 320 * 200 * 3
GAP, SCALE = 4, 2


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 8:
        sys.exit(__doc__.strip().splitlines()[-1])
    first, count, left, top, width, height = (int(a) for a in sys.argv[1:7])
    if not (first >= 0 and count >= 1 and 0 <= left and width >= 1 and left + width <= WIDTH
            and 0 <= top and height >= 1 and top + height <= HEIGHT):
        sys.exit("slide_strip.py: a picture range outside the stream or the screen")
    stream = sys.stdin.buffer
    for _ in range(first):
        if len(stream.read(FRAME)) != FRAME:
            sys.exit("slide_strip.py: the stream ends before picture %d" % first)
    frames = []
    for n in range(count):
        frame = stream.read(FRAME)
        if len(frame) != FRAME:
            sys.exit("slide_strip.py: the stream ends before picture %d" % (first + n))
        frames.append(frame)
    while stream.read(1 << 20):  # the rest, so that the capture ends as it should
        pass
    gap = b"\x28\x28\x28" * GAP
    rows = []
    for y in range(top, top + height):
        parts = []
        for frame in frames:
            line = frame[(y * WIDTH + left) * 3:(y * WIDTH + left + width) * 3]
            parts.append(b"".join(line[3 * x:3 * x + 3] * SCALE for x in range(width)))
        row = gap.join(parts)
        rows.extend([row] * SCALE)
    with open(sys.argv[7], "wb") as out:
        out.write(png(count * width * SCALE + (count - 1) * GAP, height * SCALE, rows))


if __name__ == "__main__":
    main()
