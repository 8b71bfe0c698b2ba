#!/usr/bin/env python3
"""The termcap reader and the expansion languages against ncurses, as an
independent oracle:

- the shipped file read by the layer and by ncurses' own termcap parser
  (captoinfo): every standard capability of every entry gives the same bytes,
  numbers and flags;
- the entries' cursor motions expanded by the layer and by `tput cup` of the
  same terminal in the terminfo database;
- the stack language on the parameterised strings of the terminfo database
  (sgr, colours, motions) against `tput`.

    termcap_oracle.py DRIVER     (TOVDIR: the staged tree)
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

DRIVER = None
SHIPPED = os.path.join(os.environ.get("TOVDIR", ""), "etc", "termcap")
TERMS = ["xterm", "xterm-256color", "screen", "screen-256color", "tmux", "tmux-256color",
         "linux", "vt100", "vt220", "rxvt-unicode-256color", "ansi", "kitty", "alacritty",
         "putty-256color", "st-256color", "wy60"]


def run(args, stdin=None, env=None):
    return subprocess.run(args, input=stdin, capture_output=True, check=False, env=env).stdout


def decode_terminfo(value):
    """Bytes of a terminfo source value (what captoinfo prints)."""
    out = bytearray()
    simple = {"E": 27, "e": 27, "n": 10, "l": 10, "r": 13, "t": 9, "b": 8, "f": 12, "s": 32,
              "^": 94, "\\": 92, ",": 44, ":": 58}
    i = 0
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
            out.append(127 if value[i + 1] == "?" else ord(value[i + 1]) & 0x1F)
            i += 2
        else:
            out.append(ord(c))
            i += 1
    return re.sub(rb"\$<[0-9.*/]*>", b"", bytes(out))


def terminfo_entries(source):
    """{first name: {cap: value}} of terminfo source (one capability a line)."""
    entries, cur = {}, None
    for line in source.splitlines():
        if not line or line.startswith("#"):
            continue
        if not line[0].isspace():
            cur = entries.setdefault(line.split("|")[0].rstrip(","), {})
            continue
        field = line.strip().rstrip(",")
        if "=" in field:
            k, v = field.split("=", 1)
            cur[k] = decode_terminfo(v)
        elif "#" in field:
            k, v = field.split("#", 1)
            cur[k] = int(v, 0)
        else:
            cur[field] = True
    return entries


def termcap_entries(text):
    """{first name: [capability fields]} of a termcap file."""
    entries = {}
    for block in text.replace("\\\n", "").split("\n"):
        block = block.strip()
        if not block or block.startswith("#"):
            continue
        fields = re.split(r"(?<!\\):", block)
        entries[fields[0].split("|")[0]] = [f.strip() for f in fields[1:] if f.strip()]
    return entries


def name_map(names):
    """Termcap name -> terminfo name, as ncurses' termcap parser maps them."""
    lines = ["n%d:%s=\\E[%dz:" % (i, n, i) for i, n in enumerate(names)]
    with tempfile.NamedTemporaryFile("w", suffix=".tc", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        info = terminfo_entries(run(["captoinfo", "-1", f.name]).decode("latin-1"))
    finally:
        os.unlink(f.name)
    out = {}
    for i, n in enumerate(names):
        want = b"\x1b[%dz" % i
        for k, v in info.get("n%d" % i, {}).items():
            if v == want:
                out[n] = k
    return out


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
        with open(SHIPPED) as f:
            text = f.read()
        caps = termcap_entries(text)
        # Every type of the installed database has its entry.
        installed = {line.split()[0] for line in run(["toe", "-a"]).decode().splitlines()
                     if line.strip()}
        self.assertEqual(sorted(caps), sorted(installed))
        names = sorted({re.match(r"^(..)", f).group(1) for fs in caps.values() for f in fs})
        mapping = name_map(names)
        info = terminfo_entries(run(["captoinfo", "-1", SHIPPED]).decode("latin-1"))
        compared = 0
        for term in TERMS:
            ids = sorted({re.match(r"^(..)", f).group(1) for f in caps[term]})
            got = ours(term, ids)
            for tc_name in ids:
                ti_name = mapping.get(tc_name)
                field = next(f for f in caps[term] if f.startswith(tc_name))
                if not ti_name or "%" in field:
                    continue  # the layer's own names; parameterised strings below
                want = info[term].get(ti_name)
                if isinstance(want, bytes):
                    want = want.replace(b"\x80", b"\x00")
                with self.subTest(term=term, cap=tc_name):
                    self.assertEqual(got.get(tc_name), want)
                compared += 1
        self.assertGreater(compared, 400)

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
            source = run(["infocmp", "-1", "-x", term]).decode("latin-1")
            if not source:
                continue
            info = terminfo_entries(source)
            entry = next(iter(info.values()))
            for cap, params in caps.items():
                s = entry.get(cap)
                if not isinstance(s, bytes) or not supported(s):
                    continue
                for p in params:
                    cases.append("%s %s" % (s.hex(), " ".join(map(str, p))))
                    wants.append((term, cap, p, run(["tput", "-T", term, cap] + [str(x) for x in p])))
        got = run([DRIVER, "--expand"], stdin="\n".join(cases).encode() + b"\n").decode().split()
        self.assertEqual(len(got), len(wants))
        self.assertGreater(len(got), 100)
        for (term, cap, p, want), g in zip(wants, got):
            with self.subTest(term=term, cap=cap, params=p):
                self.assertEqual(b"" if g == "." else bytes.fromhex(g),
                                 re.sub(rb"\$<[0-9.*/]*>", b"", want))


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    unittest.main(verbosity=1)
