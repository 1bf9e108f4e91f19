#!/usr/bin/env python3
"""Runs the commands of README.md as written, from the folder each block says
(the top folder, or build/ for a block that starts with `cd build`), in a
copy of the tree made in a temporary folder: the programs, images.dat and
the source pictures, so that commands that write (drawpictures redraws the
pictures, the recipes write videos) change nothing of the real tree.

usage: readme_commands.py commands|videos --readme FILE --source DIR --build DIR

`commands` runs every command that is not a video recipe, each twice (a
second run must work as the first did), and checks that every build/ path
the text names exists. `videos` runs the ffmpeg recipes with their output
files already there (as on a second run) and checks what they made: the
lossless archive frame for frame against the capture, the upload's format,
the GIF frame for frame against the capture at 50 frames a second. The 4K
upload in the crt look (145 GB of frames for the whole show) is checked on
its first seconds: the recipe as written with ffmpeg told to stop after
EXCERPT_FRAMES frames, and the capture's end through a closed pipe allowed.

Commands that are not run say why: the make targets and ctest run this
suite or install packages, cmake --install is the install test's, and the
window runs are the end-to-end tests'."""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SKIPS = [
    (re.compile(r"^make\b"), "a make target (builds, installs packages or runs this suite)"),
    (re.compile(r"^ctest\b"), "runs this suite"),
    (re.compile(r"^cmake --install\b"), "installing is the install test's"),
    (re.compile(r"(^|[\s/])intro(?!-)(?!.*--(help|version)\b)"),
     "opens a window: the end-to-end tests run the window"),
    (re.compile(r"\bhttp\.server\b"), "serves the page until stopped: the page's tests serve it"),
]
# The frames of the crt upload's excerpt (two seconds at 60 a second).
EXCERPT_FRAMES = 120
# What the copy of the tree holds, from the build folder.
BUILT = ["intro", "intro-capture", "imagetool", "images.dat", "drawpictures"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def code_blocks(text):
    """The indented (four spaces) and fenced code blocks, as lists of lines."""
    blocks, lines = [], text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            blocks.append(lines[i + 1:j])
            i = j + 1
        elif line.startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                j += 1
            blocks.append([l[4:] for l in lines[i:j] if l.strip()])
            i = j
        else:
            i += 1
    return blocks


def commands(blocks):
    """(folder, command) for every command line of every block."""
    found = []
    for block in blocks:
        folder = "."
        for line in block:
            line = re.sub(r"\s+#\s.*$", "", line).strip()
            if not line:
                continue
            if line == "cd build":
                folder = "build"
                continue
            found.append((folder, line))
    return found


def make_tree(source, build, root):
    shutil.copytree(os.path.join(source, "assets"), os.path.join(root, "assets"))
    shutil.copytree(os.path.join(source, "docs"), os.path.join(root, "docs"))
    for name in BUILT:
        target = os.path.join(root, "build", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(build, name), target)


def environment():
    return {k: v for k, v in os.environ.items() if not k.startswith("INTRO_")}


def run(root, folder, command, pipefail=True):
    shell = ["bash", "-e", "-o", "pipefail"] if pipefail else ["bash", "-e"]
    r = subprocess.run(shell + ["-c", command], cwd=os.path.join(root, folder),
                       capture_output=True, env=environment(), timeout=600)
    check(r.returncode == 0, "`%s` (in %s): exit %d\n%s" % (command, folder, r.returncode,
                                                          r.stderr.decode(errors="replace")[-2000:]))
    return r


def frame_md5s(*ffmpeg_input, capture=None, cwd=None, filters=None, capture_args=(), frames=None):
    """The per-frame MD5s of a video as RGB24 frames (the capture's stream,
    with capture_args, piped in when capture is given); only the first
    frames when given, the capture then ending on the pipe ffmpeg closes."""
    args = ["ffmpeg", "-v", "error", *ffmpeg_input]
    if filters:
        args += ["-vf", filters]
    if frames:
        args += ["-frames:v", str(frames)]
    args += ["-f", "framemd5", "-pix_fmt", "rgb24", "-"]
    if capture:
        feed = subprocess.Popen([capture, "--rgb", "-", *capture_args], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, cwd=cwd, env=environment())
        r = subprocess.run(args, stdin=feed.stdout, capture_output=True, timeout=1800)
        feed.stdout.close()
        check(feed.wait() == 0 or frames, "capture for the reference frames failed")
    else:
        r = subprocess.run(args, capture_output=True, timeout=1800, cwd=cwd)
    check(r.returncode == 0, "framemd5: %r" % r.stderr)
    return [line.split(",")[-1].strip() for line in r.stdout.decode().splitlines()
            if line and not line.startswith("#")]


def probe(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                        "stream=codec_name,pix_fmt,width,height,sample_aspect_ratio,r_frame_rate",
                        "-of", "default=nw=1", path], capture_output=True, timeout=60)
    check(r.returncode == 0, "ffprobe %s: %r" % (path, r.stderr))
    return dict(line.split("=", 1) for line in r.stdout.decode().split())


def top_atoms(path):
    atoms = []
    with open(path, "rb") as f:
        while len(atoms) < 8:
            head = f.read(8)
            if len(head) < 8:
                break
            size, kind = struct.unpack(">I4s", head)
            atoms.append(kind.decode(errors="replace"))
            if size == 1:
                size = struct.unpack(">Q", f.read(8))[0] - 8
            f.seek(size - 8, os.SEEK_CUR)
    return atoms


UPLOAD_TOLERANCE = 3  # levels of 255: the rounding of RGB to 4:2:0 and back


UPLOAD_EVERY = 5  # every fifth frame compared at full size


def upload_frames_off(path, capture, cwd):
    """Decodes the upload to RGB (each 2 x 2 square's colour taken as it is)
    and compares it with the capture at 60 frames a second, component by
    component, within UPLOAD_TOLERANCE: every frame one pixel for each of
    the intro's pixels (the upload scaled back to 320x200), and every
    UPLOAD_EVERY-th frame every pixel against the capture scaled to
    3200x2400, each pixel 10 x 12 (where a blend across a pixel's edge would
    show). ffmpeg takes the differences (a full frame is 23 MB) and counts,
    per frame and component, the pixels within the tolerance. Returns the
    number of frames, the frames in which some pixel is further off, and
    the capture's exit status."""
    def within(label, made, want):
        return ("[%s][%s]blend=all_mode=difference:shortest=1,extractplanes=r+g+b"
                "[%s_r][%s_g][%s_b];" % (made, want, label, label, label) +
                ";".join("[%s_%s]blackframe@%s_%s=amount=0:threshold=%d[%s_%s_]"
                         % (label, p, label, p, UPLOAD_TOLERANCE + 1, label, p) for p in "rgb"))
    pick = "select='not(mod(n\\,%d))'" % UPLOAD_EVERY
    graph = ("[0:v]split[made_all][made_some];[1:v]fps=60,split[want_all][want_some];"
             "[made_all]scale=320:200:flags=neighbor,format=gbrp[m_all];"
             "[want_all]format=gbrp[w_all];"
             "[made_some]%s,scale=flags=neighbor,format=gbrp[m_some];"
             "[want_some]%s,scale=3200:2400:flags=neighbor,format=gbrp[w_some];" % (pick, pick) +
             within("all", "m_all", "w_all") + ";" + within("some", "m_some", "w_some"))
    outputs = []
    for label in ("all", "some"):
        for p in "rgb":
            outputs += ["-map", "[%s_%s_]" % (label, p), "-f", "null", "-"]
    feed = subprocess.Popen([capture, "--rgb", "-"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=cwd, env=environment())
    r = subprocess.run(["ffmpeg", "-v", "info", "-nostats", "-hide_banner", "-i", path,
                        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x200", "-framerate", "70",
                        "-i", "-", "-filter_complex", graph, *outputs],
                       stdin=feed.stdout, capture_output=True, timeout=1800)
    feed.stdout.close()
    # A short upload ends the comparison early, and the capture then fails
    # to write: the frame count says so below.
    fed = feed.wait()
    check(r.returncode == 0, "upload comparison: %r" % r.stderr[-2000:])
    # One line per frame and component: the percentage of its pixels within
    # the tolerance, rounded down (100: all of them).
    counts = {}
    off = set()
    for label, plane, frame, share in re.findall(
            rb"\[blackframe@(all|some)_([rgb]) @ [^]]*\] frame:(\d+) pblack:(\d+)", r.stderr):
        counts[label + plane] = counts.get(label + plane, 0) + 1
        if int(share) < 100:
            off.add(int(frame) * (UPLOAD_EVERY if label == b"some" else 1))
    frames = counts.get(b"allr", 0)
    check([counts.get(l + p, 0) for l in (b"all", b"some") for p in (b"r", b"g", b"b")] ==
          [frames] * 3 + [(frames + UPLOAD_EVERY - 1) // UPLOAD_EVERY] * 3,
          "upload comparison: frames per comparison %r" % counts)
    return frames, sorted(off), fed


def check_video(root, path):
    build = os.path.join(root, "build")
    capture = os.path.join(build, "intro-capture")
    raw = ["-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x200", "-framerate", "70", "-i", "-"]
    if path.endswith(".mkv"):
        info = probe(path)
        check(info["codec_name"] == "ffv1" and info["sample_aspect_ratio"] == "5:6",
              "archive: %r" % info)
        made = frame_md5s("-i", path, cwd=build)
        check(made == frame_md5s(*raw, capture=capture, cwd=build),
              "archive: the frames differ from the capture's")
        print("ok archive: %d frames exactly as captured" % len(made))
    elif path.endswith("-crt.mp4"):
        info = probe(path)
        check((info["codec_name"], info["pix_fmt"], info["width"], info["height"],
               info["r_frame_rate"]) == ("h264", "yuv420p", "3840", "2160", "60/1"),
              "crt upload: %r" % info)
        atoms = top_atoms(path)
        check("moov" in atoms and "mdat" in atoms and atoms.index("moov") < atoms.index("mdat"),
              "crt upload: index not at the front: %r" % atoms)
        # Lossless: the decoded frames are the capture's in the look, put
        # through the same 4:2:0 conversion.
        made = frame_md5s("-i", path, cwd=build)
        want = frame_md5s("-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "3840x2160", "-framerate",
                          "70", "-i", "-", capture=capture, cwd=build,
                          filters="fps=60,format=yuv420p",
                          capture_args=["--look", "crt", "--size", "3840x2160"],
                          frames=EXCERPT_FRAMES)
        check(len(made) == EXCERPT_FRAMES and made == want,
              "crt upload: %d frames, %d of them as captured at 60 a second"
              % (len(made), sum(a == b for a, b in zip(made, want))))
        print("ok crt upload: %r; its first %d frames the capture's in 4:2:0" % (info, len(made)))
    elif path.endswith(".mp4"):
        info = probe(path)
        check((info["codec_name"], info["pix_fmt"], info["width"], info["height"],
               info["r_frame_rate"]) == ("h264", "yuv420p", "3200", "2400", "60/1"),
              "upload: %r" % info)
        atoms = top_atoms(path)
        check("moov" in atoms and "mdat" in atoms and atoms.index("moov") < atoms.index("mdat"),
              "upload: index not at the front: %r" % atoms)
        compared, off, fed = upload_frames_off(path, capture, build)
        expected = len(frame_md5s(*raw, capture=capture, cwd=build, filters="fps=60"))
        check(compared == expected, "upload: %d frames, the capture at 60 a second %d"
              % (compared, expected))
        check(fed == 0, "capture for the reference frames failed")
        check(not off, "upload: %d frames differ from the capture, scaled, by more than %d "
              "levels; the first: %r" % (len(off), UPLOAD_TOLERANCE, off[:5]))
        print("ok upload: %r; all %d frames within %d levels of the capture (every %dth "
              "at full size)" % (info, compared, UPLOAD_TOLERANCE, UPLOAD_EVERY))
    elif path.endswith(".gif"):
        made = frame_md5s("-i", path, cwd=build)
        check(made == frame_md5s(*raw, capture=capture, cwd=build, filters="fps=50"),
              "GIF: the frames differ from the capture's at 50 frames a second")
        print("ok GIF: %d frames exactly as captured" % len(made))
    else:
        raise Failure("no check for " + path)


def check_paths(text, build):
    """Every build/ path named in the text's inline code exists."""
    named = set()
    for span in re.findall(r"`([^`]+)`", text):
        named.update(re.findall(r"(?<![\w.])build/[\w.*/-]+", span))
    checked = 0
    for path in sorted(named):
        if path.startswith("build/bench/") and not os.path.isdir(os.path.join(build, "bench")):
            print("not checked: %s (this build has no benchmarks)" % path)
            continue
        check(glob.glob(os.path.join(build, path[len("build/"):])),
              "README names %s, which the build does not have" % path)
        checked += 1
    return checked


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("part", choices=["commands", "videos"])
    parser.add_argument("--readme", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()
    found = commands(code_blocks(text))
    if args.part == "videos" and not (shutil.which("ffmpeg") and shutil.which("ffprobe")):
        print("skip: ffmpeg is not installed")
        return 77
    ran = 0
    with tempfile.TemporaryDirectory() as root:
        try:
            make_tree(args.source, args.build, root)
            for folder, command in found:
                reason = next((why for rule, why in SKIPS if rule.search(command)), None)
                video = re.search(r"(^|\|\s*)ffmpeg\b", command) is not None
                if reason or video != (args.part == "videos"):
                    if reason:
                        print("not run: `%s`: %s" % (command, reason))
                    continue
                if video:
                    output = command.split()[-1]
                    path = os.path.join(root, folder, output)
                    open(path, "w").close()  # as on a second run
                    if output.endswith("-crt.mp4"):
                        # ffmpeg stops after the excerpt; the capture then
                        # ends on the closed pipe, so only ffmpeg's status
                        # counts.
                        command = command[:-len(output)] + "-frames:v %d %s" % (EXCERPT_FRAMES, output)
                        run(root, folder, command + "; exit ${PIPESTATUS[1]}", pipefail=False)
                    else:
                        run(root, folder, command)
                    check_video(root, path)
                else:
                    run(root, folder, command)
                    run(root, folder, command)
                print("ok: `%s` (in %s)" % (command, folder))
                ran += 1
            if args.part == "commands":
                print("ok: %d build/ paths named in the text exist" % check_paths(text, args.build))
        except (Failure, subprocess.SubprocessError, OSError) as error:
            print("FAIL readme: %s" % error)
            return 1
    if ran == 0:
        print("FAIL readme: no command of README.md was run")
        return 1
    print("ok readme %s: %d commands" % (args.part, ran))
    return 0


if __name__ == "__main__":
    sys.exit(main())
