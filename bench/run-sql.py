#!/usr/bin/env python3
"""The SQL run-time against SQLite itself, on a million rows of (INTEGER,
CHAR(20), DECIMAL(10,2), DATE):

  FOREACH     a program of the database runner fetching every row into
              four variables, beside raw sqlite3_step over the same query
              reading every column (bench/sql_raw_step.cpp);
  UNLOAD      the rows to a file, beside the sqlite3 shell's .output and
              SELECT;
  LOAD        that file into an empty table, beside the shell's .import of
              its own file;
  SUM         SELECT SUM over a million DECIMAL(16,2) rows (summed exactly),
              beside the shell's own sum of the same values stored as REAL.

    bench/run-sql.py BUILD_DIR [ROWS]

BUILD_DIR is a build tree with stage/bin/tovrun-sqlite, tools/asm/tovasm
and bench/sql_raw_step. Wall times of whole processes, best of three;
the ratio is the runner's time over SQLite's."""
import datetime
import decimal
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sql"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
from sqlprog import G, Program, V  # noqa: E402
from needtools import need  # noqa: E402

need("sqlite3")  # the peer

BUILD = os.path.abspath(sys.argv[1])
ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
STAGE = os.path.join(BUILD, "stage")
RUNNER = os.path.join(STAGE, "bin", "tovrun-sqlite")
TOVASM = os.path.join(BUILD, "tools", "asm", "tovasm")
RAW = os.path.join(BUILD, "bench", "sql_raw_step")
WORK = tempfile.mkdtemp(prefix="tov-benchsql-")
ENV = dict(os.environ, TOVDIR=STAGE)
QUERY = "select a, b, c, d from t"


def program(p):
    source = os.path.join(WORK, p.name + ".lst")
    with open(source, "w") as fh:
        fh.write(p.listing())
    out = os.path.join(WORK, p.name + ".pzx")
    subprocess.run([TOVASM, source, out], check=True)
    return out


def best_of(cmd, before=None, runs=3, stdin=None):
    """Best wall time in seconds of a command, and its output."""
    best, out = None, None
    for _ in range(runs):
        if before:
            before()
        start = time.perf_counter()
        p = subprocess.run(cmd, cwd=WORK, env=ENV, check=True, capture_output=True, text=True,
                           input=stdin)
        t = time.perf_counter() - start
        best, out = (t, p.stdout) if best is None or t < best else (best, out)
    return best, out


def shell(sql, db="bench.db"):
    return subprocess.run(["sqlite3", os.path.join(WORK, db)], input=sql, check=True, capture_output=True,
                          text=True, cwd=WORK).stdout


# The table, made by the runner, filled in its stored forms by Python.
p = Program("mk")
p.execute("create database bench")
p.execute("create table t (a integer, b char(20), c decimal(10,2), d date)")
p.execute("create table t2 (a integer, b char(20), c decimal(10,2), d date)")
subprocess.run([RUNNER, program(p)], cwd=WORK, env=ENV, check=True)
con = sqlite3.connect(os.path.join(WORK, "bench.db"))
base = datetime.date(2000, 1, 1)
# Decimals as the runner stores them: every digit, no trailing zeros.
con.executemany("insert into t values (?, ?, ?, ?)",
                ((k, "name %d" % k, format(decimal.Decimal("%d.%02d" % (k % 100000, k % 100)).normalize(), "f"),
                  (base + datetime.timedelta(days=k % 9000)).isoformat()) for k in range(ROWS)))
con.commit()
con.close()

results = []

# FOREACH
p = Program("each")
a, b, c, d, n = (p.local("a", "INTEGER"), p.local("b", "CHAR(20)"), p.local("c", "DECIMAL(10,2)"),
                 p.local("d", "DATE"), p.local("n", "INTEGER"))
p.local("cu", "ObjectP")
p.database("bench")
p.let(n, 0)
p.declare("cu", "cu", QUERY)
p.foreach("cu", [a, b, c, d], lambda q: q.statement("pushLoc n", "pushLoc n", "pushInt 1",
                                                    "oper rts_Op2Pl", "assF"))
p.out(n)
each = program(p)
t_each, out = best_of([RUNNER, each])
assert out.strip() == "%d|" % ROWS, out
t_raw, out = best_of([RAW, os.path.join(WORK, "bench.db"), QUERY])
assert out.split()[0] == str(ROWS), out
results.append(("FOREACH", t_each, "raw sqlite3_step", t_raw))

# UNLOAD
p = Program("unload")
p.database("bench")
p.unload("t.unl", "|", QUERY)
p.out(G("sqlca.sqlerrd[3]"))
unload = program(p)
t_unload, out = best_of([RUNNER, unload])
assert out.strip() == "%d|" % ROWS, out
t_output, _ = best_of(["sqlite3", os.path.join(WORK, "bench.db")],
                      stdin=".mode list\n.separator |\n.output t.txt\n%s;\n" % QUERY)
results.append(("UNLOAD", t_unload, "sqlite3 .output + SELECT", t_output))

# LOAD
p = Program("load")
p.database("bench")
p.load("t.unl", "|", "insert into t2")
p.out(G("sqlca.sqlerrd[3]"))
load = program(p)
t_load, out = best_of([RUNNER, load], before=lambda: shell("delete from t2;"))
assert out.strip() == "%d|" % ROWS, out
assert shell("select count(*) from (select * from t except select * from t2);") == "0\n"
t_import, _ = best_of(["sqlite3", os.path.join(WORK, "bench.db")],
                      before=lambda: shell("delete from t2;"),
                      stdin=".mode list\n.separator |\n.import t.txt t2\n")
results.append(("LOAD", t_load, "sqlite3 .import", t_import))

# SUM: DECIMAL(16,2) values (14 integer digits at most, negatives too),
# exact, against the same values as REAL summed by SQLite.
p = Program("mksum")
p.database("bench")
p.execute("create table s (c decimal(16,2))")
subprocess.run([RUNNER, program(p)], cwd=WORK, env=ENV, check=True)
values = [decimal.Decimal(k * 7919 % 10 ** 14 * (-1 if k % 5 == 0 else 1)).scaleb(-2)
          for k in range(ROWS)]
con = sqlite3.connect(os.path.join(WORK, "bench.db"))
con.executemany("insert into s values (?)", ((format(v.normalize(), "f"),) for v in values))
con.execute("create table s2 (c real)")
con.executemany("insert into s2 values (?)", ((float(v),) for v in values))
con.commit()
con.close()
p = Program("sum")
total = p.local("total", "DECIMAL(32,2)")
p.database("bench")
p.into(total)
p.select("select sum(c) from s")
p.out(total)
t_sum, out = best_of([RUNNER, program(p)])
assert decimal.Decimal(out.strip().rstrip("|")) == sum(values), out
t_real, _ = best_of(["sqlite3", os.path.join(WORK, "bench.db"), "select sum(c) from s2"])
results.append(("SUM", t_sum, "sqlite3 sum() over REAL", t_real))

print("%d rows of (INTEGER, CHAR(20), DECIMAL(10,2), DATE); SUM over DECIMAL(16,2)" % ROWS)
print("%-8s %10s   %-26s %10s   %s" % ("", "runner", "SQLite", "", "ratio"))
for what, mine, other, theirs in results:
    print("%-8s %9.3fs   %-26s %9.3fs   %5.2f" % (what, mine, other, theirs, mine / theirs))
shutil.rmtree(WORK, ignore_errors=True)
