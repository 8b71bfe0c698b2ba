#!/usr/bin/env python3
"""A LOAD into a table made with the sqlite3 shell whose SERIAL column the
runner numbers itself (every row's serial given as 0): the cost of that
numbering per row.

    bench/serial-load.py BUILD_DIR WORK_DIR [ROWS]

Writes into WORK_DIR the empty database (base.db), the rows (rows.unl, 50,000
by default) and the program (load.pzx), runs the LOAD once to check it, and
prints the command to time: it copies base.db to bench.db and loads the rows
there, so that every run starts from the same empty table."""
import os
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sql"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
from sqlprog import G, Program  # noqa: E402
from needtools import need  # noqa: E402

need("sqlite3")

BUILD = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
ROWS = int(sys.argv[3]) if len(sys.argv) > 3 else 50000
STAGE = os.path.join(BUILD, "stage")
RUNNER = os.path.join(STAGE, "bin", "tovrun-sqlite")
TOVASM = os.path.join(BUILD, "tools", "asm", "tovasm")

os.makedirs(WORK, exist_ok=True)
base = os.path.join(WORK, "base.db")
if os.path.exists(base):
    os.remove(base)
subprocess.run(["sqlite3", base, "create table h (id serial(100), n char(20));"], check=True)
with open(os.path.join(WORK, "rows.unl"), "w") as fh:
    fh.writelines("0|name %d|\n" % k for k in range(ROWS))

p = Program("load")
p.database("bench")
p.load("rows.unl", "|", "insert into h")
p.out(G("status"), G("sqlca.sqlerrd[3]"))
with open(os.path.join(WORK, "load.lst"), "w") as fh:
    fh.write(p.listing())
subprocess.run([TOVASM, os.path.join(WORK, "load.lst"), os.path.join(WORK, "load.pzx")], check=True)

command = "cd %s && cp base.db bench.db && TOVDIR=%s exec %s load.pzx" % (
    shlex.quote(WORK), shlex.quote(STAGE), shlex.quote(RUNNER))
out = subprocess.run(["sh", "-c", command], check=True, capture_output=True, text=True).stdout
assert out == "0|%d|\n" % ROWS, out
numbered = subprocess.run(["sqlite3", os.path.join(WORK, "bench.db"), "select min(id), max(id),"
                           " count(distinct id) from h"], check=True, capture_output=True,
                          text=True).stdout
assert numbered == "100|%d|%d\n" % (99 + ROWS, ROWS), numbered
print("sh -c %s" % shlex.quote(command))
shutil.copy(base, os.path.join(WORK, "bench.db"))
