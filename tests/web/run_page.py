#!/usr/bin/env python3
"""Plays the intro's page in headless Chromium and checks it against the
native capture.

usage: run_page.py CASE --page intro.html --site SITE_FOLDER
                   --capture intro-capture --images-dat images.dat

CASE is one of:
  look        ?look=crt: the deterministic mode's canvas holds the capture's
              crt look of refresh N at the page's size in device pixels
              (two per CSS pixel), pixel for pixel; in real time F9 toggles
              the look (the canvas the tube's size, then the flat picture's)
  exact       the deterministic mode (?stopAt=N) at several refreshes and
              machines, some inside the split slide: the canvas holds
              picture N of `intro-capture --rgb`, pixel for pixel; from the
              single file and from the served site
  show        the whole show in real time on the default machine: 70
              refreshes a second, every picture's CRC-32 as captured, the
              4:3 layout, a pause while the page is hidden, the key wait
              and its hint beside the intact picture, a key, the echo and
              the credit line on the text screen and in the page's text
  type-ahead  keys typed during the show (the host machine): the key wait
              takes the first at once; F11 toggles full screen
  errors      pages with missing, damaged or truncated data, an unknown
              machine and a refresh past the show's end show the error
              message, counted as no other script's error
  cut-off     copies of the page cut off at several points, as files or by
              the network (the server announces the whole page, then
              closes), or with a damaged program script, say so and never
              start; a stalled download plays once the rest comes
  foreign     errors thrown by other scripts leave the show running; an
              error of the program stops it and says so
  party-keys  Pause holds the show and resumes it with no refresh lost;
              Escape ends the run at once, without the credit line
  tap         a tap during the show types nothing, a double tap toggles
              full screen and types nothing; a tap at the key wait ends
              the run (touch events)
  escape-wait Escape at the key wait ends the run without the credit line
  requests    served, the page asks for nothing but itself (and the site's
              page for nothing but its own files)

The site is served on 127.0.0.1 only. The browser is $CHROMIUM or the first
chromium on PATH.
"""
import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_driver import Browser, CutServer, Failure, StaticServer, check, find_chromium  # noqa: E402

RECORD = 64000 + 768
RGB_FRAME = 320 * 200 * 3
RETRACES_PER_SECOND = 70
DEFAULT_MACHINE = "pentium"
# Refreshes the deterministic mode is checked at: (machine, refresh, what it
# shows, whether the Display is changing across it, where the picture the
# monitor drew is not the adapter's state at one instant). "last" is the
# last refresh before the key wait. The shot is decoded straight onto the
# Display; on the default machine that takes less than a retrace, on the
# 386 several.
EXACT_CASES = [
    (DEFAULT_MACHINE, 0, "the first refresh", False),
    (DEFAULT_MACHINE, 1, "the first picture", False),
    (DEFAULT_MACHINE, 1380, "early in the split slide", True),
    (DEFAULT_MACHINE, 1400, "inside the split slide", True),
    (DEFAULT_MACHINE, 1420, "late in the split slide", True),
    (DEFAULT_MACHINE, 3426, "the first shot just decoded", False),
    (DEFAULT_MACHINE, "last", "the last refresh", False),
    ("386", 7740, "inside the first shot's decode", True),
    ("host", 765, "the opening picture faded in", False),
]


# ---- The native reference ----------------------------------------------------

def capture_stream(capture, images_dat, machine, wanted, form="--rgb"):
    """Runs intro-capture --rgb - (the pictures) or --raw - (the records)
    on a machine and returns (count, crcs, frames): the refresh count, every
    frame's CRC-32, and the frames whose index is in wanted, and the last
    one."""
    size = RGB_FRAME if form == "--rgb" else RECORD
    with tempfile.TemporaryDirectory(prefix="intro-capture-") as folder:
        os.symlink(os.path.abspath(images_dat), os.path.join(folder, "images.dat"))
        process = subprocess.Popen([capture, "--machine", machine, form, "-"], cwd=folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        crcs, records, last = [], {}, None
        while True:
            record = process.stdout.read(size)
            if not record:
                break
            check(len(record) == size, "a short frame from intro-capture")
            if len(crcs) in wanted:
                records[len(crcs)] = record
            crcs.append(zlib.crc32(record))
            last = record
        check(process.wait() == 0, "intro-capture failed")
    records[len(crcs) - 1] = last
    return len(crcs), crcs, records


def expand_rgb(record):
    """The record as a still picture, as --rgb would write it were the
    Display held through the frame: each pixel's 6-bit components c as
    (c << 2) | (c >> 4)."""
    palette = bytes(((c << 2) | (c >> 4)) for c in record[64000:])
    return b"".join(palette[3 * p:3 * p + 3] for p in record[:64000])


# What the program writes to the console as it ends, after the key's echo.
CREDIT = "Krandolite at the Vrask compo. Bye!! \r\n"


# ---- Looking at the page -------------------------------------------------------

CANVAS_RGB = """(() => {
  const canvas = document.querySelector('canvas');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
  return {width: canvas.width, height: canvas.height,
          canvases: document.querySelectorAll('canvas').length, rgb: btoa(text)};
})()"""

CANVAS_LAYOUT = """(() => {
  const canvas = document.querySelector('canvas'), box = canvas.getBoundingClientRect();
  return [canvas.width, canvas.height, box.left, box.top, box.width, box.height];
})()"""


# Viewports at the key wait: where the letterbox leaves room for the hint
# (below the picture, to its right) or none (a strip is kept free below).
HINT_LAYOUTS = [(1000, 600, "below"), (1300, 600, "right"), (600, 800, "below")]

HINT = """(() => {
  const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const hint = document.getElementById('hint');
  return {text: hint.textContent, visible: !hint.hidden && getComputedStyle(hint).display !== 'none',
          box: rect(hint), picture: rect(document.getElementById('screen'))};
})()"""

# The picture the canvas shows, one sample at the middle of each of its
# whole-factor blocks, as 320x200 RGB in base64.
CANVAS_PICTURE = """(() => {
  const canvas = document.getElementById('screen'), f = canvas.width / 320;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let y = 0; y < 200; ++y)
    for (let x = 0; x < 320; ++x) {
      const i = ((y * f + (f >> 1)) * canvas.width + x * f + (f >> 1)) * 4;
      text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    }
  return btoa(text);
})()"""


def page_url(base, **params):
    query = urllib.parse.urlencode({k: v for k, v in params.items() if v is not None})
    return base + ("?" + query if query else "")


def file_url(path):
    return "file://" + urllib.parse.quote(os.path.abspath(path))


def wait_for_state(page, states, timeout):
    expression = "%s.includes(intro.state) && intro.state" % json.dumps(states)
    return page.wait_for(expression, timeout)


def stats(values):
    ordered = sorted(values)
    pick = lambda p: ordered[min(len(ordered) - 1, int(p * (len(ordered) - 1) + 0.5))]
    return pick(0.5), pick(0.99), ordered[-1]


# ---- Cases ---------------------------------------------------------------------

def case_exact(args, browser):
    server = StaticServer(args.site)
    try:
        for machine in dict.fromkeys(case[0] for case in EXACT_CASES):
            cases = [case for case in EXACT_CASES if case[0] == machine]
            around = {n + d for _, n, _, _ in cases if n != "last" for d in (-1, 0, 1)}
            count, _, frames = capture_stream(args.capture, args.images_dat, machine, around)
            _, _, records = capture_stream(args.capture, args.images_dat, machine, around, "--raw")
            for position, (_, n, what, moving) in enumerate(cases):
                n = count - 1 if n == "last" else n
                if moving:  # the fixture still shows what it is meant to
                    check(records[n - 1][:64000] != records[n][:64000] != records[n + 1][:64000]
                          and frames[n] != expand_rgb(records[n]),
                          "%s refresh %d is no longer %s" % (machine, n, what))
                # The default machine through the page's default, the others
                # named; the last check of each machine through the site.
                served = position == len(cases) - 1
                base = server.url + "intro.html" if served else file_url(args.page)
                url = page_url(base, machine=None if machine == DEFAULT_MACHINE else machine,
                               stopAt=n)
                page = browser.open_page(url)
                wait_for_state(page, ["stopped", "failed"], 60)
                check(page.evaluate("intro.state") == "stopped",
                      "%s: the page did not stop: %s" % (url, page.state()))
                title = page.evaluate("document.title")
                check(title.endswith("[refresh %d]" % n), "%s: title %r" % (url, title))
                shown = page.evaluate(CANVAS_RGB)
                check(shown["canvases"] == 1, "%s: %d canvases" % (url, shown["canvases"]))
                check((shown["width"], shown["height"]) == (320, 200),
                      "%s: the canvas is %dx%d" % (url, shown["width"], shown["height"]))
                expected = frames[n]
                got = base64.b64decode(shown["rgb"])
                wrong = sum(1 for i in range(0, len(expected), 3) if got[i:i + 3] != expected[i:i + 3])
                check(wrong == 0, "%s: %d of 64000 pixels differ from picture %d of intro-capture"
                      % (url, wrong, n))
                print("exact: %s refresh %d of %d, %s (%s): all pixels equal, %.0f ms"
                      % (machine, n, count, what, "served" if served else "from disk",
                         page.evaluate("intro.computeMs")))
                browser.call("Target.closeTarget", {"targetId": page.target})
    finally:
        server.close()


# Refreshes the crt look is checked at: (machine, refresh, what it shows).
LOOK_CASES = [
    (DEFAULT_MACHINE, 300, "the title fading in from white: a grey border"),
    (DEFAULT_MACHINE, 1400, "inside the split slide"),
    ("386", 7740, "inside the first shot's decode"),
]
LOOK_SIZE = (1920, 1440)  # the browser's 960x720 at two device pixels a CSS pixel


def tube_frames(capture, images_dat, machine, wanted):
    """Frames of intro-capture --look crt --size LOOK_SIZE --rgb -."""
    size = LOOK_SIZE[0] * LOOK_SIZE[1] * 3
    frames = {}
    with tempfile.TemporaryDirectory(prefix="intro-capture-") as folder:
        os.symlink(os.path.abspath(images_dat), os.path.join(folder, "images.dat"))
        process = subprocess.Popen([capture, "--machine", machine, "--rgb", "-", "--look", "crt",
                                    "--size", "%dx%d" % LOOK_SIZE], cwd=folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            for n in range(max(wanted) + 1):
                frame = process.stdout.read(size)
                check(len(frame) == size, "intro-capture ended before refresh %d" % n)
                if n in wanted:
                    frames[n] = frame
        finally:
            process.kill()
            process.wait()
    return frames


def case_look(args, browser):
    for machine in dict.fromkeys(case[0] for case in LOOK_CASES):
        cases = [case for case in LOOK_CASES if case[0] == machine]
        frames = tube_frames(args.capture, args.images_dat, machine, {n for _, n, _ in cases})
        for _, n, what in cases:
            url = page_url(file_url(args.page), machine=None if machine == DEFAULT_MACHINE else machine,
                           stopAt=n, look="crt")
            page = browser.open_page(url, scale=2)
            wait_for_state(page, ["stopped", "failed"], 60)
            check(page.evaluate("intro.state") == "stopped",
                  "%s: the page did not stop: %s" % (url, page.state()))
            shown = page.evaluate(CANVAS_RGB)
            check((shown["width"], shown["height"]) == LOOK_SIZE,
                  "%s: the canvas is %dx%d" % (url, shown["width"], shown["height"]))
            got, expected = base64.b64decode(shown["rgb"]), frames[n]
            wrong = 0 if got == expected else sum(
                1 for i in range(0, len(expected), 3) if got[i:i + 3] != expected[i:i + 3])
            check(wrong == 0, "%s: %d pixels differ from the capture's crt look of refresh %d"
                  % (url, wrong, n))
            print("look: %s refresh %d, %s: all %dx%d pixels equal" % (machine, n, what, *LOOK_SIZE))
            browser.call("Target.closeTarget", {"targetId": page.target})
    # In real time F9 toggles the look, flat and back, and types nothing.
    page = browser.open_page(page_url(file_url(args.page), machine="host", look="crt"), scale=2)
    page.wait_for("intro.refreshes > 1", 30)
    size = "[document.querySelector('canvas').width, document.querySelector('canvas').height]"
    page.wait_for("%s.join() === '1920,1440'" % size, 10)
    for expected in ("2560,1600", "1920,1440"):  # flat: the picture 8 times over, then the tube
        page.key("F9", "F9", 120)
        page.wait_for("%s.join() === '%s'" % (size, expected), 10)
    check(page.evaluate("intro.state") == "running", "F9: %s" % page.state())
    print("look: F9 toggles flat and crt")
    browser.call("Target.closeTarget", {"targetId": page.target})


def case_show(args, browser):
    count, crcs, frames = capture_stream(args.capture, args.images_dat, DEFAULT_MACHINE, set())
    page = browser.open_page(file_url(args.page))

    # The layout: 4:3, centred; the canvas holds the picture at the smallest
    # whole multiple at least as large as the shown rectangle.
    page.wait_for("intro.refreshes > 1", 30)
    check(page.evaluate(CANVAS_LAYOUT) == [1280, 800, 0, 0, 960, 720],
          "layout at 960x720: %s" % page.evaluate(CANVAS_LAYOUT))
    page.call("Emulation.setDeviceMetricsOverride",
              {"width": 1000, "height": 600, "deviceScaleFactor": 1, "mobile": False})
    page.wait_for("document.querySelector('canvas').width === 960", 10)
    check(page.evaluate(CANVAS_LAYOUT) == [960, 600, 100, 0, 800, 600],
          "layout at 1000x600: %s" % page.evaluate(CANVAS_LAYOUT))

    # Pace: 70 refreshes a second over a few seconds, by the page's clock at
    # each refresh handed over.
    first = page.wait_for("intro.refreshes > 35 && intro.refreshes", 30)
    time.sleep(4)
    taken = page.evaluate("intro.takenAt")[first:]
    rate = (len(taken) - 1) / ((taken[-1] - taken[0]) / 1000)
    print("show: %.2f refreshes a second over %.1f s" % (rate, (taken[-1] - taken[0]) / 1000))
    check(len(taken) > 3 * RETRACES_PER_SECOND and
          abs(rate - RETRACES_PER_SECOND) <= 0.02 * RETRACES_PER_SECOND,
          "the page takes %d refreshes in %.1f s" % (len(taken), (taken[-1] - taken[0]) / 1000))

    # Hidden behind another tab for two seconds: the show stands still, and
    # goes on from there at the same pace instead of catching up.
    other = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    browser.call("Target.activateTarget", {"targetId": other})
    page.wait_for("document.hidden", 10)
    time.sleep(0.3)
    hidden_at = page.evaluate("intro.refreshes")
    time.sleep(2)
    check(page.evaluate("intro.refreshes") - hidden_at <= 1,
          "the show went on while hidden: %d refreshes" % (page.evaluate("intro.refreshes") - hidden_at))
    browser.call("Target.activateTarget", {"targetId": page.target})
    page.wait_for("!document.hidden", 10)
    shown = page.evaluate("[intro.refreshes, performance.now()]")
    time.sleep(1)
    after = page.evaluate("[intro.refreshes, performance.now()]")
    rate = (after[0] - shown[0]) / ((after[1] - shown[1]) / 1000)
    check(abs(rate - RETRACES_PER_SECOND) <= 0.05 * RETRACES_PER_SECOND,
          "after the pause the page takes %.2f refreshes a second" % rate)
    browser.call("Target.closeTarget", {"targetId": other})

    # The whole show, then the key.
    wait_for_state(page, ["key-wait", "failed"], count / RETRACES_PER_SECOND + 30)
    check(page.evaluate("intro.state") == "key-wait", "no key wait: " + page.state())
    check(page.evaluate("document.title").endswith("press a key or tap"), "title at the key wait")
    shown_crcs = page.evaluate("intro.crcs")
    check(len(shown_crcs) == count, "%d refreshes in the page, %d captured" % (len(shown_crcs), count))
    differing = [i for i in range(count) if shown_crcs[i] != crcs[i]]
    check(not differing, "%d refreshes differ from the capture, the first %s"
          % (len(differing), differing[:1]))
    late = stats(page.evaluate("intro.lateness"))
    took = page.evaluate("(intro.takenAt[intro.takenAt.length - 1] - intro.takenAt[0]) / 1000")
    print("show: %d refreshes as captured, %.1f s; retrace wait lateness median %.3f ms, "
          "p99 %.3f ms, max %.3f ms" % (count, took, late[0] / 1e6, late[1] / 1e6, late[2] / 1e6))

    # The hint at the key wait, with the bars the letterbox leaves at the
    # right, below, or none with room for it: page text beside the picture,
    # which stays the last refresh's, pixel for pixel.
    for width, height, where in HINT_LAYOUTS:
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        time.sleep(0.5)
        hint = page.evaluate(HINT)
        check(hint["text"] == "Press a key or tap" and hint["visible"],
              "%dx%d: the hint at the key wait: %s" % (width, height, hint))
        picture, box = hint["picture"], hint["box"]
        apart = (box[0] >= picture[2] or box[2] <= picture[0] or box[1] >= picture[3] or
                 box[3] <= picture[1])
        inside = box[0] >= 0 and box[1] >= 0 and box[2] <= width and box[3] <= height
        check(apart and inside and box[2] - box[0] >= 100 and box[3] - box[1] >= 20,
              "%dx%d: the hint at %s, the picture at %s" % (width, height, box, picture))
        check((box[0] >= picture[2]) == (where == "right"),
              "%dx%d: the hint is not %s the picture: %s, %s" % (width, height, where, box, picture))
        shown = base64.b64decode(page.evaluate(CANVAS_PICTURE))
        wrong = sum(1 for i in range(0, RGB_FRAME, 3) if shown[i:i + 3] != frames[count - 1][i:i + 3])
        check(wrong == 0, "%dx%d: %d pixels of the picture at the key wait differ from the last "
              "refresh" % (width, height, wrong))
    print("show: the hint beside the picture at %s; the last refresh shown intact"
          % ", ".join("%dx%d (%s)" % layout for layout in HINT_LAYOUTS))

    page.key("k", "KeyK", 75, "k")
    wait_for_state(page, ["ended", "failed"], 10)
    check(page.evaluate("intro.state") == "ended", "after the key: " + page.state())
    check(page.evaluate("intro.exitCode") == 0, "exit code %r" % page.evaluate("intro.exitCode"))
    console = page.evaluate("intro.console")
    check(console == "k" + CREDIT, "the console holds %r" % console)
    # The echo and the credit line are page text too (for screen readers),
    # and the hint is gone.
    text = page.evaluate("[document.getElementById('console').textContent, document.body.innerText, "
                         "document.getElementById('hint').hidden]")
    check(text[0] == console and CREDIT.strip() in text[1] and text[2],
          "the page's text after the end: %r, hint hidden %r" % (text[0], text[2]))
    # The text screen: light grey glyphs on black, at the top left.
    page.wait_for("""(() => {
      const c = document.querySelector('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, 40).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 120 && d[i] === d[i + 1] && d[i] === d[i + 2]) return true;
      return false;
    })()""", 5)
    print("show: key 'k' echoed, credit line shown, exit code 0")


def case_type_ahead(args, browser):
    page = browser.open_page(page_url(file_url(args.page), machine="host"))
    page.wait_for("intro.refreshes > 70", 30)
    page.key("F11", "F11", 122)
    page.wait_for("document.fullscreenElement !== null", 10)
    page.key("x", "KeyX", 88, "x")
    page.key("Shift", "ShiftLeft", 16)
    page.key("Y", "KeyY", 89, "Y", modifiers=8)
    page.key("F11", "F11", 122)
    page.wait_for("document.fullscreenElement === null", 10)
    # The key wait finds the keys already typed: the first one ends the run.
    wait_for_state(page, ["ended", "failed"], 5168 / RETRACES_PER_SECOND + 30)
    check(page.evaluate("intro.state") == "ended", "the run did not end: " + page.state())
    check(page.evaluate("intro.keyWaitAfter") == 5168,
          "key wait after %r refreshes" % page.evaluate("intro.keyWaitAfter"))
    console = page.evaluate("intro.console")
    check(console == "x" + CREDIT, "the console holds %r" % console)
    print("type-ahead: the key wait took 'x' at once; F11 toggled full screen twice")


def case_errors(args, browser):
    work = tempfile.mkdtemp(prefix="intro-page-errors-")
    try:
        with open(args.page, encoding="utf-8") as f:
            single = f.read()

        def damaged_copy(name, element_id):
            # One base64 character of the element's bytes changed.
            match = re.search(r'<script id="%s"[^>]*>([A-Za-z0-9+/=]{100})' % element_id, single)
            check(match, "no embedded %s in the page" % element_id)
            at = match.start(1) + 50
            replacement = "B" if single[at] != "B" else "C"
            path = os.path.join(work, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(single[:at] + replacement + single[at + 1:])
            return file_url(path)

        def site_copy(name, change):
            folder = os.path.join(work, name)
            shutil.copytree(args.site, folder)
            change(os.path.join(folder, "images.dat"))
            return folder

        def flip_byte(path):
            with open(path, "r+b") as f:
                f.seek(5000)
                byte = f.read(1)
                f.seek(5000)
                f.write(bytes([byte[0] ^ 0x55]))

        def remove_script(path):
            os.remove(os.path.join(os.path.dirname(path), "intro.js"))

        def truncate_program(path):
            program = os.path.join(os.path.dirname(path), "intro.wasm")
            os.truncate(program, os.path.getsize(program) // 2)

        missing = StaticServer(site_copy("missing", os.remove))
        flipped = StaticServer(site_copy("flipped", flip_byte))
        no_script = StaticServer(site_copy("no-script", remove_script))
        truncated = StaticServer(site_copy("truncated", truncate_program))
        cases = [
            ("the site without images.dat", missing.url + "intro.html", ["images.dat", "404"]),
            ("the site without its script", no_script.url + "intro.html",
             ["This page is damaged", "intro.js"]),
            ("the site with a damaged images.dat", flipped.url + "intro.html",
             ["pictures beside this page (images.dat) are damaged"]),
            ("the site with half its intro.wasm", truncated.url + "intro.html",
             ["program beside this page (intro.wasm) is damaged"]),
            ("the page with damaged pictures", damaged_copy("data.html", "images-dat"),
             ["pictures in this page are damaged"]),
            ("the page with a damaged program", damaged_copy("wasm.html", "intro-wasm"),
             ["program in this page is damaged"]),
            ("the site's page opened from disk", file_url(os.path.join(args.site, "intro.html")),
             ["for a web server"]),
            ("an unknown machine", page_url(file_url(args.page), machine="z80"),
             ["machine 'z80'", "?machine=z80", "host, pentium, 486 or 386"]),
            ("a refresh past the end", page_url(file_url(args.page), machine="host", stopAt=5168),
             ["no refresh 5168", "5168 refreshes"]),
            ("a refresh that is no number", page_url(file_url(args.page), stopAt="-1"),
             ["stopAt needs a refresh number"]),
        ]
        try:
            for name, url, words in cases:
                page = browser.open_page(url)
                message = page.wait_for(MESSAGE, 30)
                for word in words:
                    check(word in message, "%s: the message does not say %r:\n%s" % (name, word, message))
                # The page's own failure, not another script's error.
                time.sleep(0.2)
                foreign = page.evaluate("window.intro ? intro.foreignErrors : 0")
                check(foreign == 0, "%s: counted as %d errors of other scripts" % (name, foreign))
                print("errors: %s: %s" % (name, message.splitlines()[-1]))
                browser.call("Target.closeTarget", {"targetId": page.target})
        finally:
            missing.close()
            flipped.close()
            no_script.close()
            truncated.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


MESSAGE = """(() => {
  const m = document.getElementById('message'), c = document.getElementById('screen');
  return !m || m.hidden || (c && !c.hidden) ? null : m.innerText;
})()"""


def case_cut_off(args, browser):
    """A page that arrived in part says so and its program never starts,
    wherever it was cut: as a file (the browser parses it to its end) or by
    the network (the server announced all of it, then closed: the page never
    finishes loading), from its head on. A page whose program script is
    damaged says so too; a download that only stalls plays once the rest
    comes."""
    work = tempfile.mkdtemp(prefix="intro-page-cut-")
    try:
        with open(args.page, encoding="utf-8") as f:
            single = f.read()
        with open(os.path.join(args.site, "intro.html"), encoding="utf-8") as f:
            site_page = f.read()

        def inside(text, element_start, element_end="</script>"):
            """The middle of the element that starts with element_start."""
            start = text.index(element_start)
            return (start + text.index(element_end, start)) // 2

        program = single.index('<script id="intro-program">')
        glue_end = single.index("</script>", program) + len("</script>")
        # A syntax error in the middle of the program script: one brace
        # turned into a bracket that never closes.
        brace = single.index("{", (program + glue_end) // 2)
        in_style = inside(single, "<style>", "</style>")
        # (what, the page's text, how it arrives, what the page says it is)
        cases = [
            ("cut inside the program's bytes", single[:inside(single, '<script id="intro-wasm"')],
             "file", "incomplete"),
            ("cut inside the pictures", single[:inside(single, '<script id="images-dat"')],
             "file", "incomplete"),
            ("cut inside the program script", single[:(program + glue_end) // 2], "file", "incomplete"),
            ("cut right after the program script", single[:glue_end + 1], "file", "incomplete"),
            ("cut in the end marker", single[:single.index('<div id="page-end"') + 10], "file",
             "incomplete"),
            ("cut inside the style sheet", single[:in_style], "file", "incomplete"),
            ("the program script damaged", single[:brace] + "[" + single[brace + 1:], "file", "damaged"),
            ("cut at 60 %", single[:len(single) * 60 // 100], "network", "incomplete"),
            ("cut at 90 %", single[:len(single) * 90 // 100], "network", "incomplete"),
            ("cut at 99 %", single[:len(single) * 99 // 100], "network", "incomplete"),
            ("cut inside the icon", single[:inside(single, 'rel="icon"', ">")], "network", "incomplete"),
            ("cut inside the style sheet", single[:in_style], "network", "incomplete"),
            ("the site's page cut in its style sheet", site_page[:inside(site_page, "<style>", "</style>")],
             "network", "incomplete"),
        ]
        for number, (name, text, how, word) in enumerate(cases):
            server = None
            if how == "file":
                path = os.path.join(work, "page.html")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                url = file_url(path) + "?case=%d" % number
            else:
                whole = (single if text in single else site_page).encode("utf-8")
                server = CutServer(whole, len(text.encode("utf-8")))
                url = server.url + "intro.html?case=%d" % number
            try:
                page = browser.open_page(url, loaded=how == "file")
                message = page.wait_for(MESSAGE, 15)
                check(("This page is " + word) in message,
                      "%s (%s): the message does not say it is %s:\n%s" % (name, how, word, message))
                time.sleep(0.5)
                started = page.evaluate("window.intro ? [intro.state, intro.refreshes] : null")
                check(started in (None, ["loading", 0]), "%s (%s): the program started: %s"
                      % (name, how, started))
                print("cut-off: %s (%s): %s" % (name, how, message.splitlines()[0]))
                browser.call("Target.closeTarget", {"targetId": page.target})
            finally:
                if server:
                    server.close()

        # The site's page cut off before its script, served.
        folder = os.path.join(work, "site")
        shutil.copytree(args.site, folder)
        with open(os.path.join(folder, "intro.html"), "w", encoding="utf-8") as f:
            f.write(site_page[:site_page.index('<script id="intro-program"')])
        server = StaticServer(folder)
        try:
            page = browser.open_page(server.url + "intro.html")
            message = page.wait_for(MESSAGE, 10)
            check("This page is incomplete" in message, "the cut site page says:\n%s" % message)
            check("/intro.js" not in server.requests, "the cut site page fetched its script")
            print("cut-off: the site's page cut before its script: %s" % message.splitlines()[0])
        finally:
            server.close()

        # A download that stalls for longer than the page waits, then goes
        # on: the page says it stopped, then takes that back and plays.
        server = CutServer(single.encode("utf-8"), len(single) // 2, pause=5)
        try:
            page = browser.open_page(server.url + "intro.html", loaded=False)
            message = page.wait_for(MESSAGE, 10)
            check("This page is incomplete" in message, "the stalled page says:\n%s" % message)
            page.wait_for("window.intro && intro.refreshes > 10", 20)
            check(page.evaluate(MESSAGE) is None, "the stalled page kept its message once whole")
            print("cut-off: a download stalled for 5 s said so, then played")
        finally:
            server.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def case_foreign(args, browser):
    """Errors thrown by other scripts on the page leave the show running;
    an error of the program stops it and says so."""
    page = browser.open_page(file_url(args.page))
    page.wait_for("intro.refreshes > 35", 30)
    page.evaluate("""(() => {
      setTimeout(() => { throw new Error('a foreign timer'); });
      const script = document.createElement('script');
      script.textContent = "throw new TypeError('a foreign script')";
      document.body.appendChild(script);
      Promise.reject(new Error('a foreign promise'));
      window.addEventListener('keydown', () => { throw new Error('a foreign key handler'); });
      return true;
    })()""")
    page.key("a", "KeyA", 65, "a")
    before = page.evaluate("intro.refreshes")
    time.sleep(1)
    after = page.evaluate("[intro.refreshes, intro.state, intro.foreignErrors, "
                          "document.querySelector('canvas').hidden, !document.getElementById('message')]")
    check(after[0] - before >= 50, "the show stopped after foreign errors: %d refreshes in 1 s"
          % (after[0] - before))
    check(after[1:] == ["running", 4, False, True],
          "after foreign errors: state %r, %r foreign errors counted, canvas hidden %r, "
          "message hidden %r" % tuple(after[1:]))
    print("foreign: 4 foreign errors, the show went on (%d refreshes in 1 s)" % (after[0] - before))
    browser.call("Target.closeTarget", {"targetId": page.target})

    # Faults of the program: its code throwing while it runs, and one of its
    # waits failing. (IntroPage is the program's half in the page.)
    faults = [
        ("its code throws", "IntroPage.yieldDue = () => { throw new Error('a fault in the program'); }"),
        ("a wait of it fails", "IntroPage.waitMs = () => Promise.reject(new Error('a failed wait'))"),
    ]
    for name, fault in faults:
        page = browser.open_page(page_url(file_url(args.page), machine="host"))
        page.wait_for("intro.refreshes > 35", 30)
        page.evaluate(fault)
        message = page.wait_for(MESSAGE, 5)
        check("error in its program" in message, "%s: the message says:\n%s" % (name, message))
        stopped = page.evaluate("[intro.state, intro.refreshes]")
        time.sleep(0.5)
        check(stopped[0] == "failed" and page.evaluate("intro.refreshes") == stopped[1],
              "%s: the program did not stop: %s, then %d refreshes"
              % (name, stopped, page.evaluate("intro.refreshes")))
        print("foreign: the program's fault (%s) stopped it at refresh %d: %s"
              % (name, stopped[1], message.splitlines()[-1]))
        browser.call("Target.closeTarget", {"targetId": page.target})


def case_party_keys(args, browser):
    count, crcs, _ = capture_stream(args.capture, args.images_dat, DEFAULT_MACHINE, set())
    page = browser.open_page(file_url(args.page))
    page.wait_for("intro.refreshes > 100", 30)
    page.key("Pause", "Pause", 19)
    page.wait_for("intro.state === 'paused'", 5)
    held = page.evaluate("intro.refreshes")
    time.sleep(1.5)
    check(page.evaluate("intro.refreshes") - held <= 1,
          "the show went on while paused: %d refreshes" % (page.evaluate("intro.refreshes") - held))
    check("paused" in page.evaluate("document.title"), "title while paused")
    page.key("Pause", "Pause", 19)
    page.wait_for("intro.state === 'running'", 5)
    resumed = page.evaluate("[intro.refreshes, performance.now()]")
    time.sleep(1)
    after = page.evaluate("[intro.refreshes, performance.now()]")
    rate = (after[0] - resumed[0]) / ((after[1] - resumed[1]) / 1000)
    check(abs(rate - RETRACES_PER_SECOND) <= 0.05 * RETRACES_PER_SECOND,
          "after the pause the page takes %.2f refreshes a second" % rate)
    shown = page.evaluate("intro.crcs")
    check(shown == crcs[:len(shown)], "the refreshes around the pause differ from the capture")
    print("party-keys: paused 1.5 s at refresh %d, resumed at %.1f refreshes a second, "
          "%d refreshes as captured" % (held, rate, len(shown)))

    page.evaluate("window.quitPressedAt = performance.now(); 1")
    page.key("Escape", "Escape", 27)
    page.wait_for("intro.state !== 'running'", 5)
    ended = page.evaluate("[intro.state, intro.exitCode, intro.console, intro.refreshes, "
                          "intro.endedAt = performance.now() - quitPressedAt]")
    time.sleep(0.5)
    check(ended[:3] == ["ended", 0, ""], "after Escape: state %r, exit code %r, console %r" % tuple(ended[:3]))
    check(page.evaluate("intro.refreshes") == ended[3], "refreshes went on after Escape")
    message = page.evaluate(MESSAGE)
    check(message and "ended" in message, "after Escape the page shows %r" % message)
    print("party-keys: Escape ended the run at refresh %d, exit code 0, no credit line" % ended[3])


def case_tap(args, browser):
    page = browser.open_page(page_url(file_url(args.page), machine="host"))
    page.wait_for("intro.refreshes > 70", 30)
    # A tap during the show is no key typed ahead.
    page.tap(200, 200)
    time.sleep(0.5)
    # A double tap toggles full screen, twice; it types nothing.
    for wanted in ("!== null", "=== null"):
        page.tap(200, 200)
        time.sleep(0.1)
        page.tap(200, 200)
        page.wait_for("document.fullscreenElement %s" % wanted, 5)
    wait_for_state(page, ["key-wait", "ended", "failed"], 5168 / RETRACES_PER_SECOND + 30)
    time.sleep(1)
    check(page.evaluate("intro.state") == "key-wait", "the taps during the show typed: " + page.state())
    page.tap(300, 300)
    wait_for_state(page, ["ended", "failed"], 5)
    check(page.evaluate("[intro.state, intro.exitCode]") == ["ended", 0], "after the tap: " + page.state())
    console = page.evaluate("intro.console")
    check(console == CREDIT, "the console holds %r" % console)
    print("tap: a tap during the show typed nothing, double taps toggled full screen and typed "
          "nothing; a tap ended the key wait")


def case_escape_wait(args, browser):
    """Escape at the key wait ends the run at once: no echo, no credit line."""
    page = browser.open_page(page_url(file_url(args.page), machine="host"))
    wait_for_state(page, ["key-wait", "failed"], 5168 / RETRACES_PER_SECOND + 30)
    check(page.evaluate("intro.state") == "key-wait", "no key wait: " + page.state())
    page.key("Escape", "Escape", 27)
    wait_for_state(page, ["ended", "failed"], 5)
    ended = page.evaluate("[intro.state, intro.exitCode, intro.console]")
    check(ended == ["ended", 0, ""], "after Escape at the key wait: state %r, exit code %r, console %r"
          % tuple(ended))
    print("escape-wait: Escape at the key wait ended the run, exit code 0, no credit line")


def case_requests(args, browser):
    cases = [
        ("the page", os.path.dirname(os.path.abspath(args.page)), ["/intro.html"]),
        ("the site", args.site, ["/images.dat", "/intro.html", "/intro.js", "/intro.wasm"]),
    ]
    for name, folder, wanted in cases:
        server = StaticServer(folder)
        try:
            page = browser.open_page(server.url + "intro.html")
            page.wait_for("intro.refreshes > 70 || intro.state === 'failed'", 30)
            time.sleep(1)
            check(page.evaluate("intro.state") == "running", "%s: %s" % (name, page.state()))
            check(sorted(server.requests) == wanted, "%s asked for %s" % (name, server.requests))
            print("requests: %s asked only for %s" % (name, ", ".join(wanted)))
            browser.call("Target.closeTarget", {"targetId": page.target})
        finally:
            server.close()


CASES = {"look": case_look, "exact": case_exact, "show": case_show, "type-ahead": case_type_ahead,
         "errors": case_errors, "cut-off": case_cut_off, "foreign": case_foreign,
         "party-keys": case_party_keys, "tap": case_tap, "escape-wait": case_escape_wait,
         "requests": case_requests}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--page", required=True, help="the self-contained intro.html")
    parser.add_argument("--site", required=True, help="the folder of split files")
    parser.add_argument("--capture", required=True, help="the native intro-capture")
    parser.add_argument("--images-dat", required=True)
    args = parser.parse_args()

    browser = Browser(find_chromium())
    try:
        CASES[args.case](args, browser)
    except Failure as failure:
        print("FAIL: %s\n--- browser log, last lines ---\n%s" % (failure, browser.log_tail()))
        return 1
    finally:
        browser.close()
    print("PASS: %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
