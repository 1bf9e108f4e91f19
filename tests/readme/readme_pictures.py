#!/usr/bin/env python3
"""Remakes every picture under docs/ with the command README.md gives for it,
in a copy of the tree, and compares it with the committed file byte for byte.

usage: readme_pictures.py --readme FILE --source DIR --build DIR

PICTURES below is the table: a picture added under docs/ gets a row (the
test fails for a picture without one, and for a row whose command README.md
does not show)."""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readme_commands import Failure, check, environment, make_tree  # noqa: E402

# (picture, the folder its commands run in, the commands as README.md
# gives them, one a line, the file they write, relative to that folder)
PICTURES = [
    ("docs/show-sheet.png", "build", ["./intro-capture --sheet ../docs/show-sheet.png"],
     "../docs/show-sheet.png"),
    ("docs/screenshot.png", "build",
     ["rm -rf shots && ./intro-capture --png shots --every 3750 --aspect"], "shots/frame-03750.png"),
    ("docs/scanout-386.png", "build",
     ["python3 ../docs/scanout_strip.py <(./intro-capture --machine 386 --raw - 2>/dev/null) "
      "<(./intro-capture --machine 386 --rgb - 2>/dev/null) 6996 3 ../docs/scanout-386.png"],
     "../docs/scanout-386.png"),
    ("docs/crt-look.png", "build",
     ["rm -rf tube && ./intro-capture --png tube --every 300 --size 1920x1440 --look crt && "
      "python3 ../docs/png_crop.py tube/frame-00300.png 100 70 800 450 ../docs/crt-look.png"],
     "../docs/crt-look.png"),
]

def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("--readme", "--source", "--build"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()
    failures = []
    listed = {picture for picture, _, _, _ in PICTURES}
    for path in sorted(glob.glob(os.path.join(args.source, "docs", "**", "*.png"), recursive=True)):
        picture = os.path.relpath(path, args.source)
        if picture not in listed:
            failures.append("%s has no row in PICTURES (no command remakes it)" % picture)
    with tempfile.TemporaryDirectory() as root:
        make_tree(args.source, args.build, root)
        for picture, folder, lines, made in PICTURES:
            missing = [line for line in lines if line not in text]
            if missing:
                failures.append("%s: README.md does not give `%s`" % (picture, missing[0]))
                continue
            command = "\n".join(lines)
            committed = open(os.path.join(args.source, picture), "rb").read()
            target = os.path.join(root, folder, made)
            if os.path.exists(target):
                os.remove(target)
            r = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", command],
                               cwd=os.path.join(root, folder), capture_output=True,
                               env=environment(), timeout=600)
            if r.returncode != 0 or not os.path.exists(target):
                failures.append("%s: `%s` (in %s): exit %d\n%s" % (
                    picture, command, folder, r.returncode, r.stderr.decode(errors="replace")))
            elif open(target, "rb").read() != committed:
                failures.append("%s differs from what `%s` makes now" % (picture, command))
            else:
                print("ok: %s remade by `%s`" % (picture, command))
    try:
        check(not failures, "\n".join(failures))
    except Failure as error:
        print("FAIL readme pictures:\n%s" % error)
        return 1
    print("ok readme pictures: %d" % len(PICTURES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
