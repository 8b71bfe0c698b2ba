#!/usr/bin/env python3
"""The error numbers of the database runner: each error that 4GL programs
test for, caught with WHENEVER ERROR CONTINUE (status, SQLCA.SQLCODE and
SQLCA.SQLERRM), and the error stop it gives without it; then the null
back-end of the shipped runner.

usage: sql_errors.py TOVASM STAGE [CASE...]
"""
import os
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, assemble_text, case, check, msg, run_cases, stop  # noqa: E402
import tovtest  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
import sqlrun  # noqa: E402
from sqlrun import run  # noqa: E402

WORK = sqlrun.start("tov-sqlerr-", shell=False)
RUNNER = sqlrun.RUNNER

setup = sqlite3.connect(os.path.join(WORK, "err.db"))
setup.executescript("""
    create table t (a integer not null, b char(10), c integer check (c < 10));
    create unique index t_b on t (b);
    create table parent (k integer primary key);
    create table child (k integer references parent (k));
    create view v as select a from t;
    insert into t values (1, 'one', 1);
    insert into t values (2, 'two', 2);
""")
setup.commit()
setup.close()

# (name, statements, the error, its parameter text)
CASES = [
    ("syntax", lambda p: p.execute("selec a from t"), -201, 'near "selec": syntax error'),
    ("no table", lambda p: p.execute("select a from nosuch"), -206, "nosuch"),
    ("no column", lambda p: p.execute("select nosuch from t"), -217, "nosuch"),
    ("duplicate", lambda p: p.execute("insert into t values (3, 'one', 3)"), -239, "t.b"),
    ("table exists", lambda p: p.execute("create table t (x integer)"), -310, "t"),
    ("view exists", lambda p: p.execute("create synonym v for t"), -310, "v"),
    ("not null", lambda p: p.execute("insert into t (b) values ('x')"), -391, "t.a"),
    ("no database", lambda p: p.database("nosuchdb"), -329, "nosuchdb"),
    ("locked", lambda p: (p.execute("set lock mode to not wait"),
                          p.execute("insert into t values (5, 'five', 5)")), -263,
     "database is locked"),
    ("two rows", lambda p: (p.into(V("n")), p.select("select a from t")), -284, ""),
    ("not in a transaction", lambda p: p.commit(), -255, "cannot commit - no transaction is active"),
    ("already in a transaction", lambda p: (p.begin(), p.begin()), -535,
     "cannot start a transaction within a transaction"),
    ("host variables", lambda p: (p.using(V("n")), p.execute_using("select a from t")), -254,
     "1 for 0"),
    ("check constraint", lambda p: p.execute("insert into t values (6, 'six', 60)"), -530, "c < 10"),
    ("referential constraint", lambda p: (p.execute("pragma foreign_keys = on"),
                                          p.execute("insert into child values (5)")), -691,
     "FOREIGN KEY constraint failed"),
    ("too many values", lambda p: p.execute("insert into t values (6, 'six', 6, 7)"), -236,
     "table t has 3 columns but 4 values were supplied"),
    ("too few values", lambda p: p.execute("insert into t (a, b) values (6)"), -236,
     "1 values for 2 columns"),
    ("column named twice", lambda p: p.execute("create table twice (a integer, a char(2))"), -328, "a"),
    ("another error", lambda p: p.execute("drop view nosuch"), -6370, "no such view: nosuch"),
    ("not a number", lambda p: (p.into(V("n")), p.select("select b from t where a = 1")), -1213, ""),
    ("cursor not open", lambda p: (p.declare("cu", "cu", "select a from t"), p.into(V("n")),
                                   p.fetch("cu")), -400, None),
]


def program(name, row, catch):
    p = Program(name)
    p.local("n", "INTEGER")
    p.local("cu", "ObjectP")
    if row[0] != "no database":
        p.database("err")
    if catch:
        p.whenever("ERROR", "CONTINUE")
    row[1](p)
    line = p.line
    p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrm"))
    # err_get(sqlca.sqlcode): the message with the back-end's parameter.
    p.statement('pushCon "out"', "pushGlb sqlca.sqlcode", "call1 err_get", "genList 1", "call0 channel_F_write")
    return p, line


# One error: caught, then the error stop.
def error_number(k, row):
    name, _, code, parameter = row
    # The lock of the "locked" case: another writer holds the database.
    holder = sqlite3.connect(os.path.join(WORK, "err.db"), isolation_level=None)
    if name == "locked":
        holder.execute("begin immediate")
    p, line = program("catch%d" % k, row, True)
    got_code, out, err = run(p)
    caught, _, text = out.partition("|\n")
    if parameter is None:
        # The cursor's back-end name: cu and a number.
        fields = caught.split("|")
        check(name + " caught", (got_code, fields[:2], fields[2].startswith("cu"), err),
              (0, [str(code), str(code)], True, ""))
        parameter = fields[2]
    else:
        check(name + " caught", (got_code, caught, err), (0, "%d|%d|%s" % (code, code, parameter), ""))
    # The channel writes a newline of a value with a backslash before it.
    want = msg(code, parameter) if "%s" in msg(code) else msg(code)
    check(name + " err_get", text, want.replace("\n", "\\\n") + "|\n")
    p, line = program("stop%d" % k, row, False)
    got_code, out, err = run(p)
    text = msg(code, parameter) if "%s" in msg(code) else msg(code)
    check(name + " stops", (got_code, out, err),
          (255, "", msg(-1314, "stop%d.4gl" % k, line) + "SQL statement error number %d.\n" % code + text))
    holder.close()


for k, row in enumerate(CASES):
    add_case(row[0], error_number, k, row)


# With a lock wait the statement waits for the lock and goes through.
@case
def lock_wait():
    holder = sqlite3.connect(os.path.join(WORK, "err.db"), isolation_level=None)
    holder.execute("begin immediate")
    p = Program("wait")
    p.database("err")
    p.execute("set lock mode to wait 10")
    p.execute("insert into t values (7, 'seven', 7)")
    p.out(G("status"))
    proc = subprocess.Popen([RUNNER, assemble_text(p.name, p.listing())], cwd=WORK, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=tovtest.environment())
    # Released once the runner waits for it in its INSERT.
    check("lock wait: the runner waits", wait_syscall(proc.pid, ("sleep",), timeout=60), True)
    holder.execute("rollback")
    out, err = proc.communicate(timeout=60)
    check("lock wait", (proc.returncode, out, err), (0, b"0|\n", b""))
    holder.close()


# NOTFOUND is not an error: status 100 without a stop.
@case
def notfound():
    p = Program("notfound")
    p.local("n", "INTEGER")
    p.database("err")
    p.into(V("n"))
    p.select("select a from t where a > 100")
    p.out(G("status"), G("sqlca.sqlcode"))
    check("notfound", run(p), (0, "100|100|\n", ""))


# No database open.
@case
def no_database_open():
    p = Program("nodb")
    p.whenever("ERROR", "CONTINUE")
    p.execute("select 1")
    p.out(G("status"))
    check("no database open", run(p), (0, "-349|\n", ""))


# --- the null back-end of the shipped runner ---------------------------------------------
@case
def null_backend():
    p = Program("null")
    p.local("n", "INTEGER")
    p.local("cu", "ObjectP")
    p.whenever("ERROR", "CONTINUE")
    p.database("err")
    p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrm"))
    p.into(V("n"))
    p.select("select a from t")
    p.out(G("status"))
    p.declare("cu", "cu", "select a from t")
    p.out(G("status"))
    p.open("cu")
    p.out(G("status"))
    p.into(V("n"))
    p.fetch("cu")
    p.out(G("status"))
    p.load("x.unl", "", "insert into t")
    p.out(G("status"))
    p.unload("x.unl", "", "select a from t")
    p.out(G("status"))
    p.begin()
    p.out(G("status"))
    p.commit()
    p.rollback()
    p.out(G("status"), G("sqlca.sqlcode"))
    p.whenever("ERROR", "STOP")
    line = p.execute("select 1")
    code, out, err = tovtest.run([assemble_text(p.name, p.listing())])
    check("null back-end", (code, out),
          (255, "-1700|0||\n-1700|\n-1700|\n-1700|\n-1700|\n-1700|\n-1700|\n0|\n0|0|\n"))
    check("null back-end stop", err, stop("null.4gl", line, -1700))
    # An UNLOAD whose cursor fails leaves no file of its own behind.
    check("null back-end unload file", os.path.exists(os.path.join(WORK, "x.unl")), False)


# A BYTE value that reaches the null back-end's locator: internal error.
@case
def null_backend_locator():
    null_blob = assemble_text("nullblob", """version 5
    module nullblob
      function P_main 0 0
        local b BYTE
        line 4
        pushLoc b
        call0 rts_locateInMemory
        ret
      end
    end
    """)
    check("null back-end locator", tovtest.run([null_blob]),
          (255, "", stop("nullblob.4gl", 4, -1910, "db_nodb(136)")))


# -V names the back-end.
@case
def version():
    code, out, err = tovtest.run(["-V"])
    check("version nodb", out.split("\n")[2] if code == 0 else err, msg(-6404, "<nodb>").rstrip("\n"))
    code, out, err = tovtest.run(["-V"], runner=[RUNNER])
    check("version sqlite", out.split("\n")[2] if code == 0 else err,
          msg(-6404, "INFORMIX GENERIC INTERFACE VERSION 1.00").rstrip("\n"))


# Without INFORMIXDIR the database interface does not start.
@case
def no_informixdir():
    env_profile = os.path.join(WORK, "noinformix.res")
    with open(env_profile, "w") as fh:
        fh.write('tovrun.defaultenv.0 = "NOTHING=1"\n')
    p = Program("noenv")
    line = p.database("err")
    env = dict(tovtest.environment(), TOVPROFILE=env_profile)
    env.pop("INFORMIXDIR", None)
    proc = subprocess.run([RUNNER, assemble_text(p.name, p.listing())], cwd=WORK, capture_output=True, env=env)
    check("no INFORMIXDIR", (proc.returncode, proc.stderr.decode()),
          (255, stop("noenv.4gl", line, -6105)))


run_cases("all SQL error cases passed", sqlrun.cases())
