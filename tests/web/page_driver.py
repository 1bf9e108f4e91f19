"""Headless Chromium driven over the DevTools protocol, and a static web
server on 127.0.0.1, for the tests of the intro's page. Standard library
only.

The browser is started with --remote-debugging-pipe: it reads protocol
messages (JSON, each ended by a NUL byte) on its file descriptor 3 and
writes its answers and events on descriptor 4.
"""
import fcntl
import functools
import http.server
import json
import os
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def find_chromium():
    """The browser: $CHROMIUM if set, else the first of the usual names on
    PATH."""
    named = os.environ.get("CHROMIUM")
    if named:
        found = shutil.which(named)
        check(found, "CHROMIUM=%s is not a program" % named)
        return found
    for name in ("chromium", "chromium-browser", "google-chrome", "chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise Failure("no chromium on PATH (set CHROMIUM to the browser to use)")


def move_high(fd):
    """fd moved to a number of 10 or more, close-on-exec."""
    high = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return high


class Browser:
    """One headless browser with a private profile, closed with close()."""

    def __init__(self, chromium, width=960, height=720):
        self.profile = tempfile.mkdtemp(prefix="intro-page-")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        commands_read, self._commands = os.pipe()
        self._answers, answers_write = os.pipe()
        # Out of the way of 3 and 4, so that neither dup2 below overwrites
        # the other's source (dup2 onto a new number also makes it
        # inheritable).
        commands_read = move_high(commands_read)
        answers_write = move_high(answers_write)
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile,
                "--remote-debugging-pipe", "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # the sandbox refuses to run as root
        args.append("about:blank")

        def give_pipes():  # in the child: the protocol's descriptors 3 and 4
            os.dup2(commands_read, 3)
            os.dup2(answers_write, 4)

        # Every other descriptor of this process is close-on-exec already;
        # closing them all would close 3 and 4 too.
        # The browser keeps its files (and its launcher its clean-up) in the
        # profile folder, not in the home folder.
        env = dict(os.environ, HOME=self.profile,
                   XDG_CONFIG_HOME=os.path.join(self.profile, "config"),
                   XDG_CACHE_HOME=os.path.join(self.profile, "cache"))
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, preexec_fn=give_pipes,
                                        close_fds=False, env=env)
        os.close(commands_read)
        os.close(answers_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.width, self.height = width, height

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=10)
            except (Failure, OSError):
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self._commands, self._answers):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def log_tail(self, lines=30):
        with open(self.log.name, "rb") as f:
            return b"\n".join(f.read().splitlines()[-lines:]).decode("utf-8", "replace")

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            check(left > 0, "the browser did not answer in time")
            ready, _, _ = select.select([self._answers], [], [], left)
            if ready:
                chunk = os.read(self._answers, 1 << 20)
                check(chunk, "the browser closed its protocol pipe:\n" + self.log_tail())
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                check("error" not in answer, "%s failed: %s" % (method, answer.get("error")))
                return answer.get("result", {})
            self.events.append(answer)

    def open_page(self, url, scale=1, loaded=True):
        """A new tab at url, once the page has loaded (or, loaded False,
        once the browser shows it, loading or not); scale is the device
        pixels per CSS pixel."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session, target)
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": scale,
                   "mobile": False})
        page.call("Page.navigate", {"url": url})
        wanted = "location.href === %s" % json.dumps(url)
        page.wait_for("document.readyState === 'complete' && " + wanted if loaded else wanted, 30)
        return page


class Page:
    def __init__(self, browser, session, target):
        self.browser, self.session, self.target = browser, session, target

    def call(self, method, params=None, timeout=60):
        return self.browser.call(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True,
                            "awaitPromise": True}, timeout=timeout)
        check("exceptionDetails" not in result,
              "%s threw: %s" % (expression, result.get("exceptionDetails")))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.1):
        """Evaluates expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            check(time.monotonic() < deadline,
                  "timed out waiting for %s (page state: %s)" % (expression, self.state()))
            time.sleep(poll)

    def state(self):
        try:
            return self.evaluate(
                "window.intro ? JSON.stringify({state: intro.state, refreshes: intro.refreshes, "
                "error: intro.error}) : 'no intro object'", timeout=10)
        except Failure as failure:
            return str(failure)

    def tap(self, x, y):
        """One touch of a finger, put down and lifted."""
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key(self, key, code, virtual_key, text=None, modifiers=0):
        """One press and release of a key, as the keyboard sends it."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": virtual_key, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": virtual_key,
                                             "modifiers": modifiers})


class StaticServer:
    """Serves one folder on 127.0.0.1 (a port the system picks) from a
    thread of its own; requests lists the path of every request."""

    def __init__(self, folder):
        self.requests = []
        handler = functools.partial(QuietHandler, self.requests, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def __init__(self, requests, *args, **kwargs):
        self.requests = requests
        super().__init__(*args, **kwargs)

    def log_request(self, code="-", size="-"):
        self.requests.append(self.path)

    def log_message(self, format, *args):
        pass


class CutServer:
    """Serves one page on 127.0.0.1 as a network that fails would: the
    headers announce all of its bytes, then only the first `sent` of them
    come and the connection closes; or, with a pause, the rest comes after
    that many seconds."""

    def __init__(self, body, sent, pause=None):
        self.body, self.sent, self.pause = body, sent, pause
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.url = "http://127.0.0.1:%d/" % self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = connection.recv(65536)
                if not chunk:
                    return
                request += chunk
            try:
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                   b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(self.body))
                connection.sendall(self.body[:self.sent])
                if self.pause is not None:
                    time.sleep(self.pause)
                    connection.sendall(self.body[self.sent:])
                # A close at once can fail the navigation before the browser
                # shows any of the page; a network cuts off a page it is
                # showing already.
                time.sleep(1)
                connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def close(self):
        self.listener.close()
