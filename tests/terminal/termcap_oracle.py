#!/usr/bin/env python3
"""The termcap reader, the converted entries and the expansion languages
against ncurses, as an independent oracle: every byte the layer is compared
with is one that ncurses' own programs and library produce (captoinfo, tic,
tput, and its library through Python's curses module), never one decoded
by this test.

- the shipped file read by the layer and by ncurses' own termcap parser (tic
  compiles the entries, its library reads them back): every standard
  capability of every entry gives the same bytes;
- the capabilities the layer names in its own way (function and editing
  keys, reverse, underline) hold the bytes of their terminfo capabilities
  in the system's database;
- the entries' cursor motions expanded by the layer and by `tput cup` of the
  same terminal in the terminfo database;
- the stack language on the parameterised strings of the terminfo database
  (sgr, colours, motions) against `tput`.

    termcap_oracle.py DRIVER     (TOVDIR: the staged tree)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from needtools import need, unittest_main  # noqa: E402

DRIVER = None
SHIPPED = os.path.join(os.environ.get("TOVDIR", ""), "etc", "termcap")
TERMS = ["xterm", "xterm-256color", "screen", "screen-256color", "tmux", "tmux-256color",
         "linux", "vt100", "vt220", "rxvt-unicode-256color", "ansi", "kitty", "alacritty",
         "putty-256color", "st-256color", "wy60"]

# The layer's own names and the terminfo capabilities they hold: F1-F36
# (F14 under F4), the editing keys, underline.
FUNCTION_KEYS = ["k%d" % i for i in range(10)] + ["kA", "kB", "kC", "F4"] + \
    ["k" + chr(c) for c in range(ord("E"), ord("Z") + 1)]
LAYER_NAMES = dict({name: "kf%d" % n for n, name in enumerate(FUNCTION_KEYS, start=1)},
                   kf="knp", kg="kpp", ki="kich1", kD="kdch1", kh="khome", ul="smul")
LAYER_NAMES["@7"] = "kend"


def run(args, stdin=None, env=None):
    return subprocess.run(args, input=stdin, capture_output=True, check=False, env=env).stdout


def without_padding(value):
    """The layer sends no padding ($<...>)."""
    return re.sub(rb"\$<[0-9.*/]*>", b"", value)


# Run in a process of its own per terminal (curses sets up one terminal
# per process): the string capabilities named on the command line, as
# ncurses' library reads them from the compiled entry.
NCURSES_STRINGS = """
import curses, json, sys
curses.setupterm(sys.argv[1], 1)
found = {}
for name in sys.argv[2:]:
    value = curses.tigetstr(name)
    if value is not None:
        found[name] = value.hex()
print(json.dumps(found))
"""


def ncurses_strings(term, names, terminfo=None):
    """{terminfo name: bytes} of term's string capabilities as ncurses
    reads them, from the database directory terminfo (else the system's)."""
    env = {k: v for k, v in os.environ.items() if k not in ("TERMCAP", "TERMINFO_DIRS")}
    if terminfo:
        env["TERMINFO"] = terminfo
    out = run([sys.executable, "-c", NCURSES_STRINGS, term] + list(names), env=env)
    return {k: bytes.fromhex(v) for k, v in json.loads(out or b"{}").items()}


def terminfo_fields(source):
    """{first name: {cap: value as written}} of terminfo source (one
    capability a line); values stay as ncurses wrote them."""
    entries, cur = {}, None
    for line in source.splitlines():
        if not line or line.startswith("#"):
            continue
        if not line[0].isspace():
            cur = entries.setdefault(line.split("|")[0].rstrip(","), {})
            continue
        field = line.strip().rstrip(",")
        for sep in "=#":
            if sep in field:
                k, v = field.split(sep, 1)
                cur[k] = v
                break
        else:
            cur[field] = True
    return entries


def entry_blocks(text):
    """{first name: entry text} of a termcap file, comments left out."""
    blocks = {}
    for block in text.split("\n\n"):
        block = "\n".join(line for line in block.split("\n") if not line.startswith("#"))
        if block.strip():
            blocks[re.split(r"[|:]", block, 1)[0]] = block
    return blocks


def termcap_entries(text):
    """{first name: [capability fields]} of a termcap file."""
    entries = {}
    for name, block in entry_blocks(text).items():
        fields = re.split(r"(?<!\\):", block.replace("\\\n", "").strip())
        entries[name] = [f.strip() for f in fields[1:] if f.strip()]
    return entries


def name_map(names):
    """Termcap name -> terminfo name, as ncurses' termcap parser maps them:
    each name given a string of its own, found again in captoinfo's output."""
    lines = ["n%d:%s=\\E[%dz:" % (i, n, i) for i, n in enumerate(names)]
    with tempfile.NamedTemporaryFile("w", suffix=".tc", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        info = terminfo_fields(run(["captoinfo", "-1", f.name]).decode("latin-1"))
    finally:
        os.unlink(f.name)
    out = {}
    for i, n in enumerate(names):
        for k, v in info.get("n%d" % i, {}).items():
            if v == "\\E[%dz" % i:
                out[n] = k
    return out


def compiled(entries, into):
    """The termcap entries compiled by tic into the terminfo directory into."""
    source = os.path.join(into, "entries.tc")
    with open(source, "w", encoding="latin-1") as f:
        f.write("\n".join(entries) + "\n")
    subprocess.run(["tic", "-x", "-o", os.path.join(into, "db"), source], capture_output=True,
                   check=True)
    return os.path.join(into, "db")


def ours(term, ids):
    env = dict(os.environ, TERMCAP=SHIPPED)
    res = {}
    for line in run([DRIVER, "--caps", term] + ids, env=env).decode().splitlines():
        parts = line.split()
        if parts[1] == "s":
            res[parts[0]] = b"" if parts[2] == "." else bytes.fromhex(parts[2])
        elif parts[1] == "n":
            res[parts[0]] = int(parts[2])
        elif parts[1] == "f":
            res[parts[0]] = True
    return res


class Reader(unittest.TestCase):
    def test_shipped_entries_read_alike(self):
        with open(SHIPPED, encoding="latin-1") as f:
            text = f.read()
        caps = termcap_entries(text)
        # Every type of the installed database has its entry.
        installed = {line.split()[0] for line in run(["toe", "-a"]).decode().splitlines()
                     if line.strip()}
        self.assertEqual(sorted(caps), sorted(installed))
        names = sorted({re.match(r"^(..)", f).group(1) for fs in caps.values() for f in fs})
        mapping = name_map(names)
        blocks = entry_blocks(text)
        work = tempfile.mkdtemp(prefix="tov-tcoracle-")
        self.addCleanup(shutil.rmtree, work, True)
        db = compiled([blocks[term] for term in TERMS], work)
        compared = 0
        for term in TERMS:
            ids = sorted({re.match(r"^(..)", f).group(1) for f in caps[term]})
            got = ours(term, ids)
            # tic makes padding of termcap's delays (dC, dT ...); the
            # layer sends none.
            want = {k: without_padding(v) for k, v in
                    ncurses_strings(term, sorted(set(mapping.values())), db).items()}
            for tc_name in ids:
                ti_name = mapping.get(tc_name)
                field = next(f for f in caps[term] if f.startswith(tc_name))
                if not ti_name or "%" in field:
                    continue  # not a string of ncurses; parameterised strings below
                with self.subTest(term=term, cap=tc_name):
                    self.assertEqual(got.get(tc_name), want.get(ti_name))
                compared += 1
        self.assertGreater(compared, 400)

    def test_layer_names_hold_the_terminfo_strings(self):
        compared = 0
        for term in TERMS:
            got = ours(term, sorted(LAYER_NAMES) + ["so"])
            want = ncurses_strings(term, sorted(LAYER_NAMES.values()) + ["rev", "smso"])
            want = {k: without_padding(v) for k, v in want.items() if v}
            for name, info in sorted(LAYER_NAMES.items()) + [("so", "rev" if "rev" in want
                                                                else "smso")]:
                with self.subTest(term=term, cap=name, terminfo=info):
                    self.assertEqual(got.get(name), want.get(info))
                compared += name in got
        self.assertGreater(compared, 200)

    def test_index_names_every_entry(self):
        """The index beside the shipped file: fixed records sorted by name,
        each at the offset of the first entry holding that name, every name
        of every entry listed (but those too long for a record, which the
        reader searches the file for)."""
        with open(SHIPPED, "rb") as f:
            data = f.read()
        with open(SHIPPED + ".idx", "rb") as f:
            index = f.read()
        self.assertEqual(len(index) % 80, 0)
        records = [index[i:i + 80] for i in range(0, len(index), 80)]
        self.assertEqual(records[0].split()[:2], [b"termcap-index", b"%d" % len(data)])
        listed = [(r[:64].rstrip(b" "), int(r[64:])) for r in records[1:]]
        self.assertEqual([n for n, _ in listed], sorted(n for n, _ in listed))
        first, offset = {}, 0
        for line in data.splitlines(keepends=True):
            if line[:1] not in (b"\t", b"#", b"\n"):
                for name in line.split(b":", 1)[0].split(b"|"):
                    if name and len(name) < 64:
                        first.setdefault(name, offset)
            offset += len(line)
        self.assertEqual(dict(listed), first)

    def test_cursor_motion_like_tput(self):
        env = dict(os.environ, TERMCAP=SHIPPED)
        for term in TERMS:
            for line, col in [(0, 0), (4, 9), (23, 79), (99, 199), (9, 10)]:
                with self.subTest(term=term, at=(line, col)):
                    got = run([DRIVER, "--goto", term, str(line), str(col)], env=env).decode().strip()
                    want = run(["tput", "-T", term, "cup", str(line), str(col)])
                    self.assertEqual(bytes.fromhex(got), want)


# Codes of the stack language; strings with other codes are left out.
SUPPORTED = re.compile(r"%(%|c|d|[23]d|0[23]d|p[0-9]|[PgSG][a-z]|'.'|\{[0-9]+\}|[-+*/m&|^=<>!~i?;te])")


def supported(s):
    rest = SUPPORTED.sub("", s.decode("latin-1"))
    return "%" not in rest and "\\" not in rest and "^" not in rest


class StackLanguage(unittest.TestCase):
    def test_parameterised_strings_like_tput(self):
        caps = {"sgr": [[0, 1, 0, 1, 0, 0, 0, 0, 0], [1, 0, 1, 0, 1, 1, 0, 0, 1],
                        [0, 0, 0, 0, 0, 1, 0, 0, 0]],
                "setaf": [[1], [7], [9], [200]], "setab": [[0], [12], [255]],
                "cup": [[4, 9], [0, 0]], "csr": [[2, 21]], "hpa": [[15]], "vpa": [[3]],
                "cub": [[12]], "ech": [[40]], "rep": [[ord("q"), 30]], "indn": [[2]]}
        terms = TERMS + ["rxvt", "putty", "konsole", "ansi", "cons25", "sun", "wsvt25",
                         "eterm-color", "mach-color", "hurd", "pcansi", "cygwin", "st-256color"]
        cases, wants = [], []
        for term in terms:
            entry = ncurses_strings(term, list(caps))
            for cap, params in caps.items():
                s = without_padding(entry.get(cap, b""))
                if not s or not supported(s):
                    continue
                for p in params:
                    cases.append("%s %s" % (s.hex(), " ".join(map(str, p))))
                    wants.append((term, cap, p, run(["tput", "-T", term, cap] + [str(x) for x in p])))
        got = run([DRIVER, "--expand"], stdin="\n".join(cases).encode() + b"\n").decode().split()
        self.assertEqual(len(got), len(wants))
        self.assertGreater(len(got), 100)
        for (term, cap, p, want), g in zip(wants, got):
            with self.subTest(term=term, cap=cap, params=p):
                self.assertEqual(b"" if g == "." else bytes.fromhex(g), without_padding(want))


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    need("captoinfo", "tic", "tput", "toe", "infocmp")
    unittest_main(verbosity=1)
