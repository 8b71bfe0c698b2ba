#!/usr/bin/env python3
"""Runs the report benchmark: bench/report/report.lst (two group levels,
COUNT, SUM and AVG per group, totals, a page header, to a file) with the
staged runner beside bench/report/report.py, which writes the same report
from the same rows; checks that both files are equal and prints the times
for 10^5 and 10^6 rows.

    bench/run-report.py BUILD_DIR

BUILD_DIR is a build tree with tools/asm/tovasm and the staged runner in
stage/bin/tovrun."""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_of(cmd, out, runs=3, env=None):
    """Best wall time (s) of a command that writes the file out (removed
    before each run)."""
    best = None
    for _ in range(runs):
        if os.path.exists(out):
            os.remove(out)
        start = time.perf_counter()
        subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best


def resident_kb(cmd, out, env):
    """The largest resident size of the command (GNU time), or 0."""
    if not os.path.exists("/usr/bin/time"):
        return 0
    report = out + ".rss"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, env=env, check=True,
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
    os.rmdir(work)


main()
