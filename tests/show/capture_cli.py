#!/usr/bin/env python3
"""intro-capture as a user runs it: the record streams, the PNG sink, where
the program's own output goes, where images.dat is found, the machine, and
the refusal to start on a bad command line, without images.dat or with an
output that cannot be written."""
import hashlib
import os
import shutil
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
HOST_STREAM_SHA256 = "3ea12353bd5053bc6884024e8c2e958d18f6cdb7b9527f24f85b5cc16790d71d"


def run(capture, *args, cwd=None, env=None):
    environment = {k: v for k, v in os.environ.items() if k not in ("INTRO_DATA", "INTRO_MACHINE")}
    environment.update(env or {})
    return subprocess.run([capture, *args], capture_output=True, timeout=120, cwd=cwd,
                          env=environment)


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

        # Run from elsewhere, the program finds the images.dat beside it; a
        # copy named by --data or INTRO_DATA is read instead.
        beside = os.path.join(os.path.dirname(capture), "images.dat")
        r = run(capture, cwd=tmp)
        check(r.returncode == 0 and r.stdout == CREDIT, "beside the program: exit %d" % r.returncode)
        copy = os.path.join(tmp, "copy.dat")
        shutil.copyfile(beside, copy)
        for args, env in ((["--data", copy], {}), ([], {"INTRO_DATA": copy})):
            r = run(capture, "--machine", "host", "--raw", "-", *args, cwd=tmp, env=env)
            check(r.returncode == 0 and len(r.stdout) == REFRESHES * RECORD,
                  "data from %r %r: exit %d" % (args, env, r.returncode))

        # A program with no images.dat anywhere: one line naming the places.
        alone_dir = os.path.join(tmp, "alone", "bin")
        os.makedirs(alone_dir)
        alone = os.path.join(alone_dir, "intro-capture")
        shutil.copy(capture, alone)
        r = run(alone, cwd=tmp)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 1 and len(lines) == 1 and
              lines[0] == "intro-capture: images.dat not found in '%s', '%s' or '%s' "
                          "(name it with --data FILE or INTRO_DATA)" % (
                              os.path.realpath(tmp), alone_dir,
                              os.path.join(tmp, "alone", "share", "krandolite-intro")),
              "no images.dat: exit %d, %r" % (r.returncode, lines))
        r = run(capture, "--data", os.path.join(tmp, "none.dat"), cwd=tmp)
        check(r.returncode == 1 and b"none.dat" in r.stderr, "missing --data file accepted")

        # A bad command line: one line (the problem, then the usage), exit 2,
        # before anything runs.
        for args in (["--every", "5"], ["--aspect"], ["--raw", ""], ["--rgb", ""], ["--png", ""],
                     ["--sheet", ""], ["--png", pngs, "--every", "99999999999999999999999"],
                     ["--png", pngs, "--every", "0"], ["--no-such"], ["--machine", "z80"]):
            r = run(capture, *args, env={"INTRO_DATA": os.path.join(tmp, "none.dat")})
            lines = r.stderr.decode().splitlines()
            check(r.returncode == 2 and len(lines) == 1 and "usage: intro-capture" in lines[0]
                  and r.stdout == b"", "bad line %r: exit %d, %r" % (args, r.returncode, lines))

        # An output that cannot be written stops the run before the show,
        # and before any other output is made.
        raw = os.path.join(tmp, "early.raw")
        for bad in (["--sheet", os.path.join(tmp, "missing", "sheet.png")],
                    ["--sheet", tmp],
                    ["--png", copy],
                    ["--rgb", os.path.join(copy, "x.rgb")]):
            r = run(capture, "--raw", raw, *bad)
            lines = r.stderr.decode().splitlines()
            check(r.returncode == 1 and len(lines) == 1 and lines[0].startswith(
                "intro-capture: cannot write ") and not os.path.exists(raw),
                  "unwritable %r: exit %d, %r" % (bad, r.returncode, lines))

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
