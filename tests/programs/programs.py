#!/usr/bin/env python3
"""The programs as a careless user runs them: every kind of input file,
every kind of output name, and the arguments every tool must take.

usage: programs.py CASE --intro P --capture P --imagetool P --drawpictures P
                   --images images.dat --pictures ASSETS_DIR

CASE is inputs, outputs or arguments. Every run happens in a temporary
directory of its own and has a time limit: a program that blocks (on a FIFO,
say) fails the test. Device nodes are only ever read (/dev/null), never
written.
"""
import argparse
import os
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


def run(argv, cwd, env=None):
    try:
        r = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, timeout=TIME_LIMIT,
                           stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", "(did not end within %d s: blocked?)" % TIME_LIMIT
    return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")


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
    elif kind == "FIFO":
        os.mkfifo(out)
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


OUTPUT_REFUSALS = {
    "new": None,
    "regular": None,
    "planted temporary": None,
    "directory": r"cannot write .*out: Is a directory",
    "FIFO": r"cannot write .*out: Not a regular file \(a FIFO\)",
    "symlink": r"cannot write .*out: a symbolic link",
    "dangling link": r"cannot write .*out: a symbolic link",
    "missing folder": r"cannot write .*missing/out: No such file or directory",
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


def case_outputs(args):
    programs = [
        ("imagetool build", lambda out: [args.imagetool, "build", args.pictures, out]),
        ("imagetool decode", lambda out: [args.imagetool, "decode", args.images, "0", out]),
        ("imagetool sheet", lambda out: [args.imagetool, "sheet", args.images, out]),
    ]
    failures = []
    for kind, refusal in OUTPUT_REFUSALS.items():
        for name, argv in programs:
            with tempfile.TemporaryDirectory() as d:
                out = make_output(kind, d)
                before = snapshot(d)
                code, _, err = run(argv(out), d)
                after = snapshot(d)
                what = "%s with a %s OUT" % (name, kind)
                try:
                    if refusal:
                        check(code == 1 and re.search(refusal, err) and len(err.splitlines()) == 1,
                              "%s: exit %s, %r" % (what, code, err))
                        check(after == before, "%s: the directory changed" % what)
                    else:
                        check(code == 0 and err == "", "%s: exit %s, %r" % (what, code, err))
                        changed = {k for k in set(before) | set(after)
                                   if before.get(k) != after.get(k)}
                        check(changed == {"out"}, "%s: changed %r" % (what, sorted(changed)))
                        check(stat.S_ISREG(os.lstat(out).st_mode), "%s: OUT not a file" % what)
                except Failure as failure:
                    failures.append(str(failure))

    # drawpictures writes seven files into OUT_DIR; all are checked before
    # the first is drawn.
    for kind in ("folder", "link among the files", "missing folder", "a file"):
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


CASES = {"inputs": case_inputs, "outputs": case_outputs, "arguments": case_arguments}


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
