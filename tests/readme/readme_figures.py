#!/usr/bin/env python3
"""Holds the figures README.md gives for each machine to what the programs
report: the table of presets (the split slide's length, the refreshes to
the key wait and their seconds) and the opening's figures of the default
machine. Whoever changes what a machine costs sees here which sentence of
the README to update.

usage: readme_figures.py --readme FILE --capture PROGRAM --data FILE

The refreshes to the key wait are the count intro-capture reports. The
slide is read from the refreshes themselves (intro-capture --raw): the
opening picture is held for 300 retrace waits, then the slide is drawn,
then the second picture is held for 120. From the first refresh of the
one held picture to the first of the other, a machine takes the refreshes
the host machine takes there (where drawing takes no time) and those of
the slide. Seconds are
refreshes at 70 a second, given to the precision the README gives them."""
import argparse
import hashlib
import re
import subprocess
import sys

RECORD = 64768  # 64000 Display bytes, 768 palette bytes
OPENING_HELD, SECOND_HELD = 300, 120


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def machine_table(text):
    """{preset: (slide, refreshes, seconds, is_default)} from the table's rows,
    slide as the README writes it ("none" or "687 (9.81 s)")."""
    rows = {}
    for line in text.splitlines():
        m = re.match(r"^\|\s*`([\w-]+)`( \(default\))?\s*\|[^|]*\|\s*([^|]+?)\s*\|"
                     r"\s*(\d+) \(([\d.]+) s\)\s*\|\s*$", line)
        if m:
            rows[m.group(1)] = (m.group(3), int(m.group(4)), m.group(5), bool(m.group(2)))
    check(rows, "README.md has no table of machines")
    return rows


def same_precision(seconds_text, refreshes):
    """refreshes / 70 written with as many decimals as seconds_text has."""
    decimals = len(seconds_text.split(".")[1]) if "." in seconds_text else 0
    return "%.*f" % (decimals, refreshes / 70)


def runs(digests):
    """(first index, length) of each run of equal records."""
    found, start = [], 0
    for i in range(1, len(digests) + 1):
        if i == len(digests) or digests[i] != digests[start]:
            found.append((start, i - start))
            start = i
    return found


def capture(args, machine):
    """The refresh count intro-capture reports, and the slide's refreshes."""
    env = {"PATH": "/usr/bin:/bin"}
    proc = subprocess.Popen([args.capture, "--data", args.data, "--machine", machine,
                             "--raw", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env)
    digests = []
    while True:
        record = proc.stdout.read(RECORD)
        if not record:
            break
        check(len(record) == RECORD, "%s: a short record" % machine)
        digests.append(hashlib.md5(record).digest())
    err = proc.stderr.read().decode(errors="replace")
    check(proc.wait() == 0, "%s: intro-capture exit %d: %s" % (machine, proc.returncode, err))
    m = re.search(r"machine (\S+), (\d+) refreshes", err)
    check(m and m.group(1) == machine, "%s: no count reported: %r" % (machine, err))
    reported = int(m.group(2))
    check(reported == len(digests), "%s: reports %d refreshes, streamed %d"
          % (machine, reported, len(digests)))
    stretches = runs(digests)
    held = next((i for i, (_, n) in enumerate(stretches) if n >= OPENING_HELD), None)
    check(held is not None, "%s: no stretch of the opening picture held" % machine)
    after = next((i for i in range(held + 1, len(stretches))
                  if stretches[i][1] >= SECOND_HELD), None)
    check(after is not None, "%s: no stretch of the second picture held" % machine)
    # From the first refresh of the opening held to the first of the second
    # held: the held waits and the slide. The slide's first refreshes can
    # show the opening picture unchanged still, so the held waits are
    # counted where drawing takes no time: on the host machine.
    return reported, stretches[after][0] - stretches[held][0]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--capture", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()
    try:
        table = machine_table(text)
        defaults = [p for p, row in table.items() if row[3]]
        check(len(defaults) == 1, "the table marks %d presets as the default" % len(defaults))
        check("host" in table, "the table has no row for the host machine")
        _, held = capture(args, "host")
        for preset, (slide_text, refreshes, seconds, _) in table.items():
            reported, span = capture(args, preset)
            slide = span - held
            check(refreshes == reported,
                  "README: %s takes %d refreshes to the key wait; intro-capture reports %d"
                  % (preset, refreshes, reported))
            check(seconds == same_precision(seconds, reported),
                  "README: %s: %s s; %d refreshes are %s s" % (preset, seconds, reported,
                                                               same_precision(seconds, reported)))
            if slide_text == "none":
                check(slide == 0, "README: %s has no slide; it takes %d refreshes"
                      % (preset, slide))
            else:
                m = re.match(r"^(\d+) \(([\d.]+) s\)$", slide_text)
                check(m, "README: %s: slide %r is not 'REFRESHES (SECONDS s)'" % (preset, slide_text))
                check(int(m.group(1)) == slide and m.group(2) == same_precision(m.group(2), slide),
                      "README: %s: slide %s; it takes %d refreshes, %s s"
                      % (preset, slide_text, slide, same_precision(m.group(2), slide)))
            print("ok %s: %d refreshes (%s s), slide %s" % (preset, reported, seconds, slide_text))

        # The opening names the default machine's refreshes and seconds.
        preset = defaults[0]
        _, refreshes, seconds, _ = table[preset]
        opening = text.split("\n## ", 1)[0]
        m = re.search(r"(\d+) of them on the default machine, (?:about )?([\d.]+)\s+seconds",
                      opening.replace("\n", " "))
        check(m, "the README's opening gives no figures for the default machine")
        check((int(m.group(1)), m.group(2)) == (refreshes, seconds),
              "README opening: %s refreshes, %s s; the %s row: %d, %s s"
              % (m.group(1), m.group(2), preset, refreshes, seconds))
        print("ok opening: %d refreshes, %s s on %s" % (refreshes, seconds, preset))
    except (Failure, OSError, subprocess.SubprocessError) as error:
        print("FAIL readme figures: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
