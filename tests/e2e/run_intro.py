#!/usr/bin/env python3
"""Runs the windowed intro on a private X server and checks how it ends.

usage: run_intro.py CASE --intro PROGRAM --capture PROGRAM --close-window PROGRAM

CASE is one of the names in CASES. Every case but no-display starts its own
Xvfb (on a free display number) and runs the intro in the
current directory, where images.dat lives. Unless a case says otherwise the
intro runs on the host machine, one refresh per retrace wait, so the show's
length in real time is known.
"""
import argparse
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import struct
import sys
import tempfile
import threading
import time
import tty
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Krandolite intro"
WAIT_LINE = re.compile(rb"^intro: waiting for key after (\d+) refreshes$")
REFRESH_LINE = re.compile(rb"^intro: refresh (\d+) crc ([0-9a-f]{8})$")
PRESENT_LINE = re.compile(rb"^intro: presenting at (dos|host)-rate \(screen \d+ Hz\)$")
SCREENSHOT_LINE = re.compile(rb"^intro: screenshot saved to '(.*/intro-refresh-(\d{5})(?:-\d+)?\.png)'$")
REFUSED_LINE = re.compile(rb"^intro: no screenshot: \d+ are being written already$")
PRESENTED_LINE = re.compile(rb"^intro: presented refresh (\d+) as '(.*-window\.png)'$")
NO_ROOM_LINE = re.compile(rb"^intro: the crt look needs a window of at least 1094x828 pixels for "
                          rb"its scan lines; at (\d+)x(\d+) the picture is shown flat$")
LOST_LINE = re.compile(rb"^intro: lost the connection to the display$")
# The intro's own debug lines, expected on standard error.
DEBUG_LINES = [WAIT_LINE, REFRESH_LINE, PRESENT_LINE, SCREENSHOT_LINE, PRESENTED_LINE,
               REFUSED_LINE, NO_ROOM_LINE]
RETRACES_PER_SECOND = 70
# The paced waits of the whole show, from its first picture to the key wait:
# on the host machine, one refresh each.
SHOW_RETRACES = 5168
RGB_FRAME = 320 * 200 * 3  # one picture as intro-capture --rgb writes it


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# What the intro writes to standard output as it ends, after the key's echo.
CREDIT = b"Krandolite at the Vrask compo. Bye!! \r\n"


class XServer(xvfb.Xvfb):
    """A bare Xvfb (no window manager) of size "WxH" on a display number it
    picks itself, or on the given one (xvfb.Xvfb); a server that does not
    start fails the case."""

    def __init__(self, size="640x480", number=None):
        width, height = (int(n) for n in size.split("x"))
        try:
            super().__init__(width, height, number=number)
        except xvfb.NotStarted as e:
            raise Failure(str(e)) from None


# Numbers for servers that are killed in a run. A server that picks its own
# number takes the lowest free one, which is the number of a server killed a
# moment ago; an intro that had not reached its killed server yet would then
# find that new one instead. So a server meant to be killed gets a number far
# above those, never used twice here, and the number stays taken until the
# intro has ended.
KILLED_NUMBERS = range(1000, 30000)
UsedNumbers = set()


def server_to_kill():
    for _ in range(20):
        number = random.choice(KILLED_NUMBERS)
        if number in UsedNumbers:
            continue
        UsedNumbers.add(number)
        try:
            return XServer(number=number)
        except Failure:  # taken by a server of someone else's
            continue
    raise Failure("no free display number for a server to kill")


def hold_display_number(number):
    """A socket bound (not listening) where the killed server listened: a
    connection to the display is refused and no other server can take its
    number, until the socket is closed."""
    held = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        held.bind("\0/tmp/.X11-unix/X%d" % number)
    except OSError:
        held.close()
        raise Failure("display :%d was taken by another server as soon as its own died" % number)
    return held


def remove_stale_lock(server):
    """The lock file a killed server leaves, if it still names that server."""
    lock = "/tmp/.X%d-lock" % server.number
    try:
        with open(lock) as named:
            stale = named.read().strip() == str(server.process.pid)
        if stale:
            os.unlink(lock)
    except OSError:
        pass


class WindowManager:
    """openbox on the display (full screen needs a window manager to honour
    it), with its home in a temporary directory; ready once its start-up
    command has run."""

    def __init__(self, display):
        self.home = tempfile.TemporaryDirectory()
        ready = os.path.join(self.home.name, "ready")
        env = dict(os.environ, DISPLAY=display, HOME=self.home.name,
                   XDG_CONFIG_HOME=os.path.join(self.home.name, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home.name, "cache"),
                   XDG_DATA_HOME=os.path.join(self.home.name, "data"))
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--startup",
                                         "touch " + ready], env=env, cwd=self.home.name,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(ready) and time.monotonic() < deadline:
            check(self.process.poll() is None, "openbox did not start")
            time.sleep(0.05)
        check(os.path.exists(ready), "openbox did not start in time")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.home.cleanup()


class Intro:
    """The intro as a child process; its stderr lines are stamped on arrival."""

    def __init__(self, program, env, args=(), cwd=None, terminal=False, closed=()):
        """With terminal, standard output is a terminal (a pty in raw mode,
        so the bytes read are the bytes written); the descriptors in closed
        (1, 2) are closed in the intro instead."""
        self.start = time.monotonic()
        self.terminal = None
        out = subprocess.PIPE
        if terminal:
            self.terminal, out = os.openpty()
            tty.setraw(out)
        self.process = subprocess.Popen(
            [program, *args], stdout=out, stderr=subprocess.PIPE, env=env, cwd=cwd,
            preexec_fn=(lambda: [os.close(fd) for fd in closed]) if closed else None)
        if terminal:
            os.close(out)
        self.stdout = b""
        self.lines = []  # (seconds since start, line)
        self.arrived = threading.Condition()
        self.readers = [threading.Thread(target=self._read_stdout),
                        threading.Thread(target=self._read_stderr)]
        for reader in self.readers:
            reader.start()

    def _read_stdout(self):
        if self.terminal is None:
            self.stdout = self.process.stdout.read()
            return
        while True:
            try:
                chunk = os.read(self.terminal, 4096)
            except OSError:  # the terminal's far end closed
                chunk = b""
            if not chunk:
                break
            self.stdout += chunk
        os.close(self.terminal)

    def _read_stderr(self):
        for line in self.process.stderr:
            with self.arrived:
                self.lines.append((time.monotonic() - self.start, line.rstrip(b"\n")))
                self.arrived.notify_all()

    def wait_for_line(self, pattern, timeout):
        with self.arrived:
            deadline = time.monotonic() + timeout
            while True:
                for stamp, line in self.lines:
                    match = pattern.match(line)
                    if match:
                        return stamp, match
                left = deadline - time.monotonic()
                check(left > 0 and self.process.poll() is None,
                      "no line matching %r; stderr so far ends: %r"
                      % (pattern.pattern, self.stderr()[-2000:]))
                self.arrived.wait(min(left, 0.2))

    def finish(self, timeout):
        """Waits for the end; returns (exit code, seconds since start)."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the intro did not end within %g s; stderr ends: %r"
                          % (timeout, self.stderr()[-2000:]))
        ended = time.monotonic() - self.start
        for reader in self.readers:
            reader.join()
        return code, ended

    def stderr(self):
        return b"\n".join(line for _, line in self.lines)

    def terminate(self, timeout=10):
        """Ends the run with SIGTERM; its exit code."""
        self.process.send_signal(signal.SIGTERM)
        code, _ = self.finish(timeout)
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def xdotool(display, *args, timeout=30):
    result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                            capture_output=True, timeout=timeout)
    check(result.returncode == 0, "xdotool %s failed: %r" % (" ".join(args), result.stderr))
    return result.stdout.decode()


def find_window(display):
    """The intro's window once it is mapped. xdotool's search walks the
    window tree and fails with BadWindow when a window of the same server
    (one SDL creates and drops while it starts, say) goes away under it: a
    race of the search, not of the intro, so it is tried again."""
    for attempt in range(5):
        result = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^" + TITLE], env=dict(os.environ, DISPLAY=display),
                                capture_output=True, timeout=30)
        if result.returncode == 0:
            return result.stdout.decode().split()[0]
        check(b"BadWindow" in result.stderr and attempt < 4,
              "xdotool search failed: %r" % result.stderr)
        time.sleep(0.1)


def send_keys(display, window, *keys):
    xdotool(display, "key", "--window", window, *keys)


def intro_env(display, driver=None, machine="host", debug="1"):
    """The environment of a run on display, or with display None of a run
    with no display at all; driver, if given, is the user's SDL_VIDEODRIVER."""
    env = dict(os.environ, INTRO_DEBUG=debug, INTRO_MACHINE=machine)
    # In a sanitizer build the window system's libraries, loaded and unloaded
    # while the window is opened and closed, leave blocks the leak checker
    # cannot attribute; the intro's own code is leak-checked by the unit tests.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    # ThreadSanitizer would also hold every exit back by a second (its
    # atexit_sleep_ms), which the runs' timing is not about.
    env["TSAN_OPTIONS"] = ":".join(filter(None, [env.get("TSAN_OPTIONS"), "suppressions="
                                                 + os.path.join(HERE, "tsan.supp"),
                                                 "atexit_sleep_ms=0"]))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    if driver:
        env["SDL_VIDEODRIVER"] = driver
    if display is None:
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
    return env


# How soon a run must end after what ends it (a close, a signal, the key):
# at once for a person, with room for a sanitizer build on a loaded machine.
PROMPT_END = 5


# Lines that mean the run went wrong even when its exit code looks right.
TROUBLE = re.compile(rb"Sanitizer|runtime error|^intro: |X Error|XIO")


def check_clean_stderr(intro, allowed):
    """No sanitizer report and no message of the intro's but those allowed;
    other lines (a graphics driver's notes) are shown, not judged."""
    for _, line in intro.lines:
        if any(p.match(line) for p in allowed):
            continue
        check(not TROUBLE.search(line), "stderr:\n" + intro.stderr().decode(errors="replace"))
        print("note: stderr: %s" % line.decode(errors="replace"))


def check_terminated(intro, code, what=None):
    """A run ended by SIGTERM: its exit code says so, and stderr is clean."""
    check_clean_stderr(intro, DEBUG_LINES)
    check(code == 128 + signal.SIGTERM, "%sexit code %d" % (what + ": " if what else "", code))


def wait_for_key_wait(intro):
    stamp, match = intro.wait_for_line(WAIT_LINE, 150)
    check(int(match.group(1)) == SHOW_RETRACES,
          "key wait after %s retraces, not %d" % (match.group(1).decode(), SHOW_RETRACES))
    expected = SHOW_RETRACES / RETRACES_PER_SECOND
    check(expected - 0.5 <= stamp <= expected + 5,
          "key wait after %.2f s, expected %.2f s for %s retraces"
          % (stamp, expected, match.group(1).decode()))
    return stamp


def check_normal_end(intro, code, echo, credit):
    """A run that ended at its key: no trouble on stderr, exit code 0, and
    standard output exactly the key's echo, the credit line and CR LF."""
    check_clean_stderr(intro, DEBUG_LINES)
    check(code == 0, "exit code %d" % code)
    check(intro.stdout == echo + credit, "stdout %r" % intro.stdout)


def captured_crcs(capture, machine, count=None):
    """The CRC-32 of every picture (--rgb frame) intro-capture writes for
    the machine."""
    with tempfile.TemporaryDirectory() as tmp:
        rgb = os.path.join(tmp, "show.rgb")
        subprocess.run([capture, "--machine", machine, "--rgb", rgb], check=True,
                       capture_output=True, timeout=120)
        crcs = []
        with open(rgb, "rb") as stream:
            while count is None or len(crcs) < count:
                record = stream.read(RGB_FRAME)
                if not record:
                    break
                crcs.append(zlib.crc32(record))
        return crcs


def shown_crcs(intro):
    """The refreshes the window backend was handed, in order, as logged."""
    crcs = []
    for _, line in intro.lines:
        match = REFRESH_LINE.match(line)
        if match:
            check(int(match.group(1)) == len(crcs), "refresh %s out of order" % match.group(1))
            crcs.append(int(match.group(2), 16))
    return crcs


def check_same_stream(shown, captured):
    check(len(shown) == len(captured), "window had %d refreshes, capture %d"
          % (len(shown), len(captured)))
    for index, (a, b) in enumerate(zip(shown, captured)):
        check(a == b, "refresh %d differs from the capture's" % index)


def case_key(args, display):
    # The whole show: it reaches the key wait in its time, and the window
    # was handed exactly the refreshes a capture records.
    intro = Intro(args.intro, intro_env(display, debug="refreshes"))
    try:
        window = find_window(display)
        wait_for_key_wait(intro)
        # Only the press: the run ends on it, so the window is gone before
        # a release could be delivered.
        xdotool(display, "keydown", "--window", window, "a")
        code, _ = intro.finish(10)
    finally:
        intro.kill()
    check_normal_end(intro, code, b"a", args.credit)
    check_same_stream(shown_crcs(intro), captured_crcs(args.capture, "host"))


def case_period(args, display):
    # The default machine: the slide takes refreshes of its own, and the
    # window shows them as the capture records them, in real time.
    last = 1300  # past the start of the slide
    intro = Intro(args.intro, intro_env(display, machine="pentium", debug="refreshes"))
    try:
        find_window(display)
        stamp, _ = intro.wait_for_line(re.compile(rb"^intro: refresh %d crc " % last), 60)
    finally:
        intro.kill()
    expected = (last + 1) / RETRACES_PER_SECOND
    check(expected - 0.5 <= stamp <= expected + 5,
          "refresh %d after %.2f s, expected %.2f s" % (last, stamp, expected))
    shown = shown_crcs(intro)[:last + 1]
    check_same_stream(shown, captured_crcs(args.capture, "pentium", last + 1))


def case_close(args, display):
    intro = Intro(args.intro, intro_env(display))
    try:
        window = find_window(display)
        subprocess.run([args.close_window, window], env=dict(os.environ, DISPLAY=display),
                       check=True, timeout=10)
        closed = time.monotonic() - intro.start
        code, ended = intro.finish(10)
    finally:
        intro.kill()
    check_clean_stderr(intro, DEBUG_LINES)
    check(code == 0, "exit code %d" % code)
    check(ended - closed < PROMPT_END, "ended %.2f s after the close" % (ended - closed))


def case_signal(args, display):
    for number in (signal.SIGTERM, signal.SIGINT):
        intro = Intro(args.intro, intro_env(display))
        try:
            find_window(display)
            intro.process.send_signal(number)
            sent = time.monotonic() - intro.start
            code, ended = intro.finish(10)
        finally:
            intro.kill()
        check_clean_stderr(intro, DEBUG_LINES)
        check(code == 128 + number, "%s: exit code %d" % (number.name, code))
        check(ended - sent < PROMPT_END, "%s: ended %.2f s after the signal" % (number.name, ended - sent))


def case_no_display(args, display):
    # With nothing to show a window on, SDL falls back to a driver that
    # shows nothing; the intro says so at once instead of playing unseen to
    # a key wait no key can reach. A driver the user names is the user's
    # choice, and runs.
    rows = [
        # (what, SDL_VIDEODRIVER, expected stderr line or None: it runs)
        ("no driver chosen", None, b"intro: cannot open a window: no display to show it on"),
        ("x11 chosen", "x11", b"intro: cannot open a window: "),
        ("dummy chosen", "dummy", None),
    ]
    for what, driver, refusal in rows:
        with tempfile.TemporaryDirectory() as runtime:
            env = intro_env(None, driver)
            # A session without a display server: a runtime directory with
            # no compositor's socket in it.
            env["XDG_RUNTIME_DIR"] = runtime
            intro = Intro(args.intro, env)
            try:
                if refusal is None:
                    time.sleep(1.5)
                    check(intro.process.poll() is None, "%s: ended: %r" % (what, intro.stderr()))
                    intro.process.send_signal(signal.SIGTERM)
                code, ended = intro.finish(20)
            finally:
                intro.kill()
        check(intro.stdout == b"", "%s: stdout %r" % (what, intro.stdout))
        if refusal is None:
            check(code == 128 + signal.SIGTERM, "%s: exit code %d" % (what, code))
            check_clean_stderr(intro, DEBUG_LINES)
            continue
        own = [line for _, line in intro.lines if line.startswith(b"intro: ")]
        check(code == 1, "%s: exit code %d" % (what, code))
        check(ended < 5, "%s: took %.2f s" % (what, ended))
        check(len(own) == 1 and own[0].startswith(refusal),
              "%s: stderr %r" % (what, intro.stderr()))
        for _, line in intro.lines:
            if not line.startswith(b"intro: "):
                print("note: %s: stderr: %s" % (what, line.decode(errors="replace")))


def destroy_window(args, display, at_key_wait):
    """Another client destroys the intro's window (as xdotool windowclose or
    a crashing window manager does): a close, exit code 0, not a word."""
    intro = Intro(args.intro, intro_env(display))
    try:
        window = find_window(display)
        if at_key_wait:
            wait_for_key_wait(intro)  # nothing on the screen changes any more
        else:
            time.sleep(0.5)
        xdotool(display, "windowclose", window)
        destroyed = time.monotonic() - intro.start
        code, ended = intro.finish(10)
    finally:
        intro.kill()
    own = [line for _, line in intro.lines if not any(p.match(line) for p in DEBUG_LINES)]
    check(own == [], "stderr %r" % intro.stderr())
    check(code == 0, "exit code %d" % code)
    check(intro.stdout == b"", "stdout %r" % intro.stdout)
    check(ended - destroyed < PROMPT_END, "ended %.2f s after the destroy" % (ended - destroyed))


def case_destroy(args, display):
    destroy_window(args, display, at_key_wait=False)


def case_destroy_at_key_wait(args, display):
    destroy_window(args, display, at_key_wait=True)


SIGNAL_BITS = re.compile(rb"^(SigBlk|SigCgt):\s*([0-9a-f]+)$", re.M)


def handles(pid, number):
    """Whether the process blocks or catches the signal (its handler is in)."""
    try:
        with open("/proc/%d/status" % pid, "rb") as f:
            status = f.read()
    except OSError:
        return False
    return any(int(bits, 16) >> (number - 1) & 1 for _, bits in SIGNAL_BITS.findall(status))


def connecting(pid):
    """Whether the process has a socket open: SDL's start-up has reached the
    display server (the intro opens none before that)."""
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith("socket:"):
                return True
        except OSError:
            pass
    return False


def case_early_signal(args, display):
    # A signal before the program's first instruction takes the default
    # action whatever the program does, so the earliest a test can send one
    # is when the process shows its handler in place (or the signal held);
    # the other moment is inside SDL's start-up, once it reaches the X server.
    moments = [("first instruction", handles), ("SDL start-up", lambda pid, _: connecting(pid))]
    for number in (signal.SIGTERM, signal.SIGINT):
        for moment, ready in moments:
            intro = Intro(args.intro, intro_env(display))
            try:
                deadline = time.monotonic() + 10
                while not ready(intro.process.pid, number):
                    check(intro.process.poll() is None and time.monotonic() < deadline,
                          "%s: the intro never reached its %s" % (number.name, moment))
                intro.process.send_signal(number)
                sent = time.monotonic() - intro.start
                code, ended = intro.finish(10)
            finally:
                intro.kill()
            what = "%s at %s (%.0f ms)" % (number.name, moment, sent * 1000)
            check_clean_stderr(intro, DEBUG_LINES)
            check(code == 128 + number, "%s: exit code %d" % (what, code))
            check(ended - sent < PROMPT_END, "%s: ended %.2f s after the signal" % (what, ended - sent))
            print("note: %s ended the run %.0f ms later" % (what, (ended - sent) * 1000))


def case_type_ahead(args, display):
    # Keys pressed while the show runs stay in the buffer; the first ends
    # the key wait as soon as it comes, the second is never read.
    intro = Intro(args.intro, intro_env(display))
    try:
        window = find_window(display)
        send_keys(display, window, "shift+q", "w")
        typed = time.monotonic() - intro.start
        waited = wait_for_key_wait(intro)
        code, ended = intro.finish(10)
    finally:
        intro.kill()
    check_normal_end(intro, code, b"Q", args.credit)
    check(ended - max(waited, typed) < PROMPT_END, "ended %.2f s after the key wait"
          % (ended - max(waited, typed)))


def case_window_options(args, display):
    # The window as the command line asks for it, on a 1000x700 screen
    # (where the default window is 2 x 320x240) run by a window manager; the
    # presentation mode chosen reaches the presenter (Xvfb reports no rate,
    # so auto is dos-rate there).
    manager = WindowManager(display)
    try:
        for flags, size, mode in (
                (["--window", "400x300"], (400, 300), b"dos"),
                (["--scale", "1", "--present", "host"], (320, 240), b"host"),
                ([], (640, 480), b"dos"),
                (["--fullscreen", "--present=dos"], (1000, 700), b"dos"),
                (["--fullscreen", "--window", "500x400"], (1000, 700), b"dos")):
            intro = Intro(args.intro, intro_env(display), flags)
            try:
                window = find_window(display)
                time.sleep(0.5)  # the window manager may still be placing it
                geometry = dict(line.split("=") for line in
                                xdotool(display, "getwindowgeometry", "--shell", window).split())
                code = intro.terminate()
            finally:
                intro.kill()
            check_terminated(intro, code, repr(flags))
            shown = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
            check(shown == size, "%r: window %dx%d, expected %dx%d" % (flags, *shown, *size))
            modes = [PRESENT_LINE.match(line).group(1) for _, line in intro.lines
                     if PRESENT_LINE.match(line)]
            check(modes == [mode], "%r: presenting %r, expected %r" % (flags, modes, mode))
    finally:
        manager.close()


def png_pixels(path):
    """The size and 8-bit RGB pixels of an 8-bit RGB or palette PNG."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s: not a PNG" % path)
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    check(depth == 8 and colour in (2, 3), "%s: not 8-bit RGB or palette" % path)
    step = 3 if colour == 2 else 1
    raw, stride = zlib.decompress(idat), width * step
    rows, before = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b, c = before[x], before[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        before = line
    pixels = b"".join(rows)
    if colour == 3:
        table = chunks[b"PLTE"]
        pixels = b"".join(table[3 * i:3 * i + 3] for i in pixels)
    return width, height, pixels


def captured_rgb(capture, machine, index, look=None):
    """The RGB frame of refresh index, as intro-capture --rgb writes it (with
    look, (name, width, height): in that look at that size)."""
    extra, size = [], RGB_FRAME
    if look:
        extra, size = ["--look", look[0], "--size", "%dx%d" % look[1:]], look[1] * look[2] * 3
    process = subprocess.Popen([capture, "--machine", machine, "--rgb", "-"] + extra,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        left = index * size
        while left > 0:
            chunk = process.stdout.read(min(left, 1 << 22))
            check(chunk, "the capture ended before refresh %d" % index)
            left -= len(chunk)
        frame = process.stdout.read(size)
        check(len(frame) == size, "no refresh %d in the capture" % index)
        return frame
    finally:
        process.kill()
        process.wait()


def letterbox(width, height):
    """The largest 4:3 rectangle of the window, rounded to the nearest
    pixel, centred: (x, y, w, h)."""
    if width * 3 > height * 4:
        w, h = min((height * 4 + 1) // 3, width), height
    else:
        w, h = width, min((width * 3 + 2) // 4, height)
    return (width - w) // 2, (height - h) // 2, w, h


def taps(source, out):
    """Window pixel i covers [i * source / out, (i + 1) * source / out) of
    the picture: (first picture pixel, its share in 256ths, rounded)."""
    result = []
    for i in range(out):
        start, end = i * source, (i + 1) * source  # in 1/out of a pixel
        first = start // out
        share = min((first + 1) * out, end) - start
        weight = (share * 256 + source // 2) // source
        result.append((first, weight) if weight else (first + 1, 256))
    return result


def mix(a, b, weight):
    return bytes((x * weight + y * (256 - weight) + 128) >> 8 for x, y in zip(a, b))


def presented_window(rgb, width, height):
    """The window's pixels for a 320x200 RGB picture: black, and the
    picture in its letterbox, each window pixel taking the picture pixels
    it covers in proportion."""
    x0, y0, w, h = letterbox(width, height)
    across, down = taps(320, w), taps(200, h)
    rows = []
    for y in range(200):
        line = rgb[y * 960:(y + 1) * 960]
        pixels = [line[3 * x:3 * x + 3] for x in range(320)]
        rows.append(b"".join(pixels[f] if wt == 256 else mix(pixels[f], pixels[f + 1], wt)
                             for f, wt in across))
    black = bytes(3 * width)
    side, other = bytes(3 * x0), bytes(3 * (width - x0 - w))
    out = [black] * y0
    for first, weight in down:
        row = rows[first] if weight == 256 else mix(rows[first], rows[first + 1], weight)
        out.append(side + row + other)
    out += [black] * (height - y0 - h)
    return b"".join(out)


def first_difference(a, b, width):
    for i in range(0, min(len(a), len(b)), 3):
        if a[i:i + 3] != b[i:i + 3]:
            return "(%d, %d): %r, expected %r" % (i // 3 % width, i // 3 // width,
                                                  tuple(a[i:i + 3]), tuple(b[i:i + 3]))
    return "sizes %d and %d" % (len(a), len(b))


def screenshot_run(args, display, tmp, env_extra=None, flags=(), home=None, later=False,
                   keys=()):
    """Runs the intro to refresh 300, presses the keys given and F12 and
    ends the run; returns the intro, the screenshot's line and the window's
    title just after (with later, also the title 2.5 s after)."""
    env = intro_env(display, debug="refreshes")
    env.pop("INTRO_SCREENSHOTS", None)
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("XDG_PICTURES_DIR", None)
    if home:
        env["HOME"] = home
    env.update(env_extra or {})
    intro = Intro(args.intro, env, flags, cwd=tmp)
    try:
        window = find_window(display)
        intro.wait_for_line(re.compile(rb"^intro: refresh 300 crc "), 30)
        send_keys(display, window, *keys, "F12")
        _, match = intro.wait_for_line(SCREENSHOT_LINE, 20)
        # The title follows the line from the window's own loop: on a slow
        # or loaded machine it can take a moment to reach the X server.
        shown = time.monotonic()
        title = xdotool(display, "getwindowname", window).strip()
        while title == TITLE and time.monotonic() - shown < 1.5:
            time.sleep(0.05)
            title = xdotool(display, "getwindowname", window).strip()
        if later:
            time.sleep(max(0.0, shown + 2.5 - time.monotonic()))
            back = xdotool(display, "getwindowname", window).strip()
            while back != TITLE and time.monotonic() - shown < 6:
                time.sleep(0.1)
                back = xdotool(display, "getwindowname", window).strip()
            title = (title, back)
        code = intro.terminate()
    finally:
        intro.kill()
    check_terminated(intro, code)
    check(intro.stdout == b"", "stdout %r: F12 reached the show" % intro.stdout)
    return intro, match, title


def case_screenshot(args, display):
    # F12 writes the refresh on screen as a 4:3 PNG (each pixel 5 x 6) in
    # the user's pictures folder, as xdg-user-dir resolves it, or where
    # INTRO_SCREENSHOTS says; it says where on stderr and in the title, and
    # the key never reaches the show.
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy("images.dat", tmp)
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, ".config"))
        os.makedirs(os.path.join(home, "Bilder"))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')
        chosen = os.path.join(tmp, "chosen")
        os.makedirs(chosen)
        for what, extra, folder in (("pictures folder", {}, os.path.join(home, "Bilder")),
                                    ("INTRO_SCREENSHOTS", {"INTRO_SCREENSHOTS": chosen}, chosen)):
            _, match, (title, later) = screenshot_run(args, display, tmp, extra, home=home,
                                                      later=True)
            path, index = match.group(1).decode(), int(match.group(2))
            check(os.path.dirname(path) == folder, "%s: screenshot in %s" % (what, path))
            check(title == TITLE + " - screenshot saved to '" + path + "'", "%s: title %r" % (what, title))
            check(later == TITLE, "%s: title %r two seconds on" % (what, later))
            # The window shows the newest refresh due when it draws, so the one
            # on screen at the key may be a frame behind the log; any refresh
            # will do, as long as it is exactly the capture's.
            check(index > 0, "screenshot of refresh %d" % index)
            width, height, pixels = png_pixels(path)
            frame = captured_rgb(args.capture, "host", index)
            expected = b"".join(b"".join(frame[y * 960 + 3 * x:y * 960 + 3 * x + 3] * 5
                                         for x in range(320)) * 6 for y in range(200))
            check((width, height) == (1600, 1200), "%s: %dx%d" % (what, width, height))
            check(pixels == expected, "%s: %s differs from the capture's refresh at %s"
                  % (what, path, first_difference(pixels, expected, width)))


def case_presented(args, display):
    # The pixels the window presents, read back from the frame before it is
    # shown (INTRO_DEBUG=refreshes with F12), are the capture's picture of
    # that refresh in its 4:3 letterbox: crisp, each window pixel taking the
    # picture pixels it covers in proportion, at a whole multiple (1600x1200)
    # and at sizes between; through the window's own pixels (the default on
    # this software GL) and through renderers a user names.
    rows = [("1000x700", None), ("1600x1200", None), ("900x720", "opengl"),
            ("700x600", "software")]
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy("images.dat", tmp)
        for size, driver in rows:
            what = "%s, %s" % (size, driver or "default")
            extra = {"INTRO_SCREENSHOTS": tmp}
            if driver:
                extra["SDL_RENDER_DRIVER"] = driver
            intro, screenshot, _ = screenshot_run(args, display, tmp, extra, ["--window", size])
            os.remove(screenshot.group(1).decode())
            shown = [PRESENTED_LINE.match(line) for _, line in intro.lines
                     if PRESENTED_LINE.match(line)]
            check(len(shown) == 1, "%s: no read-back: %r" % (what, intro.stderr()))
            index, path = int(shown[0].group(1)), shown[0].group(2).decode()
            width, height, pixels = png_pixels(path)
            check("%dx%d" % (width, height) == size, "%s: window %dx%d" % (what, width, height))
            expected = presented_window(captured_rgb(args.capture, "host", index), width, height)
            check(pixels == expected, "%s: refresh %d presented differs at %s"
                  % (what, index, first_difference(pixels, expected, width)))
            os.remove(path)


def case_screenshot_burst(args, display):
    # F12 never holds up the window: a burst far beyond the writer's queue
    # is refused with one line (another only once the queue has emptied),
    # never kept as a backlog, and a quit right after it ends the run at
    # once, leaving only whole screenshots in the folder.
    rows = [
        # (what, the quit, seconds after the burst, expected exit code)
        ("Esc", None, 0, 0),
        ("SIGTERM", signal.SIGTERM, 0, 128 + signal.SIGTERM),
        # Time for a backlog to be written, were there one.
        ("SIGTERM later", signal.SIGTERM, 2, 128 + signal.SIGTERM),
    ]
    for what, number, later, expected in rows:
        with tempfile.TemporaryDirectory() as folder:
            env = intro_env(display)
            env["INTRO_SCREENSHOTS"] = folder
            intro = Intro(args.intro, env)
            try:
                window = find_window(display)
                time.sleep(2)  # well into the show
                # Presses 10 ms apart (closer, the window system takes them
                # for a held key's repeats).
                xdotool(display, "key", "--window", window, "--delay", "10", *["F12"] * 40)
                time.sleep(later)
                quit_at = time.monotonic() - intro.start
                if number is None:
                    xdotool(display, "keydown", "--window", window, "Escape")
                else:
                    intro.process.send_signal(number)
                code, ended = intro.finish(10)
            finally:
                intro.kill()
            check_clean_stderr(intro, DEBUG_LINES)
            check(code == expected, "%s: exit code %d" % (what, code))
            check(ended - quit_at < 0.3, "%s: ended %.0f ms after the quit"
                  % (what, 1000 * (ended - quit_at)))
            saved = [l for _, l in intro.lines if SCREENSHOT_LINE.match(l)]
            refused = [l for _, l in intro.lines if REFUSED_LINE.match(l)]
            # One line for the burst; a loaded machine may let the queue
            # empty once or twice in the middle of it.
            check(1 <= len(refused) <= 3 and len(saved) < 40,
                  "%s: %d refusal lines, %d saved" % (what, len(refused), len(saved)))
            names = sorted(os.listdir(folder))
            check(len(names) == len(saved), "%s: %d files for %d saved: %r"
                  % (what, len(names), len(saved), names))
            for name in names:
                width, height, _ = png_pixels(os.path.join(folder, name))
                check((width, height) == (1600, 1200), "%s: %s is %dx%d" % (what, name, width, height))
            print("note: %s: %d saved, %d refusal lines, ended %.0f ms after the quit"
                  % (what, len(saved), len(refused), 1000 * (ended - quit_at)))


def case_screenshot_planted(args, display):
    # A screenshot's file is made new under its own name: whatever was
    # planted under the names it would take (a link to a FIFO nobody reads,
    # a FIFO, a link to a device, a dangling link, a file) is left as it
    # was, and the first free name taken, at once.
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "shots")
        os.makedirs(folder)
        fifo = os.path.join(tmp, "fifo")
        os.mkfifo(fifo)
        nowhere = os.path.join(tmp, "nowhere.png")

        def plant(name, kind):
            path = os.path.join(folder, name)
            if kind == "link to a FIFO":
                os.symlink(fifo, path)
            elif kind == "FIFO":
                os.mkfifo(path)
            elif kind == "link to a device":
                os.symlink("/dev/null", path)
            elif kind == "dangling link":
                os.symlink(nowhere, path)
            else:
                with open(path, "wb") as f:
                    f.write(b"kept")

        kinds = ["link to a FIFO", "FIFO", "link to a device", "dangling link", "file"]
        env = intro_env(display, debug="refreshes")
        env["INTRO_SCREENSHOTS"] = folder
        intro = Intro(args.intro, env)
        try:
            window = find_window(display)
            intro.wait_for_line(re.compile(rb"^intro: refresh 200 crc "), 30)
            send_keys(display, window, "Pause")
            time.sleep(0.3)  # the last refresh posted is the one on screen
            last = max(int(m.group(1)) for m in (REFRESH_LINE.match(l) for _, l in intro.lines) if m)
            for index in range(max(0, last - 2), last + 3):
                for n, kind in enumerate(kinds, 1):
                    plant("intro-refresh-%05d%s.png" % (index, "" if n == 1 else "-%d" % n), kind)
            pressed = time.monotonic() - intro.start
            send_keys(display, window, "F12")
            stamp, match = intro.wait_for_line(SCREENSHOT_LINE, 10)
            code = intro.terminate()
        finally:
            intro.kill()
        check_terminated(intro, code)
        path = match.group(1).decode()
        check(path.endswith("-%d.png" % (len(kinds) + 1)), "saved to %s" % path)
        check(stamp - pressed < 5, "saved %.2f s after F12" % (stamp - pressed))
        check(png_pixels(path)[:2] == (1600, 1200), "%s is no screenshot" % path)
        check(not os.path.lexists(nowhere), "a file was made through the dangling link")
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            check(os.read(reader, 16) == b"", "the FIFO got bytes")
        finally:
            os.close(reader)
        for name in os.listdir(folder):
            full = os.path.join(folder, name)
            if os.path.islink(full) or not os.path.isfile(full) or full.startswith(path[:-4]):
                continue  # (the screenshot and the window's pixels beside it)
            with open(full, "rb") as f:
                check(f.read() == b"kept", "%s was written" % name)


def case_fullscreen_no_manager(args, display):
    # F11 with no window manager to make the window full screen: the
    # window takes the screen itself, and what it presents is the whole
    # picture in the screen's letterbox (never a part of it); F11 again
    # gives the window back its size.
    with tempfile.TemporaryDirectory() as folder:
        env = intro_env(display, debug="refreshes")
        env["INTRO_SCREENSHOTS"] = folder
        intro = Intro(args.intro, env, ["--window", "400x300"])
        try:
            window = find_window(display)
            intro.wait_for_line(re.compile(rb"^intro: refresh 100 crc "), 30)

            def geometry():
                time.sleep(0.5)
                shell = dict(line.split("=") for line in
                             xdotool(display, "getwindowgeometry", "--shell", window).split())
                return int(shell["WIDTH"]), int(shell["HEIGHT"])

            send_keys(display, window, "F11")
            full = geometry()
            send_keys(display, window, "Pause")
            time.sleep(0.3)
            send_keys(display, window, "F12")
            _, presented = intro.wait_for_line(PRESENTED_LINE, 20)
            send_keys(display, window, "F11")
            back = geometry()
            code = intro.terminate()
        finally:
            intro.kill()
        check_terminated(intro, code)
        check(full == (640, 480), "full screen is %dx%d, the screen 640x480" % full)
        check(back == (400, 300), "back to %dx%d, not 400x300" % back)
        index, path = int(presented.group(1)), presented.group(2).decode()
        width, height, pixels = png_pixels(path)
        check((width, height) == (640, 480), "presented %dx%d" % (width, height))
        expected = presented_window(captured_rgb(args.capture, "host", index), width, height)
        check(pixels == expected, "refresh %d presented full screen differs at %s"
              % (index, first_difference(pixels, expected, width)))


def case_closed_output(args, _display):
    # With standard output or standard error closed, the window's run ends
    # as it would otherwise: the key at the key wait (the credit line then
    # lost: exit 1), the window closed (0), SIGTERM (143), each at once.
    rows = [
        # (what, closed descriptor, how it ends, expected exit code)
        ("stdout closed, key", 1, "key", 1),
        ("stdout closed, SIGTERM", 1, "signal", 128 + signal.SIGTERM),
        ("stderr closed, close", 2, "close", 0),
        ("stderr closed, SIGTERM", 2, "signal", 128 + signal.SIGTERM),
    ]

    def run(what, fd, how, expected):
        server = XServer()
        try:
            intro = Intro(args.intro, intro_env(server.display), closed=(fd,))
            try:
                window = find_window(server.display)
                if how == "key":
                    send_keys(server.display, window, "a")  # type-ahead: read at the key wait
                    intro.process.wait(timeout=SHOW_RETRACES / RETRACES_PER_SECOND + 30)
                    acted = SHOW_RETRACES / RETRACES_PER_SECOND
                else:
                    time.sleep(0.5)
                    if how == "close":
                        subprocess.run([args.close_window, window],
                                       env=dict(os.environ, DISPLAY=server.display),
                                       check=True, timeout=10)
                    else:
                        intro.process.send_signal(signal.SIGTERM)
                    acted = time.monotonic() - intro.start
                code, ended = intro.finish(10)
            finally:
                intro.kill()
        finally:
            server.close()
        check(code == expected, "%s: exit code %d" % (what, code))
        check(ended - acted < PROMPT_END, "%s: ended %.2f s after it was ended" % (what, ended - acted))
        if fd == 1:
            own = [l for _, l in intro.lines if l.startswith(b"intro: ")
                   and not any(p.match(l) for p in DEBUG_LINES)]
            check(len(own) == (1 if how == "key" else 0), "%s: stderr %r" % (what, own))

    in_parallel(*(lambda row=row: run(*row) for row in rows))


def case_look(args, display):
    # In the crt look the window's pixels, read back as in case_presented,
    # are the capture's crt look at the window's size (flat where the
    # window has no room for the scan lines, said once); F9 toggles the
    # look, and F12 writes the tube at three rows a scan line.
    rows = [("1700x1300", [], {"INTRO_LOOK": "crt", "SDL_RENDER_DRIVER": "opengl"}, (), "crt"),
            ("1200x900", [], {}, ("F9",), "crt"),
            ("1300x900", ["--look", "crt"], {}, ("F9",), "flat"),
            ("1000x750", ["--look", "crt"], {}, (), "flat")]
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy("images.dat", tmp)
        for size, flags, extra, keys, look in rows:
            what = "%s %s %s %s" % (size, " ".join(flags), extra, " ".join(keys))
            env = dict(extra, INTRO_SCREENSHOTS=tmp)
            intro, screenshot, _ = screenshot_run(args, display, tmp, env,
                                                  ["--window", size] + flags, keys=keys)
            shot = screenshot.group(1).decode()
            shown = [PRESENTED_LINE.match(line) for _, line in intro.lines
                     if PRESENTED_LINE.match(line)]
            check(len(shown) == 1, "%s: no read-back: %r" % (what, intro.stderr()))
            index, path = int(shown[0].group(1)), shown[0].group(2).decode()
            width, height, pixels = png_pixels(path)
            check("%dx%d" % (width, height) == size, "%s: window %dx%d" % (what, width, height))
            no_room = [line for _, line in intro.lines if NO_ROOM_LINE.match(line)]
            check(len(no_room) == (1 if size == "1000x750" else 0),
                  "%s: the look's notice %r" % (what, no_room))
            if look == "crt":
                expected = captured_rgb(args.capture, "host", index, ("crt", width, height))
            else:
                expected = presented_window(captured_rgb(args.capture, "host", index), width,
                                            height)
            check(pixels == expected, "%s: refresh %d presented differs at %s"
                  % (what, index, first_difference(pixels, expected, width)))
            shot_width, shot_height, shot_pixels = png_pixels(shot)
            if look == "crt":
                check((shot_width, shot_height) == (1640, 1242),
                      "%s: screenshot %dx%d" % (what, shot_width, shot_height))
                check(shot_pixels == captured_rgb(args.capture, "host", index, ("crt", 1640, 1242)),
                      "%s: the screenshot is not the capture's tube" % what)
            else:
                check((shot_width, shot_height) == (1600, 1200),
                      "%s: screenshot %dx%d" % (what, shot_width, shot_height))
            os.remove(path)
            os.remove(shot)


def in_parallel(*runs):
    """Runs each function on a thread of its own; the first failure fails
    the case once all are done."""
    failures = []

    def run(function):
        try:
            function()
        except (Failure, subprocess.SubprocessError) as error:
            failures.append(error)

    threads = [threading.Thread(target=run, args=(f,)) for f in runs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise Failure("; ".join(str(f) for f in failures))


def case_esc(args, display):
    # Esc quits at once, whatever the show is doing: exit code 0 and no
    # credit line, as when the window is closed.
    intro = Intro(args.intro, intro_env(display, debug="refreshes"))
    try:
        window = find_window(display)
        intro.wait_for_line(re.compile(rb"^intro: refresh 100 crc "), 30)
        # Only the press: the run ends on it, before a release could come.
        pressed = time.monotonic() - intro.start
        xdotool(display, "keydown", "--window", window, "Escape")
        code, ended = intro.finish(10)
    finally:
        intro.kill()
    check_clean_stderr(intro, DEBUG_LINES)
    check(code == 0, "exit code %d" % code)
    check(intro.stdout == b"", "stdout %r" % intro.stdout)
    check(ended - pressed < 0.2, "ended %.0f ms after Esc" % (1000 * (ended - pressed)))


def case_pause(args, display):
    # Pause holds the show where it is and Pause again goes on from there:
    # no refresh handed on while paused, none lost, and the grid moved on
    # by the pause instead of hurrying through the refreshes it missed.
    intro = Intro(args.intro, intro_env(display, debug="refreshes"))
    last = 400
    try:
        window = find_window(display)
        intro.wait_for_line(re.compile(rb"^intro: refresh 200 crc "), 30)
        send_keys(display, window, "Pause")
        paused = time.monotonic() - intro.start
        time.sleep(1.5)
        resuming = time.monotonic() - intro.start
        send_keys(display, window, "Pause")
        resumed = time.monotonic() - intro.start
        stamp, _ = intro.wait_for_line(re.compile(rb"^intro: refresh %d crc " % last), 30)
    finally:
        intro.kill()
    during = [line for at, line in intro.lines
              if paused + 0.1 < at < resuming and REFRESH_LINE.match(line)]
    check(during == [], "%d refreshes handed on during the pause" % len(during))
    check_same_stream(shown_crcs(intro)[:last + 1], captured_crcs(args.capture, "host", last + 1))
    expected = (last + 1) / RETRACES_PER_SECOND + (resuming - paused)
    check(expected - 0.3 <= stamp <= expected + 5,
          "refresh %d after %.2f s, expected %.2f s with the pause" % (last, stamp, expected))


def case_control_keys(args, display):
    # A control key at the key wait ends the run like any key but echoes
    # nothing: the terminal gets the credit line intact.
    def run(key):
        server = XServer()
        try:
            intro = Intro(args.intro, intro_env(server.display), terminal=True)
            try:
                window = find_window(server.display)
                wait_for_key_wait(intro)
                xdotool(server.display, "keydown", "--window", window, key)
                code, _ = intro.finish(10)
            finally:
                intro.kill()
        finally:
            server.close()
        check_clean_stderr(intro, DEBUG_LINES)
        check(code == 0, "%s: exit code %d" % (key, code))
        check(intro.stdout == args.credit, "%s: the terminal got %r" % (key, intro.stdout))

    in_parallel(*(lambda key=key: run(key) for key in ("BackSpace", "Tab", "Left", "Return")))


# The window's last moments: however the window or its display ends, the
# run ends within this long of it.
LAST_MOMENT_END = 0.5
CANNOT_OPEN = re.compile(rb"^intro: cannot open a window: ")
ENDINGS = {
    # how: (exit code, the one line it says, or None)
    "destroy": (0, None),  # another client destroys the window
    "kill": (1, LOST_LINE),  # another client kills the intro's connection
    "server": (1, LOST_LINE),  # the X server dies
}


def end_at(args, how, moment):
    """One run, ended by how at moment: seconds after the window appears
    (after the start, for the server), "mid-show" or "key wait"."""
    server = server_to_kill() if how == "server" else XServer()
    intro = None
    held = None
    try:
        intro = Intro(args.intro, intro_env(server.display))
        if how == "server" and moment not in ("mid-show", "key wait"):
            time.sleep(moment)
        else:
            window = find_window(server.display)
            if moment == "key wait":
                wait_for_key_wait(intro)
            else:
                time.sleep(2.0 if moment == "mid-show" else moment)
        if how == "server":
            server.process.kill()
            server.process.wait()
            held = hold_display_number(server.number)
        else:
            xdotool(server.display, "windowclose" if how == "destroy" else "windowkill", window)
        acted = time.monotonic() - intro.start
        code, ended = intro.finish(10)
    finally:
        if intro:
            intro.kill()
        server.close()
        if held:
            held.close()
        if how == "server":
            remove_stale_lock(server)
    what = "%s at %s" % (how, moment if isinstance(moment, str) else "%.0f ms" % (1000 * moment))
    expected_code, line = ENDINGS[how]
    own = [l for _, l in intro.lines if l.startswith(b"intro: ")
           and not any(p.match(l) for p in DEBUG_LINES)]
    if line is None:
        check(own == [], "%s: stderr %r" % (what, own))
    else:
        # A server gone before the window opened: it says so instead.
        check(len(own) == 1 and (line.match(own[0]) or CANNOT_OPEN.match(own[0])),
              "%s: exit code %d, stderr %r" % (what, code, intro.stderr()[-2000:]))
    check(not any(TROUBLE.search(l) for _, l in intro.lines
                  if l not in own and not any(p.match(l) for p in DEBUG_LINES)),
          "%s: stderr %r" % (what, intro.stderr()[-2000:]))
    check(code == expected_code, "%s: exit code %d" % (what, code))
    check(intro.stdout == b"", "%s: stdout %r" % (what, intro.stdout))
    check(ended - acted < LAST_MOMENT_END, "%s: ended %.0f ms later" % (what, 1000 * (ended - acted)))
    print("note: %s ended the run %.0f ms later" % (what, 1000 * (ended - acted)))


def ends_by(how):
    def case(args, _display):
        for moment in (0, 0.05, 0.15, 0.3, "mid-show"):
            for _ in range(3):
                end_at(args, how, moment)
    return case


def case_ends_at_key_wait(args, _display):
    in_parallel(*(lambda how=how: end_at(args, how, "key wait") for how in ENDINGS))


CASES = {
    "key": case_key,
    "screenshot": case_screenshot,
    "presented": case_presented,
    "look": case_look,
    "period": case_period,
    "close": case_close,
    "signal": case_signal,
    "no-display": case_no_display,
    "type-ahead": case_type_ahead,
    "window-options": case_window_options,
    "destroy": case_destroy,
    "destroy-at-key-wait": case_destroy_at_key_wait,
    "early-signal": case_early_signal,
    "esc": case_esc,
    "screenshot-burst": case_screenshot_burst,
    "screenshot-planted": case_screenshot_planted,
    "fullscreen-no-manager": case_fullscreen_no_manager,
    "closed-output": case_closed_output,
    "pause": case_pause,
    "control-keys": case_control_keys,
    "ends-destroy": ends_by("destroy"),
    "ends-kill": ends_by("kill"),
    "ends-server": ends_by("server"),
    "ends-at-key-wait": case_ends_at_key_wait,
}
# Cases that start X servers of their own.
OWN_SERVERS = {"no-display", "control-keys", "closed-output", "ends-destroy", "ends-kill", "ends-server",
               "ends-at-key-wait"}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--intro", required=True)
    parser.add_argument("--capture", required=True)
    parser.add_argument("--close-window", required=True)
    args = parser.parse_args()
    args.credit = CREDIT
    sizes = {"window-options": "1000x700", "presented": "1700x1300", "look": "1700x1300"}
    server = None if args.case in OWN_SERVERS else XServer(sizes.get(args.case, "640x480"))
    try:
        CASES[args.case](args, server.display if server else None)
    except (Failure, subprocess.SubprocessError) as error:
        print("FAIL %s: %s" % (args.case, error), file=sys.stderr)
        return 1
    finally:
        if server:
            server.close()
    print("ok %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
