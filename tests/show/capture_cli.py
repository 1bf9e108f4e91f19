#!/usr/bin/env python3
"""intro-capture as a user runs it: the record streams, the PNG sink, where
the program's own output goes, and the refusal to run without images.dat."""
import hashlib
import os
import subprocess
import sys
import tempfile

RECORD = 64000 + 768
REFRESHES = 5168
CREDIT = b" Krandolite at the Vrask compo. Bye!! \r\n"
# The SHA-256 of the whole host-speed stream of the pictures in
# assets/pictures: the stream the show gave before drawing took machine
# time, byte for byte. Changing a picture changes it; re-record it then with
#   intro-capture --machine host --raw - | sha256sum
HOST_STREAM_SHA256 = "4ef736d02ecc04d95812ad9c0c21000bc91eecd4dc84824e55d7a71c31438a5e"


def run(capture, *args, cwd=None):
    return subprocess.run([capture, *args], capture_output=True, timeout=120, cwd=cwd)


def check(condition, message):
    if not condition:
        print("FAIL: " + message)
        sys.exit(1)


def rgb_frames_match(raw, rgb_path):
    """Every RGB frame is its raw record's pixels through its own palette,
    6-bit components widened to 8 bits."""
    expand = [(v << 2) | (v >> 4) for v in range(64)] + [0] * 192
    frame = 320 * 200 * 3
    with open(rgb_path, "rb") as f:
        for i in range(REFRESHES):
            record = raw[i * RECORD:(i + 1) * RECORD]
            pixels, palette = record[:64000], record[64000:]
            want = bytearray(frame)
            for c in range(3):
                table = bytes(expand[palette[3 * k + c]] for k in range(256))
                want[c::3] = pixels.translate(table)
            if f.read(frame) != want:
                return False
    return True


def main():
    capture = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        # Raw records to standard output; the echo and the credit line go to
        # standard error instead.
        r = run(capture, "--machine", "host", "--raw", "-")
        raw = r.stdout
        check(r.returncode == 0, "raw: exit %d" % r.returncode)
        check(len(r.stdout) == REFRESHES * RECORD, "raw: %d bytes" % len(r.stdout))
        check(hashlib.sha256(r.stdout).hexdigest() == HOST_STREAM_SHA256,
              "raw: the host stream is not the recorded one")
        check(b"machine host, 5168 refreshes" in r.stderr, "raw: report %r" % r.stderr)
        check(CREDIT in r.stderr, "raw: credit line not on stderr: %r" % r.stderr)
        check(all(max(r.stdout[i * RECORD + 64000:(i + 1) * RECORD]) <= 63
                  for i in range(0, REFRESHES, 97)), "raw: palette components above 63")

        # RGB frames to a file, PNGs of every 1000th refresh, and the same
        # output on standard output as a plain run.
        rgb = os.path.join(tmp, "show.rgb")
        pngs = os.path.join(tmp, "frames")
        r = run(capture, "--machine", "host", "--rgb", rgb, "--png", pngs, "--every", "1000")
        check(r.returncode == 0, "rgb: exit %d" % r.returncode)
        check(r.stdout == CREDIT, "rgb: stdout %r" % r.stdout)
        check(os.path.getsize(rgb) == REFRESHES * 320 * 200 * 3, "rgb: wrong size")
        check(rgb_frames_match(raw, rgb), "rgb: a frame is not its record through its palette")
        names = sorted(os.listdir(pngs))
        check(names == ["frame-%05d.png" % i for i in range(0, REFRESHES, 1000)],
              "png: %r" % names)

        # No images.dat here: one line naming the file and the directory.
        r = run(capture, cwd=tmp)
        check(r.returncode == 1, "no images.dat: exit %d" % r.returncode)
        lines = r.stderr.decode().splitlines()
        check(len(lines) == 1 and "images.dat" in lines[0] and os.path.realpath(tmp) in lines[0],
              "no images.dat: %r" % lines)

        r = run(capture, "--every", "0")
        check(r.returncode != 0 and b"--every" in r.stderr, "bad option accepted")

        # The machine: the default is a period PC, whose drawing takes
        # refreshes of its own; an unknown name is refused before the show.
        r = run(capture)
        check(r.returncode == 0 and b"machine pentium, " in r.stderr, "default: %r" % r.stderr)
        r = run(capture, "--machine", "z80")
        check(r.returncode == 2 and r.stderr.decode().count("\n") == 1
              and "host|pentium|486|386" in r.stderr.decode() and not r.stdout,
              "unknown machine: exit %d, %r" % (r.returncode, r.stderr))
    print("ok capture")


if __name__ == "__main__":
    main()
