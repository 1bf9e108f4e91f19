#!/usr/bin/env python3
"""Times the window's start: from the intro's exec to its first frame on
screen, in windows of the given sizes, each run on a fresh private Xvfb
with Mesa's software GL, and the phases in between.

usage: first_frame.py [--intro PROGRAM] [--data FILE] [--runs N]
                      [--sizes 320x240,1920x1440] [--machine host]

The moments are stamped on the monotonic clock by a small preloaded
library around SDL's calls (so any build of the intro can be timed alike):
the libraries loaded, SDL_Init called and returned, the window made, its
surface first returned, the window shown (the show has set graphics mode),
refresh 0 posted (the program's first own event pushed), the first present called
and returned (the first refresh on screen: the window presents nothing
before the show's first refresh). Each phase is printed as min, median and
max over the runs, in milliseconds since the exec. Needs Xvfb and a C
compiler.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from xvfb import NotStarted, Xvfb  # noqa: E402
SLOTS = ["loaded", "SDL_Init called", "SDL_Init returned", "window made", "window surface",
         "window shown", "refresh 0 posted", "first present called", "first frame on screen"]


def build_library(tmp):
    library = os.path.join(tmp, "frame_times.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library,
                    os.path.join(HERE, "frame_times.c"), "-ldl"], check=True)
    return library


def one_run(args, library, stamps, width, height):
    try:  # a screen with room around the window
        server = Xvfb(max(width, 640) + 64, max(height, 480) + 64)
    except NotStarted as e:
        sys.exit(str(e))
    display = server.display
    with open(stamps, "wb") as f:
        f.write(bytes(8 * len(SLOTS)))
    env = dict(os.environ, DISPLAY=display, INTRO_MACHINE=args.machine, LIBGL_ALWAYS_SOFTWARE="1",
               LD_PRELOAD=library, FRAME_TIMES_FILE=stamps)
    for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "INTRO_DEBUG"):
        env.pop(name, None)
    try:
        started = time.monotonic_ns()
        process = subprocess.Popen([args.intro, "--data", args.data, "--window",
                                    "%dx%d" % (width, height)], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            with open(stamps, "rb") as f:
                values = struct.unpack("<%dQ" % len(SLOTS), f.read(8 * len(SLOTS)))
            if values[SLOTS.index("first frame on screen")] or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        process.terminate()
        process.wait(timeout=10)
    finally:
        server.close()
    return [(v - started) / 1e6 if v else None for v in values[:len(SLOTS)]]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--intro", default="build/intro")
    parser.add_argument("--data", default="build/images.dat")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--sizes", default="320x240,1920x1440")
    parser.add_argument("--machine", default="host")
    args = parser.parse_args()
    args.data = os.path.abspath(args.data)
    with tempfile.TemporaryDirectory() as tmp:
        library = build_library(tmp)
        stamps = os.path.join(tmp, "stamps")
        for size in args.sizes.split(","):
            width, height = (int(n) for n in size.split("x"))
            runs = [one_run(args, library, stamps, width, height) for _ in range(args.runs)]
            print("%s, %d runs: ms after exec, min / median / max" % (size, len(runs)))
            for i, name in enumerate(SLOTS):
                values = [r[i] for r in runs if r[i] is not None]
                if not values:
                    print("  %-22s -" % name)
                    continue
                print("  %-22s %7.1f %7.1f %7.1f" % (name, min(values), statistics.median(values),
                                                     max(values)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
