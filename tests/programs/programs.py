#!/usr/bin/env python3
"""The programs as a careless user runs them: every kind of input file,
every kind of output name, and the arguments every tool must take.

usage: programs.py CASE --intro P --capture P --imagetool P --drawpictures P
                   --images images.dat --pictures ASSETS_DIR

CASE is inputs, outputs, clashes, failures, descriptors or arguments. Every run happens
in a temporary directory of its own and has a time limit: a program that
blocks (on a FIFO, say) fails the test. The only device node written is
/dev/null (and /dev/full, which keeps nothing).
"""
import argparse
import hashlib
import os
import pty
import random
import signal
import threading
import time
import re
import shutil
import stat
import subprocess
import sys
import tempfile

TIME_LIMIT = 60
BACKDROP = 9691


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(argv, cwd, env=None, stdout=subprocess.PIPE, user=None):
    try:
        r = subprocess.run(argv, cwd=cwd, env=env, stdout=stdout, stderr=subprocess.PIPE,
                           timeout=TIME_LIMIT, stdin=subprocess.DEVNULL,
                           preexec_fn=(lambda: os.setuid(user)) if user is not None else None)
    except subprocess.TimeoutExpired:
        return None, "", "(did not end within %d s: blocked?)" % TIME_LIMIT
    return (r.returncode, (r.stdout or b"").decode(errors="replace"),
            r.stderr.decode(errors="replace"))


def no_display_env(runtime):
    """A session without a display server, so the intro stops right after its
    file check with the no-display line."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    env["XDG_RUNTIME_DIR"] = runtime
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


# ---------------------------------------------------------------------------
# Inputs: images.dat (or FILE) of every kind, against every program that
# reads one.

def make_input(kind, directory, good):
    """Makes the input of this kind as directory/images.dat; returns the path
    a program taking FILE is given."""
    path = os.path.join(directory, "images.dat")
    data = open(good, "rb").read()
    if kind == "regular":
        shutil.copy(good, path)
    elif kind == "symlink":
        shutil.copy(good, os.path.join(directory, "real.dat"))
        os.symlink("real.dat", path)
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "FIFO":
        os.mkfifo(path)
    elif kind == "device":
        os.symlink("/dev/null", path)
        return "/dev/null"
    elif kind == "dangling link":
        os.symlink("gone.dat", path)
    elif kind == "short":
        open(path, "wb").write(data[:9000])
    elif kind == "zeros":
        open(path, "wb").write(bytes(len(data)))
    elif kind == "damaged backdrop":
        open(path, "wb").write(data[:BACKDROP] + bytes(16) + data[BACKDROP + 16:])
    else:
        raise ValueError(kind)
    return path


# The reason each kind is refused for, in the programs' one-line messages
# ("PROGRAM: cannot read|use FILE: REASON"); None: the file is fine.
REFUSALS = {
    "regular": None,
    "symlink": None,
    "directory": r"cannot read .*: Is a directory",
    "FIFO": r"cannot read .*: Not a regular file \(a FIFO\)",
    "device": r"cannot read .*: Not a regular file \(a character device\)",
    "dangling link": r"cannot read .*: No such file or directory",
    "short": r"cannot use .*: file is 9000 bytes",
    "zeros": r"cannot use .*: no opening picture at byte 0: no GIF signature",
    "damaged backdrop": r"cannot use .*: no backdrop at byte 9691: no GIF signature",
}

# imagetool check reports damaged pictures in its table, and decode at the
# backdrop's offset has its own words.
CHECK_REFUSALS = dict(REFUSALS, **{
    "short": r"FAIL figure sheet: header beyond the end of the file",
    "zeros": r"FAIL opening picture: no GIF signature",
    "damaged backdrop": r"FAIL backdrop: no GIF signature",
})
DECODE_REFUSALS = dict(REFUSALS, **{
    "short": r"offset 9691 lies outside .* \(9000 bytes\)",
    "zeros": r"no GIF stream at byte 9691 of .*: no GIF signature",
    "damaged backdrop": r"no GIF stream at byte 9691 of .*: no GIF signature",
})


def case_inputs(args):
    programs = [
        # (name, argv given FILE and a scratch directory, refusals, output or None)
        ("intro", lambda f, d: [args.intro], REFUSALS, None),
        ("intro-capture", lambda f, d: [args.capture], REFUSALS, None),
        ("imagetool check", lambda f, d: [args.imagetool, "check", f], CHECK_REFUSALS, None),
        ("imagetool sheet", lambda f, d: [args.imagetool, "sheet", f, "sheet.png"], REFUSALS,
         "sheet.png"),
        ("imagetool decode", lambda f, d: [args.imagetool, "decode", f, str(BACKDROP), "out.bin"],
         DECODE_REFUSALS, "out.bin"),
    ]
    failures = []
    for kind in REFUSALS:
        for name, argv, refusals, output in programs:
            with tempfile.TemporaryDirectory() as d:
                runtime = os.path.join(d, "runtime")
                os.mkdir(runtime, 0o700)
                work = os.path.join(d, "work")
                os.mkdir(work)
                path = make_input(kind, work, args.images)
                code, out, err = run(argv(path, work), work, no_display_env(runtime))
                refusal = refusals[kind]
                said = out + err
                what = "%s with %s images.dat" % (name, kind)
                try:
                    if name == "intro":
                        # With no display, a file that passes is met by the
                        # no-display line instead.
                        expected = refusal or r"intro: cannot open a window: no display"
                        check(code == 1 and re.search(expected, err), "%s: exit %s, %r"
                              % (what, code, err))
                        check(len(err.splitlines()) == 1, "%s: not one line: %r" % (what, err))
                    elif refusal:
                        check(code == 1, "%s: exit %s, %r" % (what, code, said))
                        check(re.search(refusal, said), "%s: %r does not say %s"
                              % (what, said, refusal))
                        if name != "imagetool check":
                            check(len(err.splitlines()) == 1, "%s: not one line: %r" % (what, err))
                    else:
                        check(code == 0, "%s: exit %s, %r" % (what, code, said))
                    if output:
                        made = os.path.exists(os.path.join(work, output))
                        check(made == (refusal is None), "%s: %s %s" % (
                            what, output, "written" if made else "not written"))
                except Failure as failure:
                    failures.append(str(failure))
    check(not failures, "\n".join(failures))


# ---------------------------------------------------------------------------
# Outputs: OUT of every kind, against every program that writes one.

def make_output(kind, directory):
    """Makes what OUT names; returns OUT."""
    out = os.path.join(directory, "out")
    if kind == "new":
        pass
    elif kind == "regular":
        open(out, "wb").write(b"old")
    elif kind == "directory":
        os.mkdir(out)
    elif kind == "FIFO with a reader":
        os.mkfifo(out)
    elif kind == "link to a FIFO with a reader":
        os.mkfifo(os.path.join(directory, "pipe"))
        os.symlink("pipe", out)
    elif kind == "/dev/null":
        out = "/dev/null"
    elif kind == "read-only file":
        # Protected by its owner: kept, though the folder would let a rename
        # replace it.
        open(out, "wb").write(b"old")
        os.chmod(out, 0o444)
    elif kind == "read-only folder":
        os.mkdir(os.path.join(directory, "locked"), 0o555)
        out = os.path.join(directory, "locked", "out")
    elif kind == "symlink":
        open(os.path.join(directory, "victim"), "wb").write(b"victim")
        os.symlink("victim", out)
    elif kind == "dangling link":
        os.symlink("target", out)
    elif kind == "planted temporary":
        # A link where a predictable temporary name would be.
        open(os.path.join(directory, "victim"), "wb").write(b"victim")
        os.symlink("victim", out + ".tmp")
    elif kind == "missing folder":
        out = os.path.join(directory, "missing", "out")
    else:
        raise ValueError(kind)
    return out


# None: written (into the reader, for a FIFO); else the refusal.
OUTPUT_REFUSALS = {
    "new": None,
    "regular": None,
    "planted temporary": None,
    "FIFO with a reader": None,
    "link to a FIFO with a reader": None,
    "/dev/null": None,
    "read-only folder": r"cannot write '.*locked/out': cannot create files in '.*': Permission denied",
    "read-only file": r"cannot write '.*out': the file is read-only",
    "directory": r"cannot write '.*out': Is a directory",
    "symlink": r"cannot write '.*out': a symbolic link",
    "dangling link": r"cannot write '.*out': a symbolic link",
    "missing folder": r"cannot write '.*missing/out': No such file or directory",
}


def snapshot(directory):
    """Every name under directory with its kind and, for files, contents."""
    seen = {}
    for root, dirs, files in os.walk(directory):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            content = None
            if stat.S_ISREG(info.st_mode):
                content = open(path, "rb").read()
            elif stat.S_ISLNK(info.st_mode):
                content = os.readlink(path)
            seen[os.path.relpath(path, directory)] = (stat.S_IFMT(info.st_mode), content)
    return seen


class Reader:
    """Reads a FIFO to its end in a thread of its own, counting the bytes."""

    def __init__(self, path):
        self.count = 0
        self.thread = threading.Thread(target=self.read, args=(path,))
        self.thread.start()

    def read(self, path):
        with open(path, "rb") as f:
            while True:
                block = f.read(1 << 20)
                if not block:
                    return
                self.count += len(block)

    def join(self):
        self.thread.join(TIME_LIMIT)
        return self.count


def capture_argv(args, option):
    # The quickest machine: every refresh still goes to the output.
    return lambda out: [args.capture, "--machine", "host", "--data", args.images, option, out]


def output_programs(a):
    return [
        ("imagetool build", lambda out: [a.imagetool, "build", a.pictures, out]),
        ("imagetool decode", lambda out: [a.imagetool, "decode", a.images, "0", out]),
        ("imagetool sheet", lambda out: [a.imagetool, "sheet", a.images, out]),
        ("intro-capture --raw", capture_argv(a, "--raw")),
        ("intro-capture --sheet", capture_argv(a, "--sheet")),
    ]


def staged_for_everyone(args, stage):
    """Copies of the programs and their inputs in a folder every user may
    enter: the build tree may lie in a folder only its owner can open."""
    os.chmod(stage, 0o755)
    staged = argparse.Namespace(**vars(args))
    for name in ("imagetool", "capture", "images"):
        copy = os.path.join(stage, os.path.basename(getattr(args, name)))
        shutil.copy(getattr(args, name), copy)
        setattr(staged, name, copy)
    staged.pictures = os.path.join(stage, "pictures")
    shutil.copytree(args.pictures, staged.pictures)
    for root, dirs, files in os.walk(stage):
        for n in dirs:
            os.chmod(os.path.join(root, n), 0o755)
        for n in files:
            path = os.path.join(root, n)
            mode = os.stat(path).st_mode
            os.chmod(path, mode | 0o444 | (0o111 if mode & 0o100 else 0))
    return staged


def case_outputs(args):
    failures = []
    stage = tempfile.TemporaryDirectory()
    for kind, refusal in OUTPUT_REFUSALS.items():
        # Root writes into a read-only folder: that case runs as nobody.
        user = 65534 if kind == "read-only folder" and os.geteuid() == 0 else None
        programs = output_programs(args if user is None else staged_for_everyone(args, stage.name))
        for name, argv in programs:
            with tempfile.TemporaryDirectory() as d:
                if user is not None:
                    os.chmod(d, 0o755)
                out = make_output(kind, d)
                before = snapshot(d)
                fifo = os.path.join(d, "pipe" if "link" in kind else "out")
                reader = Reader(fifo) if "FIFO" in kind else None
                code, _, err = run(argv(out), d, user=user)
                got = reader.join() if reader else None
                after = snapshot(d)
                what = "%s with a %s OUT" % (name, kind)
                # The capture ends with its line of refreshes on standard error.
                said = [l for l in err.splitlines() if not re.match(r"intro-capture: machine", l)]
                try:
                    if refusal:
                        # One line and nothing written: refused before the show.
                        check(code == 1 and re.search(refusal, err) and len(err.splitlines()) == 1,
                              "%s: exit %s, %r" % (what, code, err))
                        check(after == before, "%s: the directory changed" % what)
                    elif reader or kind == "/dev/null":
                        check(code == 0 and said == [], "%s: exit %s, %r" % (what, code, err))
                        check(after == before, "%s: the directory changed" % what)
                        check(got is None or got > 0, "%s: the reader got nothing" % what)
                    else:
                        check(code == 0 and said == [], "%s: exit %s, %r" % (what, code, err))
                        changed = {k for k in set(before) | set(after)
                                   if before.get(k) != after.get(k)}
                        check(changed == {"out"}, "%s: changed %r" % (what, sorted(changed)))
                        check(stat.S_ISREG(os.lstat(out).st_mode), "%s: OUT not a file" % what)
                except Failure as failure:
                    failures.append(str(failure))

    # /dev/stdout is standard output, whatever that is (here a file): the
    # stream goes there and the credit line to standard error.
    for name, argv in [("intro-capture --raw /dev/stdout", capture_argv(args, "--raw")("/dev/stdout")),
                       ("imagetool decode to /dev/stdout",
                        [args.imagetool, "decode", args.images, "0", "/dev/stdout"])]:
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "taken"), "wb") as taken:
                code, _, err = run(argv, d, stdout=taken)
            size = os.path.getsize(os.path.join(d, "taken"))
            if code != 0 or size == 0 or size % 64768 != 0:
                failures.append("%s into a file: exit %s, %d bytes, %r" % (name, code, size, err))

    # Standard output on a terminal takes no binary stream: refused before
    # the show, with one line.
    for name, argv in [("intro-capture --raw -", capture_argv(args, "--raw")("-")),
                       ("imagetool decode to -", [args.imagetool, "decode", args.images, "0", "-"])]:
        with tempfile.TemporaryDirectory() as d:
            controller, terminal = pty.openpty()
            try:
                code, _, err = run(argv, d, stdout=terminal)
            finally:
                os.close(terminal)
                os.close(controller)
            if not (code == 1 and len(err.splitlines()) == 1 and "is a terminal" in err):
                failures.append("%s on a terminal: exit %s, %r" % (name, code, err))

    # --png: a folder already holding frames is refused (never two runs
    # mixed); a folder of other files is used.
    for kind, refused in (("frames of an earlier run", True), ("other files", False)):
        with tempfile.TemporaryDirectory() as d:
            frames = os.path.join(d, "frames")
            os.mkdir(frames)
            open(os.path.join(frames, "frame-09999.png" if refused else "notes.txt"), "w").close()
            code, _, err = run([args.capture, "--machine", "host", "--data", args.images,
                                "--every", "1000", "--png", frames], d)
            made = sorted(n for n in os.listdir(frames) if n.startswith("frame-"))
            what = "--png into a folder holding %s" % kind
            if refused:
                ok = (code == 1 and len(err.splitlines()) == 1 and
                      "empty it or name another folder" in err and made == ["frame-09999.png"])
            else:
                ok = code == 0 and made and made[0] == "frame-00000.png"
            if not ok:
                failures.append("%s: exit %s, %r, %r" % (what, code, err, made[:3]))

    # drawpictures writes seven files into OUT_DIR; all are checked before
    # the first is drawn.
    for kind in ("folder", "link among the files", "read-only file among the files",
                 "missing folder", "a file"):
        with tempfile.TemporaryDirectory() as d:
            target = os.path.join(d, "pictures")
            if kind != "missing folder":
                if kind == "a file":
                    open(target, "wb").write(b"file")
                else:
                    os.mkdir(target)
            if kind == "link among the files":
                open(os.path.join(d, "victim"), "wb").write(b"victim")
                os.symlink("../victim", os.path.join(target, "layout"))
            if kind == "read-only file among the files":
                open(os.path.join(target, "5-shot.png"), "wb").write(b"kept")
                os.chmod(os.path.join(target, "5-shot.png"), 0o444)
            before = snapshot(d)
            code, _, err = run([args.drawpictures, target], d)
            after = snapshot(d)
            what = "drawpictures into a %s" % kind
            try:
                if kind == "folder":
                    check(code == 0, "%s: exit %s, %r" % (what, code, err))
                    expected = set(n for n in os.listdir(args.pictures) if n != "README.md")
                    check(set(os.listdir(target)) == expected,
                          "%s: %r" % (what, os.listdir(target)))
                    for name in expected:
                        check(open(os.path.join(target, name), "rb").read()
                              == open(os.path.join(args.pictures, name), "rb").read(),
                              "%s: %s differs from the committed one" % (what, name))
                else:
                    check(code == 1 and len(err.splitlines()) == 1, "%s: exit %s, %r"
                          % (what, code, err))
                    check(after == before, "%s: the directory changed" % what)
            except Failure as failure:
                failures.append(str(failure))
    stage.cleanup()
    check(not failures, "\n".join(failures))


# ---------------------------------------------------------------------------
# Clashes: an output that leads to an input, however it is spelt, is
# refused with exit code 2 before any work, and the input is untouched.

def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def case_clashes(args):
    spellings = {
        # how OUT names the input images.dat (in the working directory)
        "the same name": lambda d: "images.dat",
        "a ./ spelling": lambda d: "./images.dat",
        "a link to the input": lambda d: (os.symlink("images.dat", os.path.join(d, "lnk")),
                                          "lnk")[1],
        "a hard link": lambda d: (os.link(os.path.join(d, "images.dat"), os.path.join(d, "hard")),
                                  "hard")[1],
    }
    programs = [
        ("intro-capture --raw", lambda out: [args.capture, "--raw", out]),
        ("intro-capture --rgb", lambda out: [args.capture, "--data", "images.dat", "--rgb", out]),
        ("intro-capture --sheet", lambda out: [args.capture, "--sheet", out]),
        ("intro-capture --png", lambda out: [args.capture, "--png", out]),
        ("imagetool decode", lambda out: [args.imagetool, "decode", "images.dat", "0", out]),
        ("imagetool sheet", lambda out: [args.imagetool, "sheet", "images.dat", out]),
    ]
    failures = []
    for spelling, make in spellings.items():
        for name, argv in programs:
            with tempfile.TemporaryDirectory() as d:
                shutil.copy(args.images, os.path.join(d, "images.dat"))
                before = digest(os.path.join(d, "images.dat"))
                code, out, err = run(argv(make(d)), d)
                what = "%s naming the input by %s" % (name, spelling)
                if not (code == 2 and len(err.splitlines()) == 1 and "the input" in err):
                    failures.append("%s: exit %s, %r" % (what, code, err))
                if digest(os.path.join(d, "images.dat")) != before or out:
                    failures.append("%s: the input changed or the show ran" % what)
    # Two outputs by two spellings; the assets folder's own files for build;
    # standard output appended to the input.
    with tempfile.TemporaryDirectory() as d:
        pictures = os.path.join(d, "pictures")
        shutil.copytree(args.pictures, pictures)
        shutil.copy(args.images, os.path.join(d, "images.dat"))
        layout = digest(os.path.join(pictures, "layout"))
        others = [
            ("--raw a --rgb ./a", [args.capture, "--raw", "a", "--rgb", "./a"], "same file"),
            ("--png f --sheet f", [args.capture, "--png", "f", "--sheet", "./f"], "same file"),
            ("--sheet among the frames", [args.capture, "--png", ".", "--sheet",
                                          "frame-00001.png"], "one of the frames"),
            ("build over its layout", [args.imagetool, "build", pictures,
                                       os.path.join(pictures, "layout")], "the input"),
        ]
        for what, argv, words in others:
            code, out, err = run(argv, d)
            if not (code == 2 and len(err.splitlines()) == 1 and words in err):
                failures.append("%s: exit %s, %r" % (what, code, err))
        with open(os.path.join(d, "images.dat"), "ab") as appended:
            r = subprocess.run([args.imagetool, "check", "images.dat"], cwd=d, stdout=appended,
                               stderr=subprocess.PIPE, timeout=TIME_LIMIT)
        if r.returncode != 2 or b"the input" not in r.stderr:
            failures.append("check >> its input: exit %s, %r" % (r.returncode, r.stderr))
        if digest(os.path.join(pictures, "layout")) != layout:
            failures.append("build over its layout: the layout changed")
        if sorted(os.listdir(d)) != ["images.dat", "pictures"]:
            failures.append("clashes wrote %r" % sorted(os.listdir(d)))
        check(digest(os.path.join(d, "images.dat")) == digest(args.images),
              "an input changed")
    check(not failures, "\n".join(failures))


# ---------------------------------------------------------------------------
# Failures: a full disk and SIGTERM at any moment leave no half file under
# an output's name and no fresh (temporary) name behind.

def temporaries(directory):
    return [n for n in os.listdir(directory) if n.startswith(".")]


def whole_png(path):
    data = open(path, "rb").read()
    return data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82")


def check_leftovers(what, directory, outputs, failures):
    left = temporaries(directory)
    if left:
        failures.append("%s: fresh names left: %r" % (what, left))
    for name in outputs:
        path = os.path.join(directory, name)
        if os.path.isdir(path):
            check_leftovers(what, path, [n for n in os.listdir(path)], failures)
        elif os.path.exists(path) and name.endswith(".png") and not whole_png(path):
            failures.append("%s: %s is a half file" % (what, name))


def case_failures(args):
    failures = []
    runs = [
        ("--raw", ["--raw", "show.raw"], "show.raw"),
        ("--png", ["--png", "frames"], "frames"),
        ("--sheet", ["--sheet", "sheet.png"], "sheet.png"),
    ]
    # A full disk: a small file system of the test's own.
    with tempfile.TemporaryDirectory() as d:
        disk = os.path.join(d, "disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=48k", "tmpfs", disk],
                                 capture_output=True).returncode == 0
        if not mounted:
            print("skip: full disk: this machine does not let the test mount a small tmpfs")
        try:
            for name, options, output in runs if mounted else []:
                code, _, err = run([args.capture, "--machine", "host", "--data", args.images]
                                   + options, disk)
                what = "%s on a full disk" % name
                if code == 0 or "No space left on device" not in err:
                    failures.append("%s: exit %s, %r" % (what, code, err))
                if name != "--png" and os.path.exists(os.path.join(disk, output)):
                    failures.append("%s: %s was left" % (what, output))
                check_leftovers(what, disk, os.listdir(disk), failures)
                subprocess.run(["rm", "-rf", os.path.join(disk, output)])
        finally:
            if mounted:
                subprocess.run(["umount", disk])
    # A full standard output.
    for argv in ([args.imagetool, "check", args.images],
                 [args.capture, "--machine", "host", "--data", args.images],
                 [args.capture, "--machine", "host", "--data", args.images, "--raw", "-"],
                 [args.intro, "--help"], [args.drawpictures, "--help"], [args.imagetool, "--help"]):
        with open("/dev/full", "wb") as full:
            r = subprocess.run(argv, stdout=full, stderr=subprocess.PIPE, timeout=TIME_LIMIT)
        said = [l for l in r.stderr.decode().splitlines() if "refreshes" not in l]
        if r.returncode != 1 or len(said) != 1:
            failures.append("%s > /dev/full: exit %s, %r" % (" ".join(argv[:3]), r.returncode,
                                                             r.stderr))
    # SIGTERM at random moments.
    random.seed(18)
    killed = [
        ("intro-capture --sheet", [args.capture, "--data", args.images, "--sheet", "sheet.png"],
         ["sheet.png"]),
        ("intro-capture --png", [args.capture, "--data", args.images, "--png", "frames"],
         ["frames"]),
        ("imagetool sheet", [args.imagetool, "sheet", args.images, "sheet.png"], ["sheet.png"]),
    ]
    for name, argv, outputs in killed:
        # How long a whole run takes, then kills spread over it.
        with tempfile.TemporaryDirectory() as d:
            start = time.monotonic()
            run(argv, d)
            length = time.monotonic() - start
        for attempt in range(6):
            with tempfile.TemporaryDirectory() as d:
                p = subprocess.Popen(argv, cwd=d, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
                time.sleep(random.uniform(0, length))
                p.send_signal(signal.SIGTERM)
                p.wait(TIME_LIMIT)
                check_leftovers("%s, SIGTERM #%d" % (name, attempt), d, outputs, failures)
    check(not failures, "\n".join(failures))


# ---------------------------------------------------------------------------
# Descriptors: standard output closed, a pipe nobody reads any more, or a
# full device, for every program and option that writes there: exit 1 with
# one line. Standard input, output or error closed never puts a file of the
# program on them: its outputs come out as they do with all three open.

def run_with(argv, cwd, stdout_kind, closed=()):
    """Runs argv with standard output of the given kind ("file", "closed",
    "closed pipe", "full") and the descriptors in closed closed; returns
    (exit status, standard error)."""
    err = tempfile.TemporaryFile()
    read_end = write_end = None
    if stdout_kind == "closed pipe":
        read_end, write_end = os.pipe()
        os.close(read_end)
        stdout = write_end
    elif stdout_kind == "full":
        stdout = open("/dev/full", "wb")
    else:
        stdout = tempfile.TemporaryFile()
    shut = set(closed) | ({1} if stdout_kind == "closed" else set())

    def close_them():
        for fd in shut:
            os.close(fd)
    try:
        # A shell's child: SIGPIPE as the default (restore_signals).
        r = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=err,
                           timeout=TIME_LIMIT, preexec_fn=close_them)
        code = r.returncode
    except subprocess.TimeoutExpired:
        code = None
    finally:
        if write_end is not None:
            os.close(write_end)
        elif stdout_kind == "full":
            stdout.close()
    err.seek(0)
    return code, err.read().decode(errors="replace")


def case_descriptors(args):
    failures = []
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "images.dat")
        shutil.copy(args.images, data)
        before = digest(data)
        capture = [args.capture, "--machine", "host", "--data", data]
        writers = [
            ("intro --help", [args.intro, "--help"]),
            ("intro --version", [args.intro, "--version"]),
            ("intro-capture --help", [args.capture, "--help"]),
            ("intro-capture --version", [args.capture, "--version"]),
            ("intro-capture's credit line", capture),
            ("intro-capture --raw -", capture + ["--raw", "-"]),
            ("imagetool --help", [args.imagetool, "--help"]),
            ("imagetool sheet --help", [args.imagetool, "sheet", "--help"]),
            ("imagetool check", [args.imagetool, "check", data]),
            ("imagetool decode -", [args.imagetool, "decode", data, "0", "-"]),
            ("imagetool sheet -", [args.imagetool, "sheet", data, "-"]),
            ("drawpictures --help", [args.drawpictures, "--help"]),
        ]
        for name, argv in writers:
            for kind in ("closed", "closed pipe", "full"):
                with tempfile.TemporaryDirectory() as work:
                    code, err = run_with(argv, work, kind)
                    said = [l for l in err.splitlines() if "refreshes" not in l]
                    program = os.path.basename(argv[0])
                    if not (code == 1 and len(said) == 1 and re.match(re.escape(program) + "[ :]", said[0])):
                        failures.append("%s, standard output %s: exit %s, %r"
                                        % (name, kind, code, err))
                    if os.listdir(work):
                        failures.append("%s, standard output %s: wrote %r"
                                        % (name, kind, os.listdir(work)))

        # Files written with descriptors closed are those written with all
        # open; a closed standard output still loses the credit line.
        made = [
            ("intro-capture --sheet", capture + ["--sheet", "out.png"], ["out.png"], True),
            ("intro-capture --raw", capture + ["--raw", "out.raw"], ["out.raw"], True),
            ("imagetool sheet", [args.imagetool, "sheet", data, "out.png"], ["out.png"], False),
            ("imagetool decode", [args.imagetool, "decode", data, "0", "out.png"], ["out.png"],
             False),
            ("drawpictures", [args.drawpictures, "."], sorted(
                n for n in os.listdir(args.pictures) if n != "README.md"), False),
        ]
        for name, argv, outputs, credit in made:
            with tempfile.TemporaryDirectory() as work:
                code, err = run_with(argv, work, "file")
                if code != 0:
                    failures.append("%s: exit %s, %r" % (name, code, err))
                    continue
                expected = {n: digest(os.path.join(work, n)) for n in outputs}
            for closed in ((0,), (2,), (0, 1, 2)):
                with tempfile.TemporaryDirectory() as work:
                    code, err = run_with(argv, work, "closed" if 1 in closed else "file",
                                         [fd for fd in closed if fd != 1])
                    what = "%s with descriptors %s closed" % (name, closed)
                    # The credit line lost on a closed standard output is
                    # a failure, said on standard error when that is open.
                    want = 1 if credit and 1 in closed else 0
                    if code != want:
                        failures.append("%s: exit %s, %r" % (what, code, err))
                    got = {n: digest(os.path.join(work, n)) for n in outputs
                           if os.path.exists(os.path.join(work, n))}
                    if got != expected or sorted(os.listdir(work)) != sorted(outputs):
                        failures.append("%s: outputs %r differ from a run with all open"
                                        % (what, sorted(os.listdir(work))))
        if digest(data) != before:
            failures.append("images.dat changed")
    check(not failures, "\n".join(failures))


# ---------------------------------------------------------------------------
# Arguments: help for every tool, empty names refused.

def case_arguments(args):
    # (drawpictures "" is left out: a drawpictures that took it would write
    # its files into the root directory, outside the test's own.)
    helps = [
        [args.imagetool, "--help"],
        [args.imagetool, "decode", "--help"],
        [args.imagetool, "build", "--help"],
        [args.imagetool, "check", "--help"],
        [args.imagetool, "sheet", "--help"],
        [args.drawpictures, "--help"],
        [args.drawpictures, "-h"],
    ]
    refused = [
        # (argv, exit code, words on stderr)
        ([args.imagetool, "decode", "", "0", "out.bin"], 2, "FILE is empty"),
        ([args.imagetool, "decode", args.images, "0", ""], 2, "OUT is empty"),
        ([args.imagetool, "decode", args.images, " 5", "out.bin"], 1, "OFFSET must be"),
        ([args.imagetool, "build", "", "out.dat"], 2, "ASSETS_DIR is empty"),
        ([args.imagetool, "build", args.pictures, ""], 2, "OUT is empty"),
        ([args.imagetool, "check", ""], 2, "FILE is empty"),
        ([args.imagetool, "sheet", "", "out.png"], 2, "FILE is empty"),
        ([args.imagetool, "sheet", args.images, ""], 2, "OUT.png is empty"),
        ([args.imagetool, "check"], 2, "usage"),
        ([args.imagetool, "frobnicate"], 2, "unknown command"),
        ([args.imagetool], 2, "usage"),
        ([args.drawpictures], 2, "usage"),
        ([args.drawpictures, "a", "b"], 2, "usage"),
    ]
    failures = []
    # Run under another name (as installed), a program calls itself by it.
    with tempfile.TemporaryDirectory() as d:
        for program, argv, out_starts in [
                (args.intro, ["--bogus"], None), (args.intro, ["--version"], "renamed "),
                (args.capture, ["--bogus"], None), (args.capture, ["--version"], "renamed "),
                (args.capture, ["--help"], "usage: renamed "),
                (args.imagetool, ["bogus"], None), (args.imagetool, ["sheet", "--help"],
                                                     "usage: renamed sheet "),
                (args.drawpictures, [], None), (args.drawpictures, ["--help"],
                                                "usage: renamed ")]:
            renamed = os.path.join(d, "renamed")
            if os.path.lexists(renamed):
                os.unlink(renamed)
            os.symlink(program, renamed)
            code, out, err = run([renamed] + argv, d, no_display_env(d))
            what = "%s %s run as renamed" % (os.path.basename(program), " ".join(argv))
            built = r"^(usage: )?(intro|intro-capture|imagetool|drawpictures)\b"
            if out_starts:
                ok = code == 0 and out.startswith(out_starts)
            else:
                ok = code == 2 and re.match(r"(usage: )?renamed\b", err)
            if not ok or re.search(built, out + err, re.M):
                failures.append("%s: exit %s, stdout %r, stderr %r" % (what, code, out[:80], err))
    # No display and no XDG_RUNTIME_DIR: the libraries' own complaints stay
    # unsaid, the intro's one line is all (INTRO_DEBUG lets them through).
    with tempfile.TemporaryDirectory() as d:
        env = no_display_env(d)
        del env["XDG_RUNTIME_DIR"]
        code, out, err = run([args.intro, "--data", args.images], d, env)
        if not (code == 1 and len(err.splitlines()) == 1 and err.startswith("intro: ")):
            failures.append("intro without XDG_RUNTIME_DIR: exit %s, %r" % (code, err))
    # A file name with a newline and terminal controls: one line, the name
    # spelt out.
    odd = "odd\nname\x1b[2J"
    shown = "'odd\\nname\\e[2J"
    for argv in ([args.intro, "--data", odd], [args.capture, "--data", odd],
                 [args.imagetool, "check", odd], [args.imagetool, "sheet", odd, "out.png"],
                 [args.imagetool, "decode", args.images, "0", odd + "/out"],
                 [args.drawpictures, odd]):
        with tempfile.TemporaryDirectory() as d:
            runtime = os.path.join(d, "runtime")
            os.mkdir(runtime, 0o700)
            code, out, err = run(argv, d, no_display_env(runtime))
            what = "%s with a name holding controls" % " ".join(
                os.path.basename(a) for a in argv[:2])
            if not (code == 1 and len(err.splitlines()) == 1 and shown in err
                    and "\x1b" not in err):
                failures.append("%s: exit %s, %r" % (what, code, err))
    for argv in helps:
        with tempfile.TemporaryDirectory() as d:
            code, out, err = run(argv, d)
            what = " ".join(os.path.basename(a) for a in argv)
            if not (code == 0 and out.startswith("usage: ") and err == ""):
                failures.append("%s: exit %s, stdout %r, stderr %r" % (what, code, out, err))
            if os.listdir(d):
                failures.append("%s: wrote %r" % (what, os.listdir(d)))
    for argv, expected, words in refused:
        with tempfile.TemporaryDirectory() as d:
            code, out, err = run(argv, d)
            what = " ".join(repr(os.path.basename(a)) for a in argv)
            if code != expected or words not in err:
                failures.append("%s: exit %s, stderr %r" % (what, code, err))
            if os.listdir(d):
                failures.append("%s: wrote %r" % (what, os.listdir(d)))
    check(not failures, "\n".join(failures))


CASES = {"inputs": case_inputs, "outputs": case_outputs, "clashes": case_clashes,
         "failures": case_failures, "descriptors": case_descriptors,
         "arguments": case_arguments}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    for name in ("intro", "capture", "imagetool", "drawpictures", "images", "pictures"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    for name in ("intro", "capture", "imagetool", "drawpictures", "images", "pictures"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        CASES[args.case](args)
    except Failure as error:
        print("FAIL %s:\n%s" % (args.case, error), file=sys.stderr)
        return 1
    print("ok %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
