#!/usr/bin/env python3
"""Writes etc/termcap, the termcap file that the runner reads by default,
with one entry for every terminal type of the installed terminfo database
(`toe -a`: ncurses-base and ncurses-term), and its index etc/termcap.idx.

    python3 etc/gen-termcap.py TERMDRIVE [output]   (default: etc/termcap beside this script)

TERMDRIVE is the terminal layer's test driver of a build
(build/tests/terminal/termdrive): its mode --convert makes each entry with
the runner's own converter (terminal/tcconvert.cpp), the one that makes
the entry of a type the file lacks at run time, so the file and the runner
never differ. The test terminal_termcap_shipped remakes the file this way
and compares it with the shipped one.

Each entry starts from the ncurses terminfo database as `infocmp -CrT`
translates it to termcap, and is completed with the capabilities that the
run-time's terminal layer names in its own way:

  k0-k9     function keys F1-F10     kA-kC, F4, kE-kT  F11-F30   kU-kZ  F31-F36
            (F14 takes its standard name F4, because kD is the Delete key)
  kf kg     next page, previous page  ki insert   kD delete   kh home   @7 end
  so se     reverse on and off        ul underline on
  gs ge     line graphics on and off (the DEC special graphics set in G0)
  gb        box pieces: upper-left, bottom-left, upper-right, bottom-right,
            horizontal, vertical      gt  junctions: top, bottom, left and
            right tee, cross (both in the DEC graphics set)
  ZA        colour and attributes, parameters p1 colour (1 yellow, 2 magenta,
            3 red, 4 cyan, 5 green, 6 blue, 7 black), p2 reverse, p3 blink,
            p4 underline (terminals with colours)
  RP        the character p1 repeated p2 times (where the terminal can)

The standard termcap names that the layer uses otherwise (the ncurses
function keys k1-k;, kA-kZ and F1-Fr, and rp, hp, ul, ZA) are dropped, as
are the terminfo-only fields that infocmp comments out.

The index lets the runner find an entry without reading the file: a head
record "termcap-index <size of the termcap file>" and then one record per
name of every entry (the names before the first ":", separated by "|";
the first entry holding a name wins, as for a search of the file), sorted
by the bytes of the name, each the name, blanks, the entry's byte offset in
the file, blanks and a newline, INDEX_RECORD bytes in all. Names of
INDEX_NAME bytes or more are left out: the runner searches the file for
those.
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

INDEX_RECORD = 80   # bytes of an index record, newline included
INDEX_NAME = 64     # bytes of its name field (the name and at least one blank)
ENTRY_MAX = 4000    # bytes of an entry, below the reader's buffer of 4096
WORKERS = 2         # converters run side by side
VERSION_LINE = "# Made by etc/gen-termcap.py from the terminfo database of %s:"


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout.decode("latin-1")


def entries(driver, names):
    """The entries of the names, each as the file writes it, in order."""
    out = run(driver, "--convert", *names)
    found = []
    for text in out.split("\n"):
        if not text:
            continue
        if found and found[-1].endswith("\\"):
            found[-1] += "\n" + text
        else:
            found.append(text)
    assert len(found) == len(names), "%d entries for %d names" % (len(found), len(names))
    for name, text in zip(names, found):
        assert len(text) + 1 < ENTRY_MAX, "the entry of %s is too long for the reader" % name
    return [text + "\n" for text in found]


def terminals():
    """Every terminal type of the installed database, each once."""
    names = set()
    for line in run("toe", "-a").splitlines():
        if line.strip() and not line.startswith("#"):
            names.add(line.split()[0])
    return sorted(names)


def index(text):
    """The index of the termcap text (see the head of this script)."""
    data = text.encode("latin-1")
    first = {}
    offset = 0
    for line in data.splitlines(keepends=True):
        if line[:1] not in (b"\t", b" ", b"#", b"\n", b""):
            names = line.split(b":", 1)[0]
            for name in names.split(b"|"):
                if name and len(name) < INDEX_NAME:
                    first.setdefault(name, offset)
        offset += len(line)
    width = INDEX_RECORD - INDEX_NAME - 1
    head = b"termcap-index %d" % len(data)
    records = [head.ljust(INDEX_RECORD - 1) + b"\n"]
    for name in sorted(first):
        records.append(name.ljust(INDEX_NAME) + (b"%d" % first[name]).ljust(width) + b"\n")
    assert all(len(r) == INDEX_RECORD for r in records)
    return b"".join(records)


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    driver = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "termcap")
    version = run("infocmp", "-V").strip()
    head = ["# Termcap entries of the tov4gl run-time.",
            "#",
            VERSION_LINE % version,
            "# each entry is `infocmp -CrT <terminal>` completed with the capabilities",
            "# that the run-time names in its own way (see the generator's head). Do not",
            "# edit by hand: change the generator and run it again.",
            "#"]
    names = terminals()
    chunks = [names[i::WORKERS] for i in range(WORKERS)]
    with ThreadPoolExecutor(WORKERS) as pool:
        made = list(pool.map(lambda chunk: entries(driver, chunk), chunks))
    by_name = {}
    for chunk, texts in zip(chunks, made):
        by_name.update(zip(chunk, texts))
    body = "\n".join(by_name[name] for name in names)
    text = "\n".join(head) + "\n" + body
    write(target, text.encode("latin-1"))
    write(target + ".idx", index(text))


if __name__ == "__main__":
    main()
