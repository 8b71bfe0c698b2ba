#!/usr/bin/env python3
"""Runs the report benchmark: bench/report/report.lst (two group levels,
COUNT, SUM and AVG per group, totals, a page header, to a file) with the
staged runner beside bench/report/report.py, which writes the same report
from the same rows; checks that both files are equal and prints the times
for 10^5 and 10^6 rows.

Then the ORDER BY variant, bench/report/report-orderby.lst: the same rows
sent in a scrambled order and sorted by the report through the database
runner's temporary table, beside the sqlite3 shell importing and sorting
the same rows (to a file), and beside Python sorting them and writing the
report; the report must equal Python's.

    bench/run-report.py BUILD_DIR

BUILD_DIR is a build tree with tools/asm/tovasm and the staged runners in
stage/bin (tovrun, tovrun-sqlite)."""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_of(cmd, out, runs=3, env=None, cwd=None, also=()):
    """Best wall time (s) of a command that writes the file out (removed
    before each run, with the files also)."""
    best = None
    for _ in range(runs):
        for name in (out,) + tuple(also):
            if os.path.exists(name):
                os.remove(name)
        start = time.perf_counter()
        subprocess.run(cmd, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best


def resident_kb(cmd, out, env, cwd=None):
    """The largest resident size of the command (GNU time), or 0."""
    if not os.path.exists("/usr/bin/time"):
        return 0
    report = out + ".rss"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, env=env, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL)
    with open(report) as f:
        kb = int(f.read().split()[-1])
    os.remove(report)
    return kb


def main():
    build = os.path.abspath(sys.argv[1])
    stage = os.path.join(build, "stage")
    work = tempfile.mkdtemp(prefix="tov-bench-report-")
    program = os.path.join(work, "report.pzx")
    subprocess.run([os.path.join(build, "tools", "asm", "tovasm"), os.path.join(HERE, "report", "report.lst"),
                    program], check=True)
    env = dict(os.environ, TOVDIR=stage)
    ours, theirs = os.path.join(work, "tov.out"), os.path.join(work, "py.out")
    print("%9s %10s %10s %10s %8s %9s %8s" % ("rows", "tovrun s", "python s", "rows/s", "ratio", "MB out",
                                               "RSS KB"))
    for rows in (10 ** 5, 10 ** 6):
        cmd = [os.path.join(stage, "bin", "tovrun"), program, str(rows), ours]
        t = best_of(cmd, ours, env=env)
        rss = resident_kb(cmd, ours, env)
        p = best_of([sys.executable, os.path.join(HERE, "report", "report.py"), str(rows), theirs], theirs)
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            if a.read() != b.read():
                sys.exit("the outputs differ at %d rows" % rows)
        print("%9d %10.3f %10.3f %10.0f %8.2f %9.1f %8d" % (rows, t, p, rows / t, t / p,
                                                              os.path.getsize(ours) / 1e6, rss))
    for name in (ours, theirs, program):
        os.remove(name)
    order_by(build, stage, work, env)
    os.rmdir(work)


SCRAMBLE = 2003  # row j = i * SCRAMBLE MOD n is sent i-th


def order_by(build, stage, work, env):
    program = os.path.join(work, "report-orderby.pzx")
    subprocess.run([os.path.join(build, "tools", "asm", "tovasm"),
                    os.path.join(HERE, "report", "report-orderby.lst"), program], check=True)
    ours, theirs, shell = (os.path.join(work, n) for n in ("tov.out", "py.out", "sqlite.out"))
    database, data, script = (os.path.join(work, n) for n in ("bench.db", "rows.unl", "sort.sql"))
    python = ("import sys; sys.path.insert(0, %r); import report; n = int(sys.argv[1]); "
              "report.write(sorted(report.row(i * %d %% n) for i in range(n)), sys.argv[2])"
              % (os.path.join(HERE, "report"), SCRAMBLE))
    with open(script, "w") as f:
        f.write("create temp table t (region integer, branch integer, qty integer, amount real);\n"
                ".import %s t\n"
                "create index i on t (region, branch, qty, amount);\n"
                ".output %s\n"
                "select * from t order by region, branch, qty, amount;\n" % (data, shell))
    print()
    print("ORDER BY (rows sorted through the database runner's temporary table)")
    print("%9s %10s %10s %10s %10s %9s %9s %8s" % ("rows", "tovrun s", "sqlite3 s", "python s", "rows/s",
                                                    "/sqlite3", "/python", "RSS KB"))
    for rows in (10 ** 5, 10 ** 6):
        cmd = [os.path.join(stage, "bin", "tovrun-sqlite"), program, str(rows), ours]
        t = best_of(cmd, ours, env=env, cwd=work, also=(database,))
        os.remove(database)
        rss = resident_kb(cmd, ours, env, cwd=work)
        os.remove(database)
        with open(data, "w") as f:
            for i in range(rows):
                j = i * SCRAMBLE % rows
                f.write("%d|%d|%d|%d.%02d\n" % (j // 100000, j // 1000, j % 13, j % 997 // 100, j % 997 % 100))
        s = best_of(["sqlite3", ":memory:", ".read " + script], shell)
        p = best_of([sys.executable, "-c", python, str(rows), theirs], theirs)
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            if a.read() != b.read():
                sys.exit("the ORDER BY outputs differ at %d rows" % rows)
        print("%9d %10.3f %10.3f %10.3f %10.0f %9.2f %9.2f %8d" % (rows, t, s, p, rows / t, t / s, t / p, rss))
    for name in (ours, theirs, shell, data, script, program):
        os.remove(name)


main()
