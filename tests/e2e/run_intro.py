#!/usr/bin/env python3
"""Runs the windowed intro on a private X server and checks how it ends.

usage: run_intro.py CASE --intro PROGRAM --capture PROGRAM --close-window PROGRAM
                      --show-header show.h

CASE is one of: key, period, close, signal, no-display, type-ahead. Every case
starts its own Xvfb (it picks a free display number itself) and runs the intro
in the current directory, where images.dat lives. Unless a case says
otherwise the intro runs on the host machine, one refresh per retrace wait,
so the show's length in real time is known.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Krandolite intro"
WAIT_LINE = re.compile(rb"^intro: waiting for key after (\d+) refreshes$")
REFRESH_LINE = re.compile(rb"^intro: refresh (\d+) crc ([0-9a-f]{8})$")
PRESENT_LINE = re.compile(rb"^intro: presenting at (dos|host)-rate \(screen \d+ Hz\)$")
SCREENSHOT_LINE = re.compile(rb"^intro: screenshot (intro-refresh-(\d{5})\.png)$")
# The intro's own debug lines, expected on standard error.
DEBUG_LINES = [WAIT_LINE, REFRESH_LINE, PRESENT_LINE, SCREENSHOT_LINE]
RETRACES_PER_SECOND = 70
# The paced waits of the whole show, from its first picture to the key wait:
# on the host machine, one refresh each.
SHOW_RETRACES = 5168
RECORD = 64000 + 768


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def credit_line(show_header):
    with open(show_header, encoding="ascii") as f:
        match = re.search(r'CreditLine\[\] = "([^"]*)";', f.read())
    check(match, "no CreditLine in " + show_header)
    return match.group(1).encode("ascii") + b"\r\n"


class XServer:
    """A bare Xvfb (no window manager) on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        check(number.strip().isdigit(), "Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Intro:
    """The intro as a child process; its stderr lines are stamped on arrival."""

    def __init__(self, program, env, cwd=None):
        self.start = time.monotonic()
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, cwd=cwd)
        self.stdout = b""
        self.lines = []  # (seconds since start, line)
        self.arrived = threading.Condition()
        self.readers = [threading.Thread(target=self._read_stdout),
                        threading.Thread(target=self._read_stderr)]
        for reader in self.readers:
            reader.start()

    def _read_stdout(self):
        self.stdout = self.process.stdout.read()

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
                      "no line matching %r; stderr so far: %r" % (pattern.pattern, self.stderr()))
                self.arrived.wait(min(left, 0.2))

    def finish(self, timeout):
        """Waits for the end; returns (exit code, seconds since start)."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the intro did not end within %g s" % timeout)
        ended = time.monotonic() - self.start
        for reader in self.readers:
            reader.join()
        return code, ended

    def stderr(self):
        return b"\n".join(line for _, line in self.lines)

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
    """The intro's window once it is mapped."""
    found = xdotool(display, "search", "--sync", "--onlyvisible", "--name", "^" + TITLE)
    return found.split()[0]


def send_keys(display, window, *keys):
    xdotool(display, "key", "--window", window, *keys)


def intro_env(display, machine="host", debug="1"):
    env = dict(os.environ, INTRO_DEBUG=debug, INTRO_MACHINE=machine)
    # In a sanitizer build the window system's libraries, loaded and unloaded
    # while the window is opened and closed, leave blocks the leak checker
    # cannot attribute; the intro's own code is leak-checked by the unit tests.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    env["TSAN_OPTIONS"] = ":".join(filter(None, [env.get("TSAN_OPTIONS"), "suppressions="
                                                 + os.path.join(HERE, "tsan.supp")]))
    env.pop("WAYLAND_DISPLAY", None)
    if display is None:
        env.pop("DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "x11"  # never a console video driver
    else:
        env["DISPLAY"] = display
    return env


# Lines that mean the run went wrong even when its exit code looks right.
TROUBLE = re.compile(rb"Sanitizer|runtime error|^intro: ")


def check_clean_stderr(intro, allowed):
    """No sanitizer report and no message of the intro's but those allowed;
    other lines (a graphics driver's notes) are shown, not judged."""
    for _, line in intro.lines:
        if any(p.match(line) for p in allowed):
            continue
        check(not TROUBLE.search(line), "stderr:\n" + intro.stderr().decode(errors="replace"))
        print("note: stderr: %s" % line.decode(errors="replace"))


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
    """The CRC-32 of every record intro-capture writes for the machine."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "show.raw")
        subprocess.run([capture, "--machine", machine, "--raw", raw], check=True,
                       capture_output=True, timeout=120)
        crcs = []
        with open(raw, "rb") as stream:
            while count is None or len(crcs) < count:
                record = stream.read(RECORD)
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
    check(ended - closed < 2, "ended %.2f s after the close" % (ended - closed))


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
        check(ended - sent < 2, "%s: ended %.2f s after the signal" % (number.name, ended - sent))


def case_no_display(args, display):
    intro = Intro(args.intro, intro_env(None))
    try:
        code, _ = intro.finish(20)
    finally:
        intro.kill()
    check(code == 1, "exit code %d" % code)
    check(intro.stdout == b"", "stdout %r" % intro.stdout)
    check(len(intro.lines) == 1 and intro.lines[0][1].startswith(b"intro: cannot open a window: "),
          "stderr %r" % intro.stderr())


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
    check(ended - max(waited, typed) < 2, "ended %.2f s after the key wait"
          % (ended - max(waited, typed)))


def case_screenshot(args, display):
    # F12 writes the refresh on screen as a 4:3 PNG in the working
    # directory, exactly as intro-capture --aspect writes that refresh, and
    # the key never reaches the show.
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy("images.dat", tmp)
        intro = Intro(args.intro, intro_env(display, debug="refreshes"), cwd=tmp)
        try:
            window = find_window(display)
            intro.wait_for_line(re.compile(rb"^intro: refresh 300 crc "), 30)
            send_keys(display, window, "F12")
            _, match = intro.wait_for_line(SCREENSHOT_LINE, 20)
            intro.process.send_signal(signal.SIGTERM)
            code, _ = intro.finish(10)
        finally:
            intro.kill()
        check(code == 128 + signal.SIGTERM, "exit code %d" % code)
        check(intro.stdout == b"", "stdout %r: F12 reached the show" % intro.stdout)
        check_clean_stderr(intro, DEBUG_LINES)
        name, index = match.group(1).decode(), int(match.group(2))
        check(index >= 300, "screenshot of refresh %d, before the one logged" % index)
        frames = os.path.join(tmp, "frames")
        subprocess.run([args.capture, "--machine", "host", "--png", frames, "--every",
                        str(index), "--aspect"], check=True, capture_output=True, cwd=tmp,
                       timeout=120)
        with open(os.path.join(tmp, name), "rb") as shot, \
                open(os.path.join(frames, "frame-%05d.png" % index), "rb") as frame:
            check(shot.read() == frame.read(), "%s differs from the capture's refresh" % name)


CASES = {
    "key": case_key,
    "screenshot": case_screenshot,
    "period": case_period,
    "close": case_close,
    "signal": case_signal,
    "no-display": case_no_display,
    "type-ahead": case_type_ahead,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--intro", required=True)
    parser.add_argument("--capture", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--show-header", required=True)
    args = parser.parse_args()
    args.credit = credit_line(args.show_header)
    server = None if args.case == "no-display" else XServer()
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
