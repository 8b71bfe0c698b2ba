#!/usr/bin/env python3
"""Writes etc/termcap, the termcap file that the runner reads by default,
with one entry for every terminal type of the installed terminfo database
(`toe -a`: ncurses-base and ncurses-term), and its index etc/termcap.idx.

    python3 etc/gen-termcap.py [output]        (default: etc/termcap beside this script)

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
are the terminfo-only fields that infocmp comments out. The runner makes
the same entry at run time for a type the file does not hold
(terminal/tcconvert.cpp): change both together.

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
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

INDEX_RECORD = 80   # bytes of an index record, newline included
INDEX_NAME = 64     # bytes of its name field (the name and at least one blank)

# The layer's names, and the standard ones that would clash with them.
DROP = re.compile(r"^(k[0-9;A-Z]|F[0-9A-Za-z]|rp|hp|ul|ZA|RP|gb|gt|gs|ge|so|se|kf|kg|ki|kj|kh|@7|kD)$")

# Colour numbers of the layer (1-7) as ANSI foreground colours.
ANSI = {1: 33, 2: 35, 3: 31, 4: 36, 5: 32, 6: 34, 7: 30}
ZA = ("\\E[0"
      + "".join(("%%?%%p1%%{%d}%%=%%t;%d" if n == 1 else "%%e%%p1%%{%d}%%=%%t;%d") % (n, c)
                for n, c in ANSI.items())
      + "%;%?%p2%t;7%;%?%p3%t;5%;%?%p4%t;4%;m")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def terminfo(term):
    """The terminfo strings, numbers and flags of term, strings as bytes."""
    caps = {}
    for line in run("infocmp", "-1", "-x", term).splitlines():
        if not line.startswith("\t"):
            continue
        field = line.strip()
        if field.endswith(","):
            field = field[:-1]
        if "=" in field:
            name, value = field.split("=", 1)
            caps[name] = decode_terminfo(value)
        elif "#" in field:
            name, value = field.split("#", 1)
            caps[name] = int(value, 0)
        else:
            caps[field] = True
    return caps


def decode_terminfo(value):
    out = bytearray()
    i = 0
    simple = {"E": 27, "e": 27, "n": 10, "l": 10, "r": 13, "t": 9, "b": 8, "f": 12, "s": 32,
              "^": 94, "\\": 92, ",": 44, ":": 58}
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            d = value[i + 1]
            if d in simple:
                out.append(simple[d])
                i += 2
            elif d.isdigit():
                j = i + 1
                while j < len(value) and j < i + 4 and value[j] in "01234567":
                    j += 1
                v = int(value[i + 1:j], 8)
                out.append(v if v else 0x80)
                i = j
            else:
                out.append(ord(d))
                i += 2
        elif c == "^" and i + 1 < len(value):
            d = value[i + 1]
            out.append(127 if d == "?" else ord(d) & 0x1F)
            i += 2
        else:
            out.append(ord(c))
            i += 1
    # Padding ($<n>) is for slow terminals; the layer sends none.
    return re.sub(rb"\$<[0-9.*/]*>", b"", bytes(out))


def encode_termcap(b):
    named = {27: "\\E", 10: "\\n", 13: "\\r", 9: "\\t", 8: "\\b", 12: "\\f"}
    out = []
    for v in b:
        if v in named:
            out.append(named[v])
        elif v == ord(":"):
            out.append("\\072")
        elif v == ord("\\"):
            out.append("\\\\")
        elif v == ord("^"):
            out.append("\\^")
        elif v < 32:
            out.append("^" + chr(v + 64))
        elif v >= 127:
            out.append("\\%03o" % v)
        else:
            out.append(chr(v))
    return "".join(out)


def termcap_fields(term):
    """Names and the fields of `infocmp -CrT term`, in order."""
    text = run("infocmp", "-CrT", term)
    lines = [l for l in text.splitlines() if not l.startswith("#")]
    joined = "".join(l.strip().rstrip("\\") for l in lines)
    fields, cur, i = [], "", 0
    while i < len(joined):
        c = joined[i]
        if c == "\\" and i + 1 < len(joined):
            cur += joined[i:i + 2]
            i += 2
            continue
        if c == ":":
            fields.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    if cur:
        fields.append(cur)
    names = fields[0]
    caps = [f for f in fields[1:] if f and not f.startswith("..")]
    return names, caps


def cap_name(field):
    m = re.match(r"^(..)", field)
    return m.group(1) if m else field


def entry(term):
    names, fields = termcap_fields(term)
    ti = terminfo(term)
    kept = [f for f in fields if not DROP.match(cap_name(f))]

    def add(name, value):
        if value:
            kept.append("%s=%s" % (name, encode_termcap(value) if isinstance(value, bytes) else value))

    keys = ["k%d" % i for i in range(10)] + ["kA", "kB", "kC", "F4"] + \
        ["k" + chr(c) for c in range(ord("E"), ord("Z") + 1)]
    for n, name in enumerate(keys, start=1):
        add(name, ti.get("kf%d" % n))
    for name, info in [("kf", "knp"), ("kg", "kpp"), ("ki", "kich1"), ("kD", "kdch1"),
                       ("kh", "khome"), ("@7", "kend")]:
        add(name, ti.get(info))
    rev = ti.get("rev") or ti.get("smso")
    add("so", rev)
    if ti.get("rmso") and ti.get("smso") == rev:
        add("se", ti.get("rmso"))
    elif rev == b"\x1b[7m":
        add("se", b"\x1b[27m")
    add("ul", ti.get("smul"))
    acs = ti.get("acsc", b"")
    pairs = {acs[i]: acs[i + 1] for i in range(0, len(acs) - 1, 2)}
    if all(ord(c) in pairs for c in "lmkjqxwvtun"):
        add("gs", "\\E(0")
        add("ge", "\\E(B")
        add("gb", bytes(pairs[ord(c)] for c in "lmkjqx"))
        add("gt", bytes(pairs[ord(c)] for c in "wvtun"))
    if ti.get("colors", 0) >= 8:
        add("ZA", ZA)
    if ti.get("rep"):
        add("RP", encode_termcap(ti["rep"]))
    flags = sorted(f for f in kept if "=" not in f and "#" not in f)
    nums = sorted(f for f in kept if "#" in f and "=" not in f)
    strs = sorted(f for f in kept if "=" in f)
    out = [names + ":\\"]
    line = "\t:"
    for group in (flags, nums, strs):
        for f in group:
            piece = f + ":"
            if len(line) + len(piece) > 76 and line != "\t:":
                out.append(line + "\\")
                line = "\t:"
            line += piece
        if line != "\t:":
            out.append(line + "\\")
            line = "\t:"
    out[-1] = out[-1][:-1]
    text = "\n".join(out) + "\n"
    assert len(text) < 4000, term
    return text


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
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "termcap")
    version = run("infocmp", "-V").strip()
    head = ["# Termcap entries of the tov4gl run-time.",
            "#",
            "# Made by etc/gen-termcap.py from the terminfo database of %s:" % version,
            "# each entry is `infocmp -CrT <terminal>` completed with the capabilities",
            "# that the run-time names in its own way (see the generator's head). Do not",
            "# edit by hand: change the generator and run it again.",
            "#"]
    with ThreadPoolExecutor(4) as pool:
        body = "\n".join(pool.map(entry, terminals()))
    text = "\n".join(head) + "\n" + body
    write(target, text.encode("latin-1"))
    write(target + ".idx", index(text))


if __name__ == "__main__":
    main()
