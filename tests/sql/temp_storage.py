#!/usr/bin/env python3
"""Where the staged database runner keeps temporary data: temporary tables
in memory (no file of their own, however many rows), and the sorts of
GROUP BY and ORDER BY in temporary files as SQLite sorts by default, so
that a large sort takes no more memory than a small one.

usage: temp_storage.py TOVASM STAGE [CASE...]
"""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import case, check, fail, run_cases  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from sqlprog import Program  # noqa: E402
import sqlrun  # noqa: E402

WORK = sqlrun.start("tov-sqltemp-")
ROWS = 400000


def deleted_files(pid):
    """The files process pid holds open that are gone from their
    directory (SQLite's temporary files)."""
    fds = "/proc/%d/fd" % pid
    names = []
    for fd in os.listdir(fds):
        try:
            names.append(os.readlink(os.path.join(fds, fd)))
        except OSError:
            pass
    return [n for n in names if n.endswith(" (deleted)")]


@case
def temporary_tables_in_memory():
    """A temporary table far larger than SQLite's cache for it, filled a row
    per statement, keeps every row and holds no temporary file open."""
    p = Program("temp")
    i, total = p.local("i", "INTEGER"), p.local("total", "DECIMAL(20,0)")
    text = p.local("text", "CHAR(200)")
    p.let(text, "a row " + "x" * 190)
    p.execute("create database temp")
    p.execute("create temp table t (a integer, b char(200))")
    p.let(i, 1)
    top = p.label()
    p.code.append(top + ":")
    p.using(i, text)
    p.insert("insert into t values (?, ?)")
    p.statement("pushLoc i", "pushInt 5000", "oper rts_OpFor", "*jnc " + top)
    p.execute("delete from t where a > 4000")
    p.into(i, total)
    p.select("select count(*), sum(a) from t where b like 'a row%'")
    p.out(i, total)
    p.wait()
    runner = sqlrun.Runner(p)
    check("temp rows", runner.line(), "4000|8002000|")
    if not wait_syscall(runner.proc.pid, ("read",)):
        fail("the program did not wait for its input")
    check("temp files", deleted_files(runner.proc.pid), [])
    runner.go()
    check("temp end", runner.end(), (0, ""))


@case
def sorts_in_files():
    """GROUP BY over many rows takes about the memory of a COUNT over them:
    its sort goes through temporary files."""
    db = os.path.join(WORK, "sorts.db")
    con = sqlite3.connect(db)
    con.execute("create table big (g integer, x integer)")
    con.executemany("insert into big values (?, ?)", ((k * 7919 % 50000, k % 1000) for k in range(ROWS)))
    con.commit()
    con.close()
    sizes = {}
    for name, query in (("count", "select count(*), sum(x) from big"),
                        ("group", "select g, sum(x) from big group by g")):
        p = Program(name)
        g, s, n = p.local("g", "INTEGER"), p.local("s", "INTEGER"), p.local("n", "INTEGER")
        p.local("cu", "ObjectP")
        p.database("sorts")
        p.let(n, 0)
        p.declare("cu", "cu", query)
        p.foreach("cu", [g, s], lambda q: q.statement("pushLoc n", "call0 rts_incr1"))
        p.out(n)
        code, out, err, sizes[name] = sqlrun.run_peak(p)
        check(name + " run", (code, out, err), (0, "1|\n" if name == "count" else "50000|\n", ""))
    if sizes["group"] is not None and sizes["group"] - sizes["count"] > 8 * 1024:
        fail("GROUP BY over %d rows took %d KB more than COUNT" % (ROWS, sizes["group"] - sizes["count"]))


run_cases("all temporary storage cases passed", sqlrun.cases())
