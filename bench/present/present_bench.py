#!/usr/bin/env python3
"""Measures what the window's presenter costs: the whole show on the host
machine, presented at dos rate, in windows of the given sizes, each on a
private Xvfb with Mesa's software GL (the renderer of machines without a
graphics card of their own).

usage: present_bench.py [--intro PROGRAM] [--capture PROGRAM] [--data FILE]
                        [--sizes 320x240,1280x960,1920x1440,2560x1920]
                        [--looks flat,crt]

For each size it prints, as shares of one core over the show, the CPU
time of the presenter (the main thread), of the show's own thread, of the
process's other threads (the graphics driver's, SDL's) and of the whole
process; the frames presented (counted by a small preloaded library around
SDL's present calls, so any build of the intro can be measured alike) out
of the show's refreshes that change a pixel (a picture unlike the one
before it, as intro-capture --rgb writes them: the first counts); and the
presenter's CPU time per presented frame, and the process's peak memory
(VmHWM). A presenter that presents every changed refresh and nothing else
presents exactly that many (in the crt look a refresh can change the
border alone, where DAC entry 0 changes but no pixel shows it: a few more).
Each size is measured in each look asked for. Needs Xvfb, a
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
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from xvfb import NotStarted, Xvfb  # noqa: E402
PRESENTING = re.compile(rb"^intro: presenting at ")
WAITING = re.compile(rb"^intro: waiting for key after (\d+) refreshes$")
RGB_FRAME = 320 * 200 * 3
TICKS = os.sysconf("SC_CLK_TCK")


def build_counter(tmp):
    library = os.path.join(tmp, "count_presents.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library,
                    os.path.join(HERE, "count_presents.c"), "-ldl"], check=True)
    return library


def cpu_seconds(stat_path):
    with open(stat_path, "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def thread_seconds(pid):
    """CPU seconds of the main thread, of the show's thread (the threads
    besides the main one that carry the program's own name; the graphics
    driver's and SDL's are named) and of the others."""
    own = None
    main = show = other = 0.0
    for entry in sorted(os.listdir("/proc/%d/task" % pid), key=int):
        tid = int(entry)
        try:
            with open("/proc/%d/task/%d/comm" % (pid, tid), "rb") as f:
                name = f.read().strip()
            seconds = cpu_seconds("/proc/%d/task/%d/stat" % (pid, tid))
        except OSError:  # the thread ended meanwhile
            continue
        if tid == pid:
            own, main = name, seconds
        elif name == own:
            show += seconds
        else:
            other += seconds
    return main, show, other


def changed_refreshes(capture, data):
    """Refreshes of the host show whose picture differs from the one before."""
    if not capture:
        return None
    result = subprocess.run([capture, "--machine", "host", "--data", data, "--rgb", "-"],
                            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    stream, previous, changed = result.stdout, None, 0
    for start in range(0, len(stream), RGB_FRAME):
        frame = stream[start:start + RGB_FRAME]
        if frame != previous:
            changed += 1
        previous = frame
    return changed


class Run:
    def __init__(self, args, library, counter, width, height, display, look):
        env = dict(os.environ, DISPLAY=display, INTRO_DEBUG="1", INTRO_MACHINE="host",
                   LIBGL_ALWAYS_SOFTWARE="1", LD_PRELOAD=library, PRESENT_COUNT_FILE=counter)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"):
            env.pop(name, None)
        self.process = subprocess.Popen(
            [args.intro, "--data", args.data, "--present", "dos", "--look", look, "--window",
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


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))


def measure(args, library, tmp, width, height, look):
    try:  # a screen with room around the window
        server = Xvfb(max(width, 640) + 64, max(height, 480) + 64)
    except NotStarted as e:
        sys.exit(str(e))
    display = server.display
    counter = os.path.join(tmp, "presents")
    with open(counter, "wb") as f:
        f.write(bytes(8))
    try:
        run = Run(args, library, counter, width, height, display, look)
        pid = run.process.pid
        run.wait_for(PRESENTING, 30)
        wall0, cpu0, threads0, count0 = (time.monotonic(), cpu_seconds("/proc/%d/stat" % pid),
                                         thread_seconds(pid), read_count(counter))
        run.wait_for(WAITING, 400)
        # The show posts its last refresh just before it says it waits: give
        # the presenter time to draw it (it then idles).
        time.sleep(0.25)
        wall1, cpu1, threads1, count1 = (time.monotonic(), cpu_seconds("/proc/%d/stat" % pid),
                                         thread_seconds(pid), read_count(counter))
        peak = peak_kib(pid)
        run.process.terminate()
        run.process.wait(timeout=10)
    finally:
        server.close()
    wall = wall1 - wall0
    main, show, other = (b - a for a, b in zip(threads0, threads1))
    return wall, main, show, other, cpu1 - cpu0, count1 - count0, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--intro", default="build/intro")
    parser.add_argument("--capture", default="build/intro-capture")
    parser.add_argument("--data", default="build/images.dat")
    parser.add_argument("--sizes", default="320x240,1280x960,1920x1440,2560x1920")
    parser.add_argument("--looks", default="flat")
    args = parser.parse_args()
    args.data = os.path.abspath(args.data)
    capture = args.capture if os.path.exists(args.capture) else None
    changed = changed_refreshes(capture, args.data)
    with tempfile.TemporaryDirectory() as tmp:
        library = build_counter(tmp)
        print("%-10s %-5s %7s %11s %7s %8s %10s %11s %13s %9s" % (
            "window", "look", "show s", "presenter %", "show %", "other %", "process %",
            "frames", "ms per frame", "peak MiB"))
        for size in args.sizes.split(","):
            width, height = (int(n) for n in size.split("x"))
            for look in args.looks.split(","):
                wall, main, show, other, process, frames, peak = measure(
                    args, library, tmp, width, height, look)
                drawn = "%d" % frames if changed is None else "%d/%d" % (frames, changed)
                print("%-10s %-5s %7.1f %11.2f %7.2f %8.2f %10.2f %11s %13.3f %9.1f" % (
                    size, look, wall, 100 * main / wall, 100 * show / wall, 100 * other / wall,
                    100 * process / wall, drawn, 1000 * main / max(frames, 1), peak / 1024),
                      flush=True)


if __name__ == "__main__":
    main()
