#!/usr/bin/env python3
"""MATCHES and LIKE against SQLite's GLOB and LIKE on generated patterns.

SQLite's GLOB has the same "*", "?" and "[...]" rules (no escape), and its
LIKE with case_sensitive_like and an ESCAPE clause the same "%", "_" and
escape rules (no classes). Trailing blanks do not count in MATCHES and LIKE,
so the oracle gets both texts without them.
"""
import random
import sqlite3
import subprocess
import sys

driver = sys.argv[1]
rng = random.Random(20260101)
db = sqlite3.connect(":memory:")
db.execute("PRAGMA case_sensitive_like = ON")

GLOB_PIECES = ["a", "b", "c", " ", "*", "?", "**", "[ab]", "[^a]", "[a-c]", "[]a]", "[a-]", "[^]b]", "[b"]
LIKE_PIECES = ["a", "b", "c", " ", "%", "_", "%%", "\\%", "\\_", "\\a", "\\\\", "!%"]
TEXT_CHARS = "abc ]-%_\\!"


def gen(pieces, n):
    return [rng.choice(pieces) for _ in range(rng.randint(0, n))]


def text():
    return "".join(rng.choice(TEXT_CHARS) for _ in range(rng.randint(0, 8)))


def instance(pieces, esc):
    """A text that the pattern is likely to match (sometimes mutated)."""
    out = []
    for pc in pieces:
        if pc in ("*", "**", "%", "%%"):
            out.append(text()[: rng.randint(0, 3)])
        elif pc in ("?", "_"):
            out.append(rng.choice(TEXT_CHARS))
        elif pc.startswith("[") and len(pc) > 2:
            out.append(rng.choice("abc]-"))
        elif esc and pc.startswith(esc) and len(pc) == 2:
            out.append(pc[1])
        else:
            out.append(pc)
    t = "".join(out)
    if t and rng.random() < 0.2:
        i = rng.randrange(len(t))
        t = t[:i] + rng.choice(TEXT_CHARS) + t[i + 1:]
    return t


def some_text(pieces, esc):
    return instance(pieces, esc) if rng.random() < 0.6 else text()


def dangling_escape(p, esc):
    i = 0
    while i < len(p):
        if p[i] == esc:
            if i + 1 == len(p):
                return True
            i += 1
        i += 1
    return False


cases = []
for _ in range(6000):
    pieces = gen(GLOB_PIECES, 6)
    p, t = "".join(pieces), some_text(pieces, None)
    want = db.execute("SELECT ? GLOB ?", (t.rstrip(" "), p.rstrip(" "))).fetchone()[0]
    cases.append(("M\t%s\t%s" % (p, t), want))
for _ in range(6000):
    esc = rng.choice(["\\", "!"])
    pieces = gen(LIKE_PIECES, 6)
    p, t = "".join(pieces), some_text(pieces, esc)
    ps = p.rstrip(" ")
    if dangling_escape(ps, esc):
        continue  # a final escape: SQLite refuses it, the 4GL takes it literally
    try:
        want = db.execute("SELECT ? LIKE ? ESCAPE ?", (t.rstrip(" "), ps, esc)).fetchone()[0]
    except sqlite3.OperationalError:
        continue
    cases.append(("L\t%s\t%s\t%s" % (esc, p, t), want))

inp = "".join(c[0] + "\n" for c in cases)
out = subprocess.run([driver], input=inp.encode("latin-1"), capture_output=True, check=True)
got = out.stdout.decode().split()
if len(got) != len(cases):
    sys.exit("driver gave %d answers for %d cases" % (len(got), len(cases)))
bad = [(c, g) for c, g in zip(cases, got) if int(g) != c[1]]
for (line, want), g in bad[:20]:
    print("MISMATCH %r: oracle %d, driver %s" % (line, want, g))
print("%d cases (%d matching), %d mismatches" % (len(cases), sum(c[1] for c in cases), len(bad)))
sys.exit(1 if bad else 0)
