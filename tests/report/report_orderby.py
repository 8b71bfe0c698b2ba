#!/usr/bin/env python3
"""Reports with ORDER BY, run by the staged database runner
(bin/tovrun-sqlite): the rows go through a temporary table of the database
and come back sorted. Outputs are checked byte for byte against the
independent layout model of tests/report/repmodel.py fed rows that Python
sorted, or against the same report fed the Python-sorted rows in external
order; the statement texts against the SQL trace.

Covered: ORDER BY a DESC, b with groups and aggregates; NULL keys below
every value; DECIMAL, MONEY, CHAR, VARCHAR, FLOAT, DATE and DATETIME values
coming back unchanged; two reports with their own tables; a report started
again; FINISH without rows; PRINT of a TEXT value (also through the table);
option -M; every failure of the table that SQLite can produce (the table
or index name taken, the table gone before a PUT or before FINISH, the
database closed half-way through the sorted rows).

usage: report_orderby.py TOVASM STAGE [CASE...]
"""
import decimal
import os
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, assemble_text, case, check, run_cases, start, stop  # noqa: E402
import tovtest  # noqa: E402
import repmodel  # noqa: E402
from repprog import (EVERY_ROW, LAST_ROW, PAGE_HEADER, ROW_BEFORE, after, before,  # noqa: E402
                     finish_code, listing, main_code, row_code, start_code)

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-rob-")
RUNNER = os.path.join(STAGE, "bin", "tovrun-sqlite")
SUM, AVG, MIN, MAX, COUNT = 2, 3, 4, 5, 0
decimal.getcontext().prec = 40  # DECIMAL(30,10) keys


def path(name):
    return os.path.join(WORK, name)


def read(name):
    return open(path(name), "rb").read() if os.path.exists(path(name)) else b"<no file>"


def database(name):
    """P-code of CREATE DATABASE name (a SQLite file in the scratch directory)."""
    return ['pushCon "create database %s"' % name, "call0 sql_F_execute"]


def sql(text):
    return ['pushCon "%s"' % text, "call0 sql_F_execute"]


def run(name, desc, main=None, others=(), args=(), **env):
    """Assembles the program of desc (P_main: main, else a new database,
    then START, rows and FINISH) and runs it with the database runner."""
    if main is None:
        main = database(name) + main_code(desc)
    program = assemble_text(name, listing(desc, main=main, others=others))
    return tovtest.run(list(args) + [program], runner=[RUNNER], **env)


def sort_rows(desc):
    """The rows of desc in the order of its ORDER BY keys: NULL below every
    value, direction 2 descending, CHAR values compared without trailing
    blanks."""
    names = [n for n, _ in desc["params"]]
    keys = [name for _, name in desc["order"]]
    types = {n: repmodel.parse_type(t) for n, t in desc["params"] if n in keys}
    rows = list(desc["rows"])
    for direction, name in reversed(desc["order"]):
        i = names.index(name)

        def key(row, i=i, typ=types[name]):
            v = repmodel.convert(typ, row[i])
            if isinstance(v, str):
                v = v.rstrip(" ")
            return (v is not None, v if v is not None else 0)
        rows.sort(key=key, reverse=direction == 2)
    return rows


def model(desc, **kw):
    """The model's output of desc with its rows sorted by Python."""
    return repmodel.Model(dict(desc, rows=sort_rows(desc))).output(**kw)


def commands(trace):
    """The statement texts of an SQL trace, in order."""
    return [line[len("  COMMAND:"):] for line in trace.split("\n") if line.startswith("  COMMAND:")]


# --- ORDER BY a DESC, b with groups and aggregates ------------------------------------------

sales = [(3, "pear", 5, Decimal("1.50")), (1, "fig", 2, None), (None, "kiwi", 7, Decimal("9.99")),
         (3, "apple", 1, Decimal("-2.25")), (1, None, 4, Decimal("0.10")), (2, "fig", None, Decimal("3")),
         (3, "pear", 6, Decimal("0.50")), (None, None, 1, Decimal("1")), (2, "date", 3, None),
         (1, "fig", 9, Decimal("100.00")), (3, None, 2, Decimal("7.77")), (2, "fig", 8, Decimal("-1"))]
GROUPED = dict(
    params=[("a", "INTEGER"), ("b", "CHAR(6)"), ("q", "INTEGER"), ("d", "DECIMAL(8,2)")],
    rows=sales, order=[(2, "a"), (1, "b")], before={"a": 1, "b": 2}, after={"a": 1, "b": 2},
    aggregates=7, config=[(7, 20), (5, 1), (6, 1), (3, 2)],
    sections={
        PAGE_HEADER: [("print", [("s", "a     b    page"), ("pageno",)])],
        before(1): [("print", [("s", "a = "), ("p", "a")])],
        before(2): [("print", [("s", "  b = "), ("p", "b")])],
        ROW_BEFORE: [("eval", 0, 2, COUNT, ("p", "q")), ("eval", 1, 2, SUM, ("p", "d")),
                     ("eval", 2, 1, SUM, ("p", "q")), ("eval", 3, 1, MAX, ("p", "d")),
                     ("eval", 4, None, AVG, ("p", "d")), ("eval", 5, None, COUNT, ("p", "d")),
                     ("eval", 6, 2, MIN, ("p", "q"))],
        # Rows of equal keys may come in any order: a row prints its keys only.
        EVERY_ROW: [("print", [("s", "    "), ("p", "a"), ("p", "b")])],
        after(2): [("print", [("s", "  count"), ("agg", 0), ("s", " sum"), ("using", ("agg", 1), "-----&.&&"), ("s", " min"),
                              ("agg", 6)])],
        after(1): [("print", [("s", "a total"), ("agg", 2), ("s", " max"), ("agg", 3)])],
        LAST_ROW: [("print", [("s", "avg"), ("using", ("agg", 4), "---&.&&&&"), ("agg", 5)])]})


@case
def grouped():
    desc = dict(GROUPED, start=("file", path("grouped.out")))
    code, out, err = run("grouped", desc, TOVSQLDEBUG="1")
    check("a desc, b: run", (code, out), (0, ""))
    check("a desc, b: output", read("grouped.out"), model(desc))
    check("a desc, b: statements", [c for c in commands(err) if not c.startswith("insert")
                                    and not c.startswith("select")] + sorted(set(
                                        c for c in commands(err) if c.startswith(("insert", "select")))), [
        "create database grouped",
        "create temp table t_r0(par0 INTEGER,par1 CHAR(6),par2 INTEGER,par3 DECIMAL(8,2)) with no log",
        "create index i_r0 on t_r0 (par0 ,par1 )",
        "drop table t_r0",
        "insert into t_r0 values (?,?,?,?) ",
        "select * from t_r0 order by par0 desc ,par1  "])
    # The cursors take their host variables once the table and its index exist.
    at = err.find("COMMAND:create index")
    check("a desc, b: insert cursor after the index",
          0 <= at < err.find("DECLARE status:  0 NAME:s_r0\n  COMMAND:insert into t_r0 values (?,?,?,?) \n"
                             "  USE:n4\n"), True)
    check("a desc, b: select cursor",
          "DECLARE status:  0 NAME:c_r0\n  COMMAND:select * from t_r0 order by par0 desc ,par1  \n  INTO:n4\n"
          in err, True)
    check("a desc, b: every row put and fetched", (err.count("PUT status:  0 NAME:s_r0"),
                                                  err.count("FETCH status:  0 NAME:c_r0"),
                                                  err.count("FETCH status:100 NAME:c_r0")), (12, 12, 1))


# --- values come back unchanged; DECIMAL and CHAR keys in their own order ------------------------

VALUES = dict(
    params=[("d", "DECIMAL(30,10)"), ("c", "CHAR(10)"), ("k", "INTEGER"), ("v", "VARCHAR(12)"),
            ("m", "MONEY(12,4)"), ("f", "FLOAT"), ("sf", "SMALLFLOAT"), ("dt", "DATE"),
            ("ts", "DATETIME(%d)" % (14 << 8 | 0 << 4 | 10)), ("s", "SMALLINT")],
    config=[(7, 40), (5, 0), (6, 0), (3, 0)],
    sections={EVERY_ROW: [("print", [("p", "d"), ("s", "|"), ("p", "c"), ("s", "|"), ("p", "k"), ("s", "|"),
                                     ("p", "v"), ("s", "|"), ("p", "m"), ("s", "|"), ("p", "f"), ("s", "|"),
                                     ("p", "sf"), ("s", "|"), ("p", "dt"), ("s", "|"), ("p", "ts"),
                                     ("s", "|"), ("p", "s"), ("s", "|")])]})
values = [
    (Decimal("10"), "b", 1, "tail   ", Decimal("1234.5678"), Decimal("0.1"), Decimal("2.5"), "03/07/2024",
     "2024-03-07 10:30:15", -32767),
    (Decimal("9"), "  lead", 2, "", Decimal("-0.0001"), Decimal("123456789.125"), Decimal("-0.5"), "12/31/1899",
     "1900-01-01 00:00:00", 32767),
    (Decimal("-12345678901234567890.0123456789"), "B", 3, " x ", Decimal("99999999.9999"),
     Decimal("-123.456"), Decimal("7"), "01/01/0001", "9999-12-31 23:59:59", 0),
    (Decimal("0.0000000001"), "b", 4, None, None, None, None, None, None, None),
    (None, "a", 5, "null d", Decimal("1"), Decimal("2"), Decimal("3"), "02/29/2000", "2000-02-29 12:00:00", 1),
    (Decimal("10.0"), "a", 6, "ten", Decimal("0"), Decimal("0"), Decimal("0"), "06/15/1970",
     "1970-06-15 06:15:00", -1),
    (Decimal("-1.5"), None, 7, "no c", Decimal("-5"), Decimal("-5"), Decimal("-5"), "06/15/1970",
     "1970-06-15 06:15:00", 5),
    (Decimal("9"), "  lead", 8, "tie", Decimal("1"), Decimal("1"), Decimal("1"), "06/15/1970",
     "1970-06-15 06:15:00", 8),
    (Decimal("-10"), "b ", 9, "b blank", Decimal("2"), Decimal("2"), Decimal("2"), "06/15/1970",
     "1970-06-15 06:15:00", 9),
]


@case
def values_unchanged():
    vdesc = dict(VALUES, rows=values, order=[(2, "d"), (1, "c"), (1, "k")], start=("file", path("values.out")))
    code, out, err = run("values", vdesc)
    check("values: run", (code, out, err), (0, "", ""))
    # The oracle: the same report given the rows sorted by Python in external order.
    edesc = dict(VALUES, rows=sort_rows(vdesc), external=vdesc["order"], start=("file", path("external.out")))
    code, out, err = tovtest.run([assemble_text("external", listing(edesc))])
    check("values: external run", (code, out, err), (0, "", ""))
    check("values: unchanged and in order", read("values.out"), read("external.out"))
    check("values: DECIMAL order", [line.split("|")[2].strip() for line in read("values.out").decode().split("\n")
                                    if "|" in line], ["6", "1", "2", "8", "4", "7", "9", "3", "5"])


# --- two reports: t_r0 and t_r1 ---------------------------------------------------------------------

ONE = dict(params=[("w", "CHAR(6)"), ("n", "INTEGER")],
           rows=[("pear", 3), ("apple", 1), (None, 2), ("kiwi", 5), ("date", 4)],
           order=[(1, "w")], config=[(7, 12), (5, 1), (6, 1), (3, 0)],
           sections={PAGE_HEADER: [("print", [("s", "one"), ("pageno",)])],
                     EVERY_ROW: [("print", [("p", "w"), ("p", "n")])]},
           start=("file", path("one.out")))
TWO = dict(params=[("x", "INTEGER"), ("y", "VARCHAR(8)")],
           rows=[(i % 4, "r%d" % i) for i in range(10)], order=[(2, "x"), (2, "y")],
           config=[(7, 8), (5, 0), (6, 0), (3, 1)],
           sections={PAGE_HEADER: [("print", [("s", "two"), ("pageno",)])],
                     EVERY_ROW: [("print", [("p", "x"), ("s", " "), ("p", "y")])]},
           start=("file", path("two.out")))


@case
def two_reports():
    main = database("tworeports") + start_code(ONE["start"]) + start_code(TWO["start"], "rep2")
    for k in range(10):
        if k < len(ONE["rows"]):
            main += row_code(ONE["rows"][k])
        main += row_code(TWO["rows"][k], "rep2")
    main += finish_code("rep2") + finish_code()
    code, out, err = run("tworeports", ONE, main=main, others=[(TWO, "rep2", "rv2")], TOVSQLDEBUG="1")
    check("two reports: run", (code, out), (0, ""))
    check("two reports: first", read("one.out"), model(ONE))
    check("two reports: second", read("two.out"), model(TWO))
    check("two reports: tables", [c for c in commands(err) if c.startswith(("create", "drop"))], [
        "create database tworeports",
        "create temp table t_r0(par0 CHAR(6),par1 INTEGER) with no log", "create index i_r0 on t_r0 (par0 )",
        "create temp table t_r1(par0 INTEGER,par1 VARCHAR(8)) with no log",
        "create index i_r1 on t_r1 (par0 ,par1 )", "drop table t_r1", "drop table t_r0"])


# --- started again; FINISH without rows; -M ------------------------------------------------------


@case
def started_again():
    first = [("x", 9), ("y", 8)]
    main = (database("again") + start_code(ONE["start"]) + sum((row_code(r) for r in first), [])
            + main_code(ONE))
    code, out, err = run("again", ONE, main=main)
    check("started again: run", (code, out, err), (0, "", ""))
    check("started again: the second run only", read("one.out"), model(ONE))


@case
def without_rows():
    empty = path("empty.out")
    main = (database("norows") + start_code(("file", empty)) + finish_code()
            + start_code(ONE["start"]) + finish_code() + main_code(ONE))
    code, out, err = run("norows", ONE, main=main, args=["-M"])
    check("without rows: run", (code, err), (0, ""))
    check("without rows: nothing written", read("empty.out"), b"")
    check("without rows, then rows", read("one.out"), model(ONE))
    counts = {line[:14].strip(): line[14:].split() for line in out.splitlines()}
    check("-M: sort cursors released", (counts.get("SqlCursor"), counts.get("Group")),
          (["0006", "0006"], ["0001", "0001"]))


# --- PRINT of a TEXT value: its file, as PRINT FILE prints one ------------------------------------


@case
def print_text():
    texts = [(2, "second\nline two"), (1, "first"), (3, "")]
    for k, text in texts:
        with open(path("t%d.txt" % k), "w") as f:
            f.write(text)
    for order in ([], [(1, "k")]):
        tdesc = dict(params=[("k", "INTEGER"), ("t", "TEXT")], config=[(7, 14), (5, 0), (6, 0), (3, 0)],
                     sections={EVERY_ROW: [("print", [("s", "row"), ("p", "k"), ("s", ": "), ("p", "t")]),
                                           ("print", [("s", "end")])]},
                     start=("file", path("text.out")))
        if order:
            tdesc["order"] = order
        main = database("text%d" % len(order)) + start_code(tdesc["start"])
        for k, _ in texts:
            main += ["pushMod t", 'pushCon "%s"' % path("t%d.txt" % k), "call0 rts_locateInFile",
                     "pushInt 0", "pushInt %d" % k, "pushMod t", "callRep rep 3"]
        main += finish_code()
        code, out, err = run("text%d" % len(order), tdesc, main=main)
        name = "PRINT TEXT" + (" sorted" if order else "")
        check(name + ": run", (code, out, err), (0, "", ""))
        lines = []
        for k, text in (sorted(texts) if order else texts):
            # The file's lines, each ended; then the PRINT's own line end.
            lines += ["row%11d: %s" % (k, text.split("\n")[0])] + text.split("\n")[1:] if text else \
                ["row%11d: " % k]
            lines += [""] if text else []
            lines += ["end"]
        check(name, read("text.out"), ("\n".join(lines) + "\n" * (15 - len(lines))).encode())


# --- failures ---------------------------------------------------------------------------------------

BASE = dict(ONE, start=("file", path("fail.out")))
rows = [row_code(r) for r in BASE["rows"]]


def error(name, status, main, desc=BASE):
    """The program stops with status, raised by a report statement of P_main
    (db in main: a new database of its own)."""
    program = name.replace(" ", "_").replace("-", "_")
    main = sum((database(program) if part == "db" else [part] for part in main), [])
    code, out, err = run(program, desc, main=main)
    check(name, (code, err), (255, stop("m.4gl", 0, status)))
    return out


def failure(name, status, main, desc=BASE):
    """A case: the program stops with status, as error() says."""
    add_case(name, error, name, status, main, desc)


db = ["db"]
# No database open: the table cannot be made.
failure("no database", -1328, start_code(BASE["start"]))
# The names of the table and of its index are taken.
failure("table name taken", -1328, db + sql("create temp table t_r0 (x integer)") + start_code(BASE["start"]))
failure("index name taken", -1329, db + sql("create temp table x_r0 (x integer)")
        + sql("create index i_r0 on x_r0 (x)") + start_code(BASE["start"]))
# The table goes between two rows, or before FINISH reads it.
failure("table gone before a row", -1330, db + start_code(BASE["start"]) + rows[0] + sql("drop table t_r0")
        + rows[1])
failure("table gone before finish", -1331, db + start_code(BASE["start"]) + rows[0] + rows[1]
        + sql("drop table t_r0") + finish_code())


# The database closed while the sorted rows are read: the report stops with
# an error after the first row instead of ending short as if it were whole.
@case
def read_fails_half_way():
    half = dict(BASE, sections=dict(BASE["sections"]))
    half["sections"][EVERY_ROW] = BASE["sections"][EVERY_ROW] + [("code", sql("close database"))]
    error("read fails half-way", -1331, db + main_code(half), desc=half)
    check("read fails half-way: the first row only", read("fail.out"),
          repmodel.Model(dict(BASE, rows=sort_rows(BASE)[:1])).output(finish=False))


run_cases("all ORDER BY report cases passed", sys.argv[3:])
