#!/usr/bin/env python3
"""Report programs run by the staged runner, their output files checked
byte for byte against the independent model of tests/report/repmodel.py:
page lengths and margins, headers and trailers, PAGENO and LINENO, the
PRINT forms, SKIP, NEED, SKIP TO TOP OF PAGE, WORDWRAP, PRINT FILE, groups
on two keys with every aggregate, NULLs.

usage: report_layout.py TOVASM STAGE [CASE...]
"""
import os
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, assemble_text, check, run, run_cases, start  # noqa: E402
import repmodel  # noqa: E402
from repprog import (EVERY_ROW, FIRST_HEADER, LAST_ROW, PAGE_HEADER, ROW_BEFORE,  # noqa: E402
                     TRAILER, after, before, listing)

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-rep-")


def path(name):
    return os.path.join(WORK, name)


def report(name, desc, env=None, model_env=None):
    """Runs the description to the file name.out; compares with the model."""
    out = path(name + ".out")
    desc = dict(desc, start=("file", out))
    program = assemble_text(name, listing(desc))
    code, so, se = run([program], **(env or {}))
    check(name + ": run", (code, so, se), (0, "", ""))
    got = open(out, "rb").read() if os.path.exists(out) else b"<no file>"
    want = repmodel.Model(desc, **(model_env or {})).output()
    check(name, got, want)
    return got


def layout(name, desc, **kw):
    """A case: the report name run and compared with the model."""
    add_case(name, report, name, desc, **kw)


ROW = [("print", [("p", "n"), ("s", " line"), ("lineno",)])]
HEADER = [("print", [("s", "Page"), ("pageno",)])]
numbered = [(i,) for i in range(1, 131)]

# The default page (66 lines, margins 3, left margin 5): 60 lines counted
# from the top margin; a one-line header leaves 56 rows per page.
layout("default page", dict(params=[("n", "INTEGER")], rows=numbered,
                            sections={PAGE_HEADER: HEADER, EVERY_ROW: ROW}))

# Without any header the 61st line starts a new page; LINENO counts from the top.
layout("no header", dict(params=[("n", "INTEGER")], rows=numbered[:65], sections={EVERY_ROW: ROW}))

# Small pages, a trailer of two lines, margins changed; FIRST PAGE HEADER.
small = [(7, 14), (5, 2), (6, 1), (3, 0), (10, 2), (12, 0)]
trailer = [("print", [("s", "-- end of page"), ("pageno",)]), ("print", [("s", "~")])]
layout("trailer", dict(params=[("n", "INTEGER")], rows=numbered[:30], config=small,
                       sections={FIRST_HEADER: [("print", [("s", "FIRST")]), ("print", [("s", "=====")])],
                                 PAGE_HEADER: HEADER, EVERY_ROW: ROW, TRAILER: trailer}))

# A top-of-page character: a form feed instead of the bottom margin, with
# and without a trailer; "^L" is a form feed too, "x" itself.
for top, ts in (("\\f", 0), ("\\f", 2), ("^L", 0), ("x", 0), ("\\q", 0)):
    layout("top of page %r ts %d" % (top, ts),
           dict(params=[("n", "INTEGER")], rows=numbered[:25],
                config=[(7, 10), (5, 1), (6, 2), (3, 1), (8, top), (10, ts)],
                sections={PAGE_HEADER: HEADER, EVERY_ROW: ROW, TRAILER: trailer if ts else []}))

# No margins at all, and a page too short for its margins (every row ends a page).
layout("no margins", dict(params=[("n", "INTEGER")], rows=numbered[:20], config=[(7, 6), (5, 0), (6, 0), (3, 0)],
                          sections={PAGE_HEADER: HEADER, EVERY_ROW: ROW}))
layout("page shorter than margins", dict(params=[("n", "INTEGER")], rows=numbered[:4],
                                         config=[(7, 4), (5, 3), (6, 3)],
                                         sections={PAGE_HEADER: HEADER, EVERY_ROW: ROW}))

# PRINT forms: COLUMN, SPACES, USING, CLIPPED, ";" then more of the line,
# single values and a line end of its own, CHAR, VARCHAR, DECIMAL, NULLs,
# numbers wider than their width; ASCII 0 becomes a byte 0, while the same
# four characters printed as data stay as they are.
forms = [
    ("print", [("p", "c"), ("col", 12), ("p", "v"), ("s", "|"), ("clip", ("p", "c")), ("s", "|")]),
    ("print", [("p", "n"), ("sp", 3), ("p", "d"), ("using", ("p", "d"), "-----&.&&"),
               ("using", ("p", "n"), "<<<<<&"), ("using", ("p", "n"), "##,###")], False),
    ("print", [("s", " tail")]),
    ("print1", ("s", "one")), ("print1", ("p", "n")), ("flush",),
    ("print", [("s", "A"), ("ascii", 0), ("s", "B"), ("s", "\\0x0"), ("ascii", 66), ("col", 3), ("s", "x")]),
    ("print", [("col", 120), ("s", "far right")]),
    ("print", []),
]
layout("print forms", dict(
    params=[("c", "CHAR(8)"), ("v", "VARCHAR(10)"), ("n", "INTEGER"), ("d", "DECIMAL(8,2)")],
    rows=[("abc", "xy", 12345, Decimal("-3.5")), (None, None, None, None),
          ("long text", "", -7, Decimal("123456.78")), ("  lead", "v v ", 1234567, Decimal("0.004"))],
    config=[(7, 30), (3, 2)], sections={EVERY_ROW: forms}))

# SKIP (a pending line counts as one), SKIP up to the page end, NEED with
# and without room, NEED taller than a page, SKIP TO TOP OF PAGE whose held
# header is printed with the next line, or dropped at the end.
layout("skip need top", dict(
    params=[("n", "INTEGER")], rows=numbered[:24], config=[(7, 16), (5, 1), (6, 1), (3, 1), (11, 1)],
    sections={PAGE_HEADER: HEADER,
              EVERY_ROW: [("print", [("p", "n")], False), ("skip", 2), ("need", 4),
                          ("print", [("s", "after need"), ("lineno",)]), ("need", 40)],
              ROW_BEFORE: [],
              LAST_ROW: [("print", [("s", "last")]), ("skip", 30)]}))
layout("skip to top", dict(
    params=[("g", "INTEGER"), ("n", "INTEGER")], rows=[(i // 3, i) for i in range(14)],
    external=[(1, "g")], before={"g": 1}, after={"g": 1},
    config=[(7, 20), (5, 2), (6, 1), (3, 0), (11, 2)],
    sections={PAGE_HEADER: [("print", [("s", "head"), ("pageno",), ("lineno",)]), ("print", [("s", "----")])],
              before(1): [("top",), ("print", [("s", "group"), ("p", "g")])],
              EVERY_ROW: [("print", [("p", "n"), ("lineno",)])],
              after(1): [("print", [("s", "end group")])],
              LAST_ROW: [("top",)]}))

# WORDWRAP: three three-letter words with room 7; the right margin of the
# OUTPUT section or of the statement; a word longer than the room; no room
# at all (the value is kept whole); a value that fits; a NULL.
words = "abc def ghi"
prose = "the quick brown fox jumps over the lazy dog again and again antidisestablishmentarianism end"
layout("wordwrap", dict(
    params=[("t", "VARCHAR(200)"), ("c", "CHAR(20)"), ("n", "INTEGER")],
    rows=[(words, "x y", 1), (prose, "fits", 2), (None, None, 3)],
    config=[(7, 40), (5, 0), (6, 0), (3, 2), (4, 9)],
    sections={EVERY_ROW: [("ww", ("p", "t")), ("print", [("s", "|")]),
                          ("print", [("s", "> ")], False), ("ww", ("p", "t"), 30), ("print", [("s", "<")]),
                          ("print", [("col", 30)], False), ("ww", ("p", "t"), 20), ("print", [("s", "!")]),
                          ("ww", ("p", "c"), 8), ("ww", ("p", "n"), 8), ("print", [])]}))

# A value that holds line ends counts as that many lines, also across a
# page end.
layout("multi-line values", dict(
    params=[("t", "VARCHAR(100)")], rows=[("one\ntwo\nthree",)] * 6 + [("\n\n",)] * 2,
    config=[(7, 9), (5, 1), (6, 1), (3, 3), (10, 1)],
    sections={PAGE_HEADER: HEADER, EVERY_ROW: [("print", [("s", "> "), ("p", "t"), ("lineno",)])],
              TRAILER: [("print", [("s", "trailer")])]}))

# A page header taller than the page: printed whole, no endless recursion.
layout("tall header", dict(
    params=[("n", "INTEGER")], rows=numbered[:5], config=[(7, 6), (5, 1), (6, 1)],
    sections={PAGE_HEADER: [("print", [("s", "h%d" % i)]) for i in range(8)], EVERY_ROW: ROW}))

# PRINT FILE: lines longer than 255 and than 4096 bytes stay whole, a NUL
# byte is dropped, a last line without its newline is printed; across a
# page end the header comes first.
long_line = "L" * 300 + "M" * 5000
with open(path("printed.txt"), "wb") as f:
    f.write(b"first\n" + long_line.encode() + b"\n\nwith\0nul\n\\0x0 stays\nno newline")
layout("print file", dict(
    params=[("n", "INTEGER")], rows=numbered[:3], config=[(7, 12), (5, 1), (6, 1), (3, 1)],
    sections={PAGE_HEADER: HEADER, EVERY_ROW: [("printfile", path("printed.txt")), ("print", [("p", "n")])]}))

# Groups on two keys with every aggregate, a condition, NULL values and
# NULL keys, report-wide aggregates at the last row.
sales = [("east", "a", 10, Decimal("1.50")), ("east", "a", 20, None), ("east", "b", 30, Decimal("2.25")),
         ("west", "a", None, Decimal("4.00")), ("west", "a", 5, Decimal("-1.00")),
         ("west", "c", 7, Decimal("0.30")), (None, None, 1, Decimal("9.99")), (None, None, 2, None),
         (None, "z", None, None), ("zulu", "z", 32000, Decimal("100.00")), ("zulu", "z", 32000, Decimal("0.01"))]
SUM, AVG, MIN, MAX, COUNT = 2, 3, 4, 5, 0
agg_eval = [("eval", 0, 2, COUNT, ("p", "q")), ("eval", 1, 2, SUM, ("p", "q")), ("eval", 2, 2, AVG, ("p", "a")),
            ("eval", 3, 2, MIN, ("p", "a")), ("eval", 4, 2, MAX, ("p", "q")),
            ("eval", 5, 1, SUM, ("p", "a")), ("eval", 6, 1, COUNT, ("p", "a")),
            ("eval", 7, 1, SUM, ("p", "q"), ("gt", ("p", "q"), ("i", 6))),
            ("eval", 8, None, SUM, ("p", "q")), ("eval", 9, None, AVG, ("p", "q")),
            ("eval", 10, None, MIN, ("p", "r")), ("eval", 11, None, MAX, ("p", "r")),
            ("eval", 12, None, COUNT, ("p", "q"))]
groups = dict(
    params=[("r", "CHAR(5)"), ("s", "CHAR(2)"), ("q", "INTEGER"), ("a", "DECIMAL(8,2)")],
    rows=sales, external=[(1, "r"), (1, "s")], before={"r": 1, "s": 2}, after={"r": 1, "s": 2},
    aggregates=13, config=[(7, 24), (5, 1), (6, 1), (3, 1)],
    sections={
        PAGE_HEADER: [("print", [("s", "region sub  qty amount")])],
        before(1): [("print", [("s", "region "), ("p", "r")])],
        before(2): [("print", [("s", "  sub "), ("p", "s")])],
        ROW_BEFORE: agg_eval,
        EVERY_ROW: [("print", [("s", "    "), ("p", "q"), ("p", "a")])],
        after(2): [("print", [("s", "  count"), ("agg", 0), ("s", " sum"), ("agg", 1),
                              ("s", " avg"), ("using", ("agg", 2), "---&.&&"),
                              ("s", " min"), ("using", ("agg", 3), "---&.&&"), ("s", " max"), ("agg", 4)])],
        after(1): [("print", [("s", "region total"), ("using", ("agg", 5), "-----&.&&"), ("agg", 6),
                              ("s", " big"), ("agg", 7)])],
        LAST_ROW: [("print", [("s", "total"), ("agg", 8), ("using", ("agg", 9), "------&.&&&"),
                              ("s", "["), ("agg", 10), ("s", "]["), ("agg", 11), ("s", "]"), ("agg", 12)])]})
layout("groups and aggregates", groups)

# With "Report.aggregateZero" a group's aggregates read 0 after their AFTER
# GROUP (a CHAR keeps its last value); without it NULL.
with open(path("zero.profile"), "w") as f:
    f.write("Report.aggregateZero = 1\n")
zero = dict(groups, sections=dict(groups["sections"]))
zero["sections"][before(2)] = [("print", [("s", "  sub "), ("p", "s"), ("s", " before:"), ("agg", 0),
                                          ("agg", 1), ("using", ("agg", 5), "---&.&&")])]
zero["sections"][ROW_BEFORE] = agg_eval + [("eval", 13, 1, MIN, ("p", "s"))]
zero["sections"][before(1)] = [("print", [("s", "region "), ("p", "r"), ("s", " min sub "), ("agg", 13)])]
zero["aggregates"] = 14
layout("aggregate zero", zero, env={"TOVPROFILE": path("zero.profile")}, model_env={"aggregate_zero": True})
layout("aggregate null", zero)

# A SUM of SMALLINT values beyond 32767 is not cut to 16 bits.
layout("smallint sum", dict(
    params=[("v", "SMALLINT")], rows=[(30000,), (30000,), (-5,), (None,)], aggregates=1,
    sections={ROW_BEFORE: [("eval", 0, None, SUM, ("p", "v"))], EVERY_ROW: [("print", [("p", "v")])],
              LAST_ROW: [("print", [("s", "sum"), ("agg", 0)])]}))

run_cases("all report layout cases passed", sys.argv[3:])
