#!/usr/bin/env python3
"""The Windows zip under Wine, held to the native programs.

  wine_test.py ZIP NATIVE_BUILD

Unpacks the zip into a fresh folder, checks what it holds and that its
programs need no DLL but Windows' own, then under Wine (a fresh prefix in a
temporary folder):

  - krandolite-capture.exe --machine M --raw - gives the native
    intro-capture's stream, byte for byte (SHA-256), for every machine;
  - its --png files equal the native program's, byte for byte; outputs
    are told apart by what they are, and named with either slash;
  - the zip's README names every option and key of both --help texts;
  - krandolite-intro.exe on a private X server opens its window and logs
    the refreshes of the host show with the capture's picture CRCs; Pause
    holds the show (the picture on screen, read back from the X server,
    is the capture's picture of the last refresh logged, pixel for pixel,
    in the window and in full screen, F11 and Alt+Enter toggling it; F12
    writes it as a PNG) and Pause again goes on with no refresh passed
    over; Esc ends the run at once with exit code 0, and so does closing
    the window; the key at the key wait ends it at once too, the echo and
    the credit line on standard output with CR LF once, and started with
    no console (as a double click starts it) the window shows them on the
    text screen and closes by itself;
  - krandolite-intro.exe is a GUI program, the capture a console one; the
    programs' own text and the zip's texts end their lines in CR LF once.

The programs run from another folder than the zip's, so images.dat is
found beside the programs. Prints one line per check and a closing
"N passed, N failed" line; exits 1 when a check failed.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402

MACHINES = ["host", "pentium", "486", "386"]
RECORD = 64768
RGB_FRAME = 320 * 200 * 3
ZIP_FILES = {"krandolite-intro.exe", "krandolite-capture.exe", "images.dat", "README.txt",
             "LICENSE.txt"}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "shell32.dll",
               "ole32.dll", "winmm.dll", "advapi32.dll"}

passed = 0
failed = 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok    {what}", flush=True)
    else:
        failed += 1
        print(f"FAIL  {what}{': ' + detail if detail else ''}", flush=True)
    return ok


def digest_of(command, env=None, cwd=None):
    """SHA-256 of a command's standard output, streamed."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                            cwd=cwd)
    h = hashlib.sha256()
    size = 0
    while chunk := proc.stdout.read(1 << 20):
        h.update(chunk)
        size += len(chunk)
    return proc.wait(), h.hexdigest(), size


def frame_crcs(command, frame_bytes, count):
    """CRC-32 of the first count frames a command streams."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    crcs = []
    for _ in range(count):
        frame = proc.stdout.read(frame_bytes)
        if len(frame) < frame_bytes:
            break
        crcs.append(zlib.crc32(frame))
    proc.kill()
    proc.wait()
    return crcs


def rgb_frame(command, index, size=RGB_FRAME):
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    frame = b""
    for _ in range(index + 1):
        frame = proc.stdout.read(size)
    proc.kill()
    proc.wait()
    return frame


def crlf_once(data):
    """Every line of data ends in CR LF, once."""
    return b"\n" in data and data.count(b"\n") == data.count(b"\r\n") and b"\r\r" not in data


def imported_dlls(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True,
                         text=True).stdout
    return {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}


def find_window(display, timeout):
    env = dict(os.environ, DISPLAY=display)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Krandolite intro"],
                             capture_output=True, text=True, env=env).stdout.split()
        if out:
            return out[0]
        time.sleep(0.2)
    return None


def window_geometry(display, window):
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=display)).stdout
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def screen_rgb(display):
    return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                          env=dict(os.environ, DISPLAY=display), capture_output=True).stdout


def check_picture(display, window, expected, what, screen=(1024, 768)):
    """The 4:3 letterbox of the window, read at each pixel's centre, is the
    expected 320x200 RGB frame."""
    x, y, w, h = window_geometry(display, window)
    root = screen_rgb(display)
    if w * 3 > h * 4:
        pw, ph = (h * 4 + 1) // 3, h
    else:
        pw, ph = w, (w * 3 + 2) // 4
    px, py = x + (w - pw) // 2, y + (h - ph) // 2
    mismatched = 0
    if len(root) == screen[0] * screen[1] * 3 and len(expected) == RGB_FRAME:
        for row in range(200):
            sy = py + (2 * row + 1) * ph // 400
            for col in range(320):
                sx = px + (2 * col + 1) * pw // 640
                at = (sy * screen[0] + sx) * 3
                if root[at:at + 3] != expected[(row * 320 + col) * 3:(row * 320 + col) * 3 + 3]:
                    mismatched += 1
    else:
        mismatched = -1
    return check(mismatched == 0, f"{what} ({pw}x{ph} at {px},{py})",
                 f"{mismatched} of 64000 pixels differ")


def logged_refreshes(path):
    with open(path, errors="replace") as f:
        return [(int(m.group(1)), int(m.group(2), 16))
                for m in re.finditer(r"refresh (\d+) crc ([0-9a-f]{8})", f.read())]


def wait_for(predicate, timeout, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def wait_exit(proc, timeout):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def main():
    zip_path, native = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    native_capture = os.path.join(native, "intro-capture")
    close_window = os.path.join(native, "tests", "e2e", "close_window")
    tmp = tempfile.mkdtemp(prefix="windows-test-")
    try:
        run(zip_path, native_capture, close_window, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def run(zip_path, native_capture, close_window, tmp):
    # The zip: one folder with the five files, programs that need only
    # Windows' own DLLs.
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        z.extractall(tmp)
    top = {n.split("/")[0] for n in names}
    files = {n.split("/", 1)[1] for n in names if "/" in n and not n.endswith("/")}
    check(len(top) == 1 and files == ZIP_FILES, "the zip holds one folder with " +
          ", ".join(sorted(ZIP_FILES)), f"{sorted(top)} {sorted(files)}")
    folder = os.path.join(tmp, top.pop())
    intro = os.path.join(folder, "krandolite-intro.exe")
    capture = os.path.join(folder, "krandolite-capture.exe")
    for exe in (intro, capture):
        dlls = imported_dlls(exe)
        check(dlls and dlls <= SYSTEM_DLLS, f"{os.path.basename(exe)} needs only system DLLs",
              " ".join(sorted(dlls - SYSTEM_DLLS)))
    sections = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", intro], capture_output=True,
                              text=True).stdout
    check(".rsrc" in sections, "krandolite-intro.exe carries its icon (a resource section)")
    for exe, kind in ((intro, "Windows GUI"), (capture, "Windows CUI")):
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True,
                                 text=True).stdout
        check(re.search(r"^Subsystem\s+\S+\s+\(%s\)" % kind, headers, re.M),
              f"{os.path.basename(exe)} is a {kind} program")
    for name in ("README.txt", "LICENSE.txt"):
        text = open(os.path.join(folder, name), "rb").read()
        check(crlf_once(text), f"{name} has CRLF line ends")
    for name in ("krandolite-intro.exe", "krandolite-capture.exe"):
        print(f"size  {name} {os.path.getsize(os.path.join(folder, name))} bytes")
    print(f"size  {os.path.basename(zip_path)} {os.path.getsize(zip_path)} bytes")

    elsewhere = os.path.join(tmp, "elsewhere")  # the working folder: no images.dat there
    os.mkdir(elsewhere)
    env = dict(os.environ, WINEPREFIX=os.path.join(tmp, "wine"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("INTRO_DATA", None)
    env.pop("INTRO_MACHINE", None)
    started = time.monotonic()
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env)
    print(f"time  Wine prefix made in {time.monotonic() - started:.1f} s")

    # The zip's README names every option and key the programs' --help name.
    readme = open(os.path.join(folder, "README.txt"), errors="replace").read()
    for exe in (intro, capture):
        shown = subprocess.run(["wine", exe, "--help"], env=env, cwd=elsewhere,
                               capture_output=True, text=True)
        names = set(re.findall(r"--[a-z]+", shown.stdout))
        names |= {k for k in ("Esc", "Pause", "Alt+Enter", "F11", "F12") if k in shown.stdout}
        missing = sorted(n for n in names if n not in readme)
        check(shown.returncode == 0 and names and not missing,
              f"README.txt names all {len(names)} options and keys of "
              f"{os.path.basename(exe)} --help", f"exit {shown.returncode}, missing {missing}")

    # The programs' own text: the help and the credit line end each line in
    # CR LF once; the credit line is the native capture's, byte for byte.
    for exe in (intro, capture):
        shown = subprocess.run(["wine", exe, "--help"], env=env, cwd=elsewhere,
                               capture_output=True)
        check(shown.returncode == 0 and crlf_once(shown.stdout),
              f"{os.path.basename(exe)} --help ends its lines in CR LF once",
              repr(shown.stdout[-40:]))
    credit = subprocess.run(["wine", capture, "--machine", "host"], env=env, cwd=elsewhere,
                            capture_output=True)
    native_credit = subprocess.run([native_capture, "--machine", "host"],
                                   capture_output=True).stdout
    check(credit.returncode == 0 and credit.stdout == native_credit and crlf_once(credit.stdout),
          f"the capture's credit line is the native one's bytes ({native_credit[-12:]!r})",
          f"{credit.stdout!r}")

    # The streams, machine by machine.
    for machine in MACHINES:
        started = time.monotonic()
        code_w, wine_digest, size = digest_of(
            ["wine", capture, "--machine", machine, "--raw", "-"], env=env, cwd=elsewhere)
        wine_time = time.monotonic() - started
        code_n, native_digest, _ = digest_of([native_capture, "--machine", machine, "--raw", "-"])
        check(code_w == 0 and code_n == 0 and wine_digest == native_digest and size > 0,
              f"--machine {machine} --raw -: {size // RECORD} records, the same SHA-256 "
              f"{wine_digest[:16]}... ({wine_time:.1f} s under Wine)",
              f"exit {code_w}/{code_n}, {wine_digest} != {native_digest}")

    # PNG files, at 320x200 and at 4:3.
    for extra, every in (([], "700"), (["--aspect"], "2500")):
        wine_dir = os.path.join(tmp, "png-wine")
        native_dir = os.path.join(tmp, "png-native")
        for d in (wine_dir, native_dir):
            shutil.rmtree(d, ignore_errors=True)
        args = ["--machine", "pentium", "--every", every] + extra
        w = subprocess.run(["wine", capture, "--png", "Z:" + wine_dir] + args, env=env,
                           cwd=elsewhere, capture_output=True)
        n = subprocess.run([native_capture, "--png", native_dir] + args, capture_output=True)
        wine_files = sorted(os.listdir(wine_dir)) if os.path.isdir(wine_dir) else []
        native_files = sorted(os.listdir(native_dir)) if os.path.isdir(native_dir) else []
        same = wine_files == native_files and all(
            open(os.path.join(wine_dir, f), "rb").read() ==
            open(os.path.join(native_dir, f), "rb").read() for f in wine_files)
        check(w.returncode == 0 and n.returncode == 0 and same and wine_files,
              f"--png {' '.join(args)}: {len(wine_files)} files, byte for byte",
              f"exit {w.returncode}/{n.returncode}, {wine_files[:3]} vs {native_files[:3]}")

    # Outputs told apart by what they are (Windows has no inode numbers):
    # two names are two files, one name twice is refused before the run.
    # (and a folder named the Windows way, with a backslash).
    os.mkdir(os.path.join(elsewhere, "sub"))
    two = subprocess.run(["wine", capture, "--machine", "host", "--raw", "a.raw", "--rgb",
                          "sub\\b.rgb"], env=env, cwd=elsewhere, capture_output=True, text=True)
    sizes = [os.path.getsize(os.path.join(elsewhere, n)) if os.path.exists(
        os.path.join(elsewhere, n)) else 0 for n in ("a.raw", "sub/b.rgb")]
    check(two.returncode == 0 and sizes[0] == 5168 * RECORD and sizes[1] == 5168 * RGB_FRAME,
          "--raw a.raw --rgb sub\\b.rgb writes both files",
          f"exit {two.returncode}, sizes {sizes}: {two.stderr.strip()}")
    same = subprocess.run(["wine", capture, "--machine", "host", "--raw", "a.raw", "--rgb",
                           "a.raw"], env=env, cwd=elsewhere, capture_output=True, text=True)
    native_same = subprocess.run([native_capture, "--machine", "host", "--raw", "a.raw", "--rgb",
                                  "a.raw"], cwd=elsewhere, capture_output=True, text=True)
    check(same.returncode == native_same.returncode != 0 and "same file" in same.stderr,
          f"--raw a.raw --rgb a.raw is refused as one file (exit {same.returncode}, as on Linux)",
          f"exit {same.returncode}/{native_same.returncode}: {same.stderr.strip()}")
    for n in ("a.raw", "sub/b.rgb"):
        if os.path.exists(os.path.join(elsewhere, n)):
            os.remove(os.path.join(elsewhere, n))

    windowed(intro, native_capture, close_window, tmp, env, elsewhere, native_credit)
    looks(intro, native_capture, tmp, env, elsewhere)


def looks(intro, native_capture, tmp, env, elsewhere):
    """The window in the crt look is the native capture's crt look at the
    window's size, pixel for pixel; F12 writes the tube (1640x1242); F9
    toggles back to the flat picture."""
    screen = (1400, 1000)
    xvfb = Xvfb(*screen)
    display = xvfb.display
    shots = os.path.join(tmp, "look-shots")
    os.mkdir(shots)
    xenv = dict(env, DISPLAY=display, INTRO_DEBUG="refreshes", INTRO_SCREENSHOTS="Z:" + shots)
    xtool = dict(os.environ, DISPLAY=display)
    try:
        log_path = os.path.join(tmp, "look.log")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(["wine", intro, "--machine", "host", "--look", "crt",
                                     "--window", "1200x900"], env=xenv, cwd=elsewhere,
                                    stdout=subprocess.DEVNULL, stderr=log)
        window = find_window(display, 60)
        if not check(window is not None, "krandolite-intro.exe --look crt opens its window"):
            proc.kill()
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xtool,
                       stderr=subprocess.DEVNULL)
        wait_for(lambda: len(logged_refreshes(log_path)) > 350, 60)
        subprocess.run(["xdotool", "key", "Pause"], env=xtool)
        time.sleep(1.0)
        shown = logged_refreshes(log_path)[-1][0]
        x, y, w, h = window_geometry(display, window)
        root = screen_rgb(display)
        got = b"".join(root[((y + row) * screen[0] + x) * 3:((y + row) * screen[0] + x + w) * 3]
                       for row in range(h))
        tube = rgb_frame([native_capture, "--machine", "host", "--rgb", "-", "--look", "crt",
                          "--size", "%dx%d" % (w, h)], shown, w * h * 3)
        wrong = sum(1 for i in range(0, len(tube), 3) if got[i:i + 3] != tube[i:i + 3]) \
            if got != tube else 0
        check(len(got) == len(tube) and wrong == 0,
              f"the window ({w}x{h}) shows the capture's crt look of refresh {shown}",
              f"{wrong} of {w * h} pixels differ")
        subprocess.run(["xdotool", "key", "F12"], env=xtool)
        shot = os.path.join(shots, f"intro-refresh-{shown:05d}.png")
        wait_for(lambda: os.path.exists(shot), 10)
        head = open(shot, "rb").read(24) if os.path.exists(shot) else b""
        check(head[16:24] == (1640).to_bytes(4, "big") + (1242).to_bytes(4, "big"),
              "F12 in the crt look writes the tube, 1640x1242", f"{head!r}")
        subprocess.run(["xdotool", "key", "F9"], env=xtool)
        time.sleep(1.0)
        check_picture(display, window, rgb_frame([native_capture, "--machine", "host", "--rgb", "-"],
                                                 shown),
                      "F9: the flat picture again", screen)
        subprocess.run(["xdotool", "key", "Escape"], env=xtool)
        check(wait_exit(proc, 20) == 0, "Esc ends the crt run")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
        xvfb.close()


def key_wait_title(display, window):
    out = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=display)).stdout
    return "press a key" in out


def start_ends(intro, env, elsewhere, tmp):
    """The two normal ends, each on an X server and in a Wine prefix of its
    own (windows of one prefix share one desktop, where only one has the
    keyboard), started at once (the host show takes 74 s): from a console
    (its standard output a pipe) and as a double click starts it (no
    console: `start`)."""
    runs = {}
    for kind in ("console", "no console"):
        xvfb = Xvfb(1024, 768)
        display = xvfb.display
        prefix = os.path.join(tmp, "wine-" + kind.replace(" ", "-"))
        shutil.copytree(env["WINEPREFIX"], prefix, symlinks=True)
        own = dict(env, WINEPREFIX=prefix)
        out = open(os.path.join(tmp, f"end-{kind}.out"), "wb+")
        argv = ["wine", intro, "--machine", "host"]
        if kind == "no console":
            argv = ["wine", "start", "/wait", "/unix", intro, "--machine", "host"]
        proc = subprocess.Popen(argv, env=dict(own, DISPLAY=display), cwd=elsewhere,
                                stdout=out, stderr=subprocess.DEVNULL)
        runs[kind] = (xvfb, display, proc, out, own)
    return runs


def finish_ends(runs, native_credit):
    for kind, (xvfb, display, proc, out, env) in runs.items():
        xtool = dict(os.environ, DISPLAY=display)
        try:
            window = find_window(display, 60)
            at_wait = window and wait_for(lambda: key_wait_title(display, window), 150, 0.05)
            if not check(at_wait, f"{kind}: the show reaches its key wait"):
                proc.kill()
                continue
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xtool,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "a"], env=xtool)
            started = time.monotonic()
            if kind == "console":
                code = wait_exit(proc, 20)
                took = time.monotonic() - started
                out.seek(0)
                said = out.read()
                check(code == 0 and took < 0.5,
                      f"from a console the key ends the run at once, exit code 0 ({took:.2f} s)",
                      f"exit code {code}")
                check(said == b"a" + native_credit[1:],
                      "from a console the key's echo and the credit line come out, CR LF once",
                      repr(said))
            else:
                # The window shows the text screen: light grey text on black.
                time.sleep(0.5)
                x, y, w, h = window_geometry(display, window)
                root = screen_rgb(display)
                grey = sum(1 for at in range(0, len(root) - 2, 3)
                           if root[at] == root[at + 1] == root[at + 2] == 0xAA)
                check(grey > 200, "with no console the window shows the credit line's text screen",
                      f"{grey} text pixels")
                code = wait_exit(proc, 20)
                took = time.monotonic() - started
                check(code == 0 and 3 < took < 10,
                      f"with no console the window closes by itself, exit code 0 ({took:.1f} s)",
                      f"exit code {code}")
        finally:
            out.close()
            subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
            xvfb.close()


def windowed(intro, native_capture, close_window, tmp, env, elsewhere, native_credit):
    ends = {}
    xvfb = Xvfb(1024, 768)
    display = xvfb.display
    os.mkdir(os.path.join(tmp, "shots"))
    xenv = dict(env, DISPLAY=display, INTRO_DEBUG="refreshes",
                INTRO_SCREENSHOTS="Z:" + os.path.join(tmp, "shots"))
    xtool = dict(os.environ, DISPLAY=display)
    try:
        log_path = os.path.join(tmp, "intro.log")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(["wine", intro, "--machine", "host"], env=xenv,
                                    cwd=elsewhere, stdout=subprocess.DEVNULL, stderr=log)
        window = find_window(display, 60)
        if not check(window is not None, "krandolite-intro.exe opens its window"):
            proc.kill()
            return
        # The two normal ends run beside this one, started once this window
        # is up (three Wine programs starting at once can take long).
        ends = start_ends(intro, env, elsewhere, tmp)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xtool,
                       stderr=subprocess.DEVNULL)
        # A stretch of the show, then Pause: the show holds still.
        wait_for(lambda: len(logged_refreshes(log_path)) > 350, 60)
        subprocess.run(["xdotool", "key", "Pause"], env=xtool)
        time.sleep(1.0)
        held = logged_refreshes(log_path)
        time.sleep(1.0)
        still = logged_refreshes(log_path)
        check(held == still and held, f"Pause holds the show at refresh {held[-1][0] if held else -1}",
              f"{len(held)} then {len(still)} refreshes logged")
        # The picture on screen is the capture's picture of the last refresh,
        # in the window and in full screen (F11 there, Alt+Enter back).
        shown = held[-1][0]
        expected = rgb_frame([native_capture, "--machine", "host", "--rgb", "-"], shown)
        check_picture(display, window, expected, f"the window shows the capture's picture of "
                      f"refresh {shown}")
        size = window_geometry(display, window)[2:]
        subprocess.run(["xdotool", "key", "F11"], env=xtool)
        wait_for(lambda: window_geometry(display, window)[2:] != size, 10)
        check_picture(display, window, expected, "F11: the same picture in full screen")
        subprocess.run(["xdotool", "key", "alt+Return"], env=xtool)
        wait_for(lambda: window_geometry(display, window)[2:] == size, 10)
        check(window_geometry(display, window)[2:] == size,
              "Alt+Enter: back to the window's size", f"{window_geometry(display, window)}")
        # F12 writes the picture on screen at 4:3 into INTRO_SCREENSHOTS.
        subprocess.run(["xdotool", "key", "F12"], env=xtool)
        shot = os.path.join(tmp, "shots", f"intro-refresh-{shown:05d}.png")
        wait_for(lambda: os.path.exists(shot), 10)
        head = open(shot, "rb").read(24) if os.path.exists(shot) else b""
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[16:24] == (1600).to_bytes(4, "big") + (
            1200).to_bytes(4, "big"),
              f"F12 writes the picture on screen as a 1600x1200 PNG ({os.path.basename(shot)})",
              f"{head!r}; " + " ".join(l for l in open(log_path, errors="replace").read().splitlines()
                                        if "screenshot" in l))
        # Pause again: the show goes on, no refresh passed over.
        subprocess.run(["xdotool", "key", "Pause"], env=xtool)
        wait_for(lambda: len(logged_refreshes(log_path)) > len(held) + 200, 30)
        subprocess.run(["xdotool", "key", "Escape"], env=xtool)
        started = time.monotonic()
        code = wait_exit(proc, 20)
        quit_time = time.monotonic() - started
        logged = logged_refreshes(log_path)
        check(code == 0, f"Esc ends the run with exit code 0 ({quit_time:.2f} s)",
              f"exit code {code}")
        indices = [i for i, _ in logged]
        check(indices == list(range(len(indices))) and len(indices) > len(held),
              f"after the pause the show went on: refreshes 0 ... {len(indices) - 1}, none "
              "passed over", f"{indices[:5]}...")
        crcs = frame_crcs([native_capture, "--machine", "host", "--rgb", "-"], RGB_FRAME,
                          len(logged))
        differ = [i for i, crc in logged if i >= len(crcs) or crcs[i] != crc]
        check(not differ, f"the window's {len(logged)} refresh CRCs are the capture's pictures'",
              f"first different: {differ[:5]}")

        # Closing the window ends the run the same way.
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(["wine", intro, "--machine", "host"], env=xenv,
                                    cwd=elsewhere, stdout=subprocess.DEVNULL, stderr=log)
        window = find_window(display, 60)
        if window and wait_for(lambda: len(logged_refreshes(log_path)) > 100, 30):
            subprocess.run([close_window, window], env=xtool)
        started = time.monotonic()
        code = wait_exit(proc, 20)
        check(window is not None and code == 0,
              f"closing the window ends the run with exit code 0 "
              f"({time.monotonic() - started:.2f} s)", f"exit code {code}")
    finally:
        finish_ends(ends, native_credit)
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
        xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
