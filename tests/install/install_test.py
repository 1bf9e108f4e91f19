#!/usr/bin/env python3
"""Installs the build into a temporary prefix and uses it as a user would:
every installed file in its place under its installed name, the installed
krandolite-capture run from another folder (so it finds images.dat in the
data folder), again after the whole tree was moved, the desktop files and
manual pages checked with the validators where they are installed and the
pages naming the prefix's own data folder. Then the uninstall: it leaves
the prefix as it was before the install (gone when the install made it, or
holding only what was there before), after a second install over the
first too.

The build's own install script is run (what `cmake --install` runs), with
its install manifest written into the temporary folder instead of the
build folder, so the test changes nothing outside its temporary folder."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def install(args, tmp, prefix, destdir=None):
    with open(os.path.join(args.build_dir, "cmake_install.cmake"), encoding="utf-8") as f:
        script = f.read()
    manifest = 'file(WRITE "%s/${CMAKE_INSTALL_MANIFEST}"' % args.build_dir
    check(manifest in script, "install script: no manifest line to redirect")
    script = script.replace(manifest, 'file(WRITE "%s/${CMAKE_INSTALL_MANIFEST}"' % tmp)
    local = os.path.join(tmp, "cmake_install.cmake")
    with open(local, "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    r = subprocess.run([args.cmake, "-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", local],
                       capture_output=True, env=env, timeout=120)
    check(r.returncode == 0, "install: exit %d\n%s" % (r.returncode, r.stderr.decode()))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    return struct.unpack(">II", head[16:24])


def run_capture(program, cwd, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("INTRO_DATA", "INTRO_MACHINE")}
    return subprocess.run([program, *args], capture_output=True, cwd=cwd, env=env, timeout=120)


def tree(root):
    """Every path under root, relative, folders ending in /."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        found += [os.path.join(rel, d) + "/" for d in dirs] + [os.path.join(rel, f) for f in files]
    return sorted(os.path.normpath(p) + ("/" if p.endswith("/") else "") for p in found)


def uninstall(args, prefix):
    r = subprocess.run([args.uninstall, prefix], capture_output=True, timeout=60)
    check(r.returncode == 0, "uninstall: exit %d\n%s" % (r.returncode, r.stderr.decode()))


def check_installed(args, prefix):
    share = os.path.join(prefix, args.share_dir)
    for name in ("krandolite-intro", "krandolite-capture"):
        path = os.path.join(prefix, args.bin_dir, name)
        check(os.path.isfile(path) and os.access(path, os.X_OK), "not installed: " + path)
    with open(os.path.join(prefix, args.data_dir, "images.dat"), "rb") as f, \
            open(os.path.join(args.build_dir, "images.dat"), "rb") as g:
        check(f.read() == g.read(), "installed images.dat differs from the build's")
    pages = [os.path.join(prefix, args.man_dir, "man6", n)
             for n in ("krandolite-intro.6", "krandolite-capture.6")]
    desktop = os.path.join(share, "applications", args.app_id + ".desktop")
    metainfo = os.path.join(share, "metainfo", args.app_id + ".metainfo.xml")
    for path in pages + [desktop, metainfo]:
        check(os.path.isfile(path), "not installed: " + path)
    for size in (64, 128, 256):
        icon = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                            args.app_id + ".png")
        check(os.path.isfile(icon) and png_size(icon) == (size, size), "icon %d: %s" % (size, icon))
    with open(desktop, encoding="utf-8") as f:
        entry = f.read()
    check(re.search(r"^Exec=krandolite-intro$", entry, re.M) and
          re.search(r"^Icon=%s$" % re.escape(args.app_id), entry, re.M), "desktop entry: " + entry)
    return pages, desktop, metainfo


def validate(pages, desktop, metainfo):
    if shutil.which("desktop-file-validate"):
        r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, timeout=60)
        check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: %r" % r.stdout)
    else:
        print("note: desktop-file-validate not installed; the desktop entry was not validated")
    if shutil.which("appstreamcli"):
        r = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                           capture_output=True, timeout=60)
        check(r.returncode == 0, "appstreamcli validate: %r" % r.stdout)
    else:
        print("note: appstreamcli not installed; the metainfo was not validated")
    if shutil.which("man"):
        for page in pages:
            r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                               env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"),
                               timeout=60)
            check(r.returncode == 0 and not r.stderr.strip() and b"NAME" in r.stdout,
                  "man %s: %r" % (page, r.stderr))
    else:
        print("note: man not installed; the manual pages were not formatted")


def check_pages_name(pages, data_folder):
    """Each page, as man shows it, names the data folder of its prefix."""
    if not shutil.which("man"):
        print("note: man not installed; the pages' data folder was not checked")
        return
    for page in pages:
        r = subprocess.run(["man", "-l", page], capture_output=True,
                           env=dict(os.environ, MANWIDTH="250", LC_ALL="C.UTF-8"), timeout=60)
        shown = r.stdout.decode(errors="replace")
        check(r.returncode == 0 and data_folder in shown,
              "man -l %s does not name %s:\n%s" % (page, data_folder, shown))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("--cmake", "--build-dir", "--app-id", "--data-dir", "--bin-dir", "--man-dir",
                   "--share-dir", "--uninstall"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        try:
            prefix = os.path.join(tmp, "prefix")
            install(args, tmp, prefix)
            pages, desktop, metainfo = check_installed(args, prefix)
            validate(pages, desktop, metainfo)
            check_pages_name(pages, os.path.join(prefix, args.data_dir))

            # From an empty folder elsewhere, the installed program finds
            # the installed images.dat: the show runs and its sheet is made.
            elsewhere = os.path.join(tmp, "elsewhere")
            os.makedirs(elsewhere)
            sheet = os.path.join(tmp, "sheet.png")
            capture = os.path.join(prefix, args.bin_dir, "krandolite-capture")
            r = run_capture(capture, elsewhere, "--machine", "host", "--sheet", sheet)
            check(r.returncode == 0 and b"machine host, 5168 refreshes" in r.stderr,
                  "installed krandolite-capture: exit %d, %r" % (r.returncode, r.stderr))
            check(png_size(sheet)[0] == 1600, "sheet: %r" % (png_size(sheet),))
            r = run_capture(capture, elsewhere, "--version")
            check(r.returncode == 0 and re.match(rb"^krandolite-capture \d+(\.\d+)+\n$", r.stdout),
                  "--version: %r" % r.stdout)

            # The tree moved as a whole: the data is still found beside it,
            # and the uninstall, given the new place, empties it.
            moved = os.path.join(tmp, "moved")
            os.rename(prefix, moved)
            r = run_capture(os.path.join(moved, args.bin_dir, "krandolite-capture"), elsewhere,
                            "--machine", "host")
            check(r.returncode == 0, "moved tree: exit %d, %r" % (r.returncode, r.stderr))
            uninstall(args, moved)
            # The prefix was made by the install: it goes too, left empty.
            check(not os.path.exists(moved), "after the uninstall of the moved tree: %r"
                  % tree(moved))

            # Installed twice over, then uninstalled: the prefix is gone again.
            # Into a prefix that already held a page and an empty bin folder:
            # those stay, nothing else does.
            again = os.path.join(tmp, "again")
            install(args, tmp, again)
            install(args, tmp, again)
            uninstall(args, again)
            check(not os.path.exists(again), "after two installs and the uninstall: %r"
                  % tree(again))
            shared = os.path.join(tmp, "shared")
            before = os.path.join(shared, args.man_dir, "man6", "other.6")
            os.makedirs(os.path.dirname(before))
            os.makedirs(os.path.join(shared, args.bin_dir))
            open(before, "w").close()
            was = tree(shared)
            install(args, tmp, shared)
            uninstall(args, shared)
            check(tree(shared) == was, "after the uninstall: %r, before the install: %r"
                  % (tree(shared), was))
            r = subprocess.run([args.uninstall, shared], capture_output=True, timeout=60)
            check(r.returncode == 1 and b"no install manifest" in r.stderr,
                  "uninstall with nothing installed: exit %d, %r" % (r.returncode, r.stderr))

            # A staged install (DESTDIR) puts the same tree under the stage.
            stage = os.path.join(tmp, "stage")
            install(args, tmp, "/usr", destdir=stage)
            check(os.path.isfile(os.path.join(stage, "usr", args.data_dir, "images.dat")),
                  "DESTDIR install: no images.dat under the stage")
            check_pages_name([os.path.join(stage, "usr", args.man_dir, "man6",
                                           "krandolite-intro.6")],
                             os.path.join("/usr", args.data_dir))
        except (Failure, subprocess.SubprocessError, OSError) as error:
            print("FAIL install: %s" % error)
            return 1
    print("ok install")
    return 0


if __name__ == "__main__":
    sys.exit(main())
