#!/usr/bin/env python3
"""Measures what the window's presenter costs: the whole show on the host
machine, presented at dos rate, in windows of the given sizes, each on a
private Xvfb with Mesa's software GL (the renderer of machines without a
graphics card of their own).

usage: present_bench.py [--intro PROGRAM] [--capture PROGRAM] [--data FILE]
                        [--sizes 320x240,1280x960,1920x1440,2560x1920]

For each size it prints the presenter's CPU time (the whole process but
the show's own thread) as a share of one core over the show, the frames
presented (counted by a small preloaded library around SDL_RenderPresent,
so any build of the intro can be measured alike), the CPU time per drawn
frame, and how many of the show's changed refreshes that is. Needs Xvfb, a
C compiler and, for the count of changed refreshes, intro-capture.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PRESENTING = re.compile(rb"^intro: presenting at ")
WAITING = re.compile(rb"^intro: waiting for key after (\d+) refreshes$")
RECORD = 64000 + 768
TICKS = os.sysconf("SC_CLK_TCK")


def build_counter(tmp):
    library = os.path.join(tmp, "count_presents.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library,
                    os.path.join(HERE, "count_presents.c"), "-ldl"], check=True)
    return library


def start_xvfb(width, height):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
         "%dx%dx24" % (max(width, 640) + 64, max(height, 480) + 64), "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        sys.exit("Xvfb did not start")
    return server, ":" + number.decode().strip()


def cpu_seconds(stat_path):
    with open(stat_path, "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def thread_name(pid, tid):
    with open("/proc/%d/task/%d/comm" % (pid, tid), "rb") as f:
        return f.read().strip()


def show_thread_seconds(pid):
    """The show's thread: the one thread besides the main one that carries
    the program's own name (the graphics driver's and SDL's are named)."""
    own = thread_name(pid, pid)
    total = 0.0
    for entry in os.listdir("/proc/%d/task" % pid):
        tid = int(entry)
        if tid != pid and thread_name(pid, tid) == own:
            total += cpu_seconds("/proc/%d/task/%d/stat" % (pid, tid))
    return total


def changed_refreshes(capture, data):
    """Refreshes of the host show that differ from the one before them."""
    if not capture:
        return None
    result = subprocess.run([capture, "--machine", "host", "--data", data, "--raw", "-"],
                            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    stream, previous, changed = result.stdout, None, 0
    for start in range(0, len(stream), RECORD):
        record = stream[start:start + RECORD]
        if record != previous:
            changed += 1
        previous = record
    return changed


class Run:
    def __init__(self, args, library, counter, width, height, display):
        env = dict(os.environ, DISPLAY=display, INTRO_DEBUG="1", INTRO_MACHINE="host",
                   LIBGL_ALWAYS_SOFTWARE="1", LD_PRELOAD=library, PRESENT_COUNT_FILE=counter)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"):
            env.pop(name, None)
        self.process = subprocess.Popen(
            [args.intro, "--data", args.data, "--present", "dos", "--window",
             "%dx%d" % (width, height)], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        self.lines = []
        self.arrived = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stderr:
            with self.arrived:
                self.lines.append(line.rstrip(b"\n"))
                self.arrived.notify_all()
        with self.arrived:
            self.arrived.notify_all()

    def wait_for(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        with self.arrived:
            while True:
                for line in self.lines:
                    if pattern.match(line):
                        return
                if self.process.poll() is not None or time.monotonic() > deadline:
                    sys.exit("no line %r; stderr: %r" % (pattern.pattern, self.lines))
                self.arrived.wait(0.1)


def read_count(counter):
    with open(counter, "rb") as f:
        return struct.unpack("<Q", f.read(8))[0]


def measure(args, library, tmp, width, height):
    server, display = start_xvfb(width, height)
    counter = os.path.join(tmp, "presents")
    with open(counter, "wb") as f:
        f.write(bytes(8))
    try:
        run = Run(args, library, counter, width, height, display)
        pid = run.process.pid
        run.wait_for(PRESENTING, 30)
        wall0, cpu0, show0, count0 = (time.monotonic(), cpu_seconds("/proc/%d/stat" % pid),
                                      show_thread_seconds(pid), read_count(counter))
        run.wait_for(WAITING, 400)
        # The show posts its last refresh just before it says it waits: give
        # the presenter time to draw it (it then idles).
        time.sleep(0.25)
        wall1, cpu1, show1, count1 = (time.monotonic(), cpu_seconds("/proc/%d/stat" % pid),
                                      show_thread_seconds(pid), read_count(counter))
        run.process.terminate()
        run.process.wait(timeout=10)
    finally:
        server.terminate()
        server.wait(timeout=10)
    wall = wall1 - wall0
    presenter = (cpu1 - cpu0) - (show1 - show0)
    frames = count1 - count0
    return wall, presenter, show1 - show0, frames


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--intro", default="build/intro")
    parser.add_argument("--capture", default="build/intro-capture")
    parser.add_argument("--data", default="build/images.dat")
    parser.add_argument("--sizes", default="320x240,1280x960,1920x1440,2560x1920")
    args = parser.parse_args()
    args.data = os.path.abspath(args.data)
    capture = args.capture if os.path.exists(args.capture) else None
    changed = changed_refreshes(capture, args.data)
    with tempfile.TemporaryDirectory() as tmp:
        library = build_counter(tmp)
        print("%-10s %7s %13s %9s %13s %9s" % ("window", "show s", "presenter %", "frames",
                                             "ms per frame", "show %"))
        for size in args.sizes.split(","):
            width, height = (int(n) for n in size.split("x"))
            wall, presenter, show, frames = measure(args, library, tmp, width, height)
            drawn = "%d" % frames if changed is None else "%d/%d" % (frames, changed)
            print("%-10s %7.1f %13.1f %9s %13.2f %9.1f" % (
                size, wall, 100 * presenter / wall, drawn,
                1000 * presenter / max(frames, 1), 100 * show / wall), flush=True)


if __name__ == "__main__":
    main()
