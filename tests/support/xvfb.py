"""A private X server for the tests and benchmarks that open a window.

Xvfb with one screen of width x height pixels at 24 bits, not listening
on TCP. By default it takes the lowest free display number itself and
says it through -displayfd; with number= it takes that one and listens on
its abstract socket alone, so that it leaves no socket file behind if it
is killed. Its output goes nowhere.

    server = Xvfb(640, 480)
    try:
        ... DISPLAY=server.display ...
    finally:
        server.close()

Callers outside tests/support put that folder on sys.path first.
"""
import os
import select
import subprocess
import time


class NotStarted(Exception):
    """Xvfb ended, or said no display number in time (the number asked for
    was taken, or the server could not start at all)."""


class Xvfb:
    def __init__(self, width, height, number=None, timeout=20):
        where = [] if number is None else [":%d" % number, "-nolisten", "unix"]
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", *where, "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            os.close(read_end)
            raise NotStarted("Xvfb did not start") from None
        finally:
            os.close(write_end)
        said = b""
        deadline = time.monotonic() + timeout
        try:
            while not said.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    break
                chunk = os.read(read_end, 16)
                if not chunk:  # the server ended
                    break
                said += chunk
        finally:
            os.close(read_end)
        if not said.strip().isdigit():
            self.process.kill()
            self.process.wait()
            raise NotStarted("Xvfb did not start")
        self.number = int(said)
        self.display = ":%d" % self.number

    def close(self):
        """Ends the server and waits for it (killed if it has not ended in
        10 s); nothing to do for one that has ended already."""
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
