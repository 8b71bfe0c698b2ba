#!/usr/bin/env python3
"""The database runner on a bad day: a disk that fills up inside BEGIN
WORK, at COMMIT and under a LOAD (a small tmpfs mounted for the case), and
the database file moved away, replaced or removed under a running runner.
Nothing is kept behind the program's back and nothing of the runner's
reaches another file: the sqlite3 shell reads the files back (integrity
check, rows, the files beside them).

usage: sql_faults.py TOVASM STAGE [CASE...]
"""
import contextlib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
import needtools  # noqa: E402
from tovtest import add_case, case, check, run_cases  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
import sqlrun  # noqa: E402
from sqlrun import Runner, run  # noqa: E402

WORK = sqlrun.start("tov-sqlfault-")
DISK = 256 << 10  # bytes of the full disk: the database and its journal fit, the big rows do not
ROW = "printf('%.200c', 'x')"  # a text of 200 bytes


def shell(db, sql):
    """The sqlite3 shell's answer (output and error) on db."""
    _, out, err = sqlrun.sqlite(db, sql)
    return out + err


@contextlib.contextmanager
def small_disk(name):
    """A tmpfs of DISK bytes mounted at WORK/name for the case (None when
    it cannot be mounted and the case is skipped)."""
    path = os.path.join(WORK, name)
    os.mkdir(path)
    if not needtools.have("mount", "umount"):
        yield None
        return
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % DISK, "tmpfs", path],
                             capture_output=True).returncode == 0
    if not mounted:
        needtools.skip("%s: a tmpfs (the full disk) cannot be mounted" % name)
        yield None
        return
    try:
        yield path
    finally:
        subprocess.run(["umount", path], check=True)


def full_database(disk):
    """A database on the small disk with two rows in t; its path and name
    for the runner."""
    path = os.path.join(disk, "full.db")
    out = shell(path, "create table t (a integer, b varchar(255)); insert into t values (1, 'one'), (2, 'two');")
    check("full database made", out, "")
    return path, path[:-3]


def program(name, db):
    p = Program(name)
    p.whenever("ERROR", "CONTINUE")
    p.database(db)
    return p


def fill(p):
    """A statement of 10 MB of rows: more than the disk holds."""
    p.execute("insert into t with recursive n(i) as (select 11 union all select i + 1 from n"
              " where i < 50000) select i, %s from n" % ROW)
    p.out(G("status"), G("sqlca.sqlerrm"))


# --- a full disk inside BEGIN WORK ------------------------------------------------------------
# SQLite rolls the whole transaction back on the full disk. The program's
# transaction stays open in its eyes: every later statement fails with
# -458 naming the cause and nothing runs outside it, until ROLLBACK WORK
# (which succeeds) or COMMIT WORK (which reports the loss) ends it.
def lost_transaction(name, end):
    with small_disk(name) as disk:
        if disk is None:
            return
        path, db = full_database(disk)
        p = program(name, db)
        p.begin()
        p.execute("insert into t values (3, 'three')")
        p.out(G("status"))
        fill(p)
        p.execute("insert into t values (4, 'four')")
        p.out(G("status"), G("sqlca.sqlerrm"))
        p.into(p.local("n", "INTEGER"))
        p.select("select count(*) from t")
        p.out(G("status"))
        p.begin()
        p.out(G("status"))
        (p.commit if end == "commit" else p.rollback)()
        p.out(G("status"))
        p.execute("insert into t values (5, 'five')")
        p.out(G("status"))
        ended = "-458|" if end == "commit" else "0|"
        check(name, run(p), (0, "0|\n-131|database or disk is full|\n-458|-131|\n-458|\n-458|\n%s\n0|\n"
                                % ended, ""))
        check(name + ": integrity", shell(path, "pragma integrity_check"), "ok\n")
        check(name + ": rows", shell(path, "select a, b from t order by a"), "1|one\n2|two\n5|five\n")


for end in ("rollback", "commit"):
    add_case("full disk then " + end, lost_transaction, "lost_" + end, end)


# A COMMIT that does not fit rolls the work back and reports the full disk;
# the program is outside a transaction after it.
@case
def full_disk_at_commit():
    with small_disk("atcommit") as disk:
        if disk is None:
            return
        path, db = full_database(disk)
        p = program("atcommit", db)
        p.begin()
        # 1 MB: the cache holds it, the disk does not.
        p.execute("insert into t with recursive n(i) as (select 11 union all select i + 1 from n"
                  " where i < 5000) select i, %s from n" % ROW)
        p.out(G("status"))
        p.commit()
        p.out(G("status"))
        p.rollback()
        p.out(G("status"))
        p.execute("insert into t values (5, 'five')")
        p.out(G("status"))
        check("full disk at commit", run(p), (0, "0|\n-131|\n-255|\n0|\n", ""))
        check("full disk at commit: rows", shell(path, "pragma integrity_check; select a from t order by a"),
              "ok\n1\n2\n5\n")


# --- LOAD onto a full disk --------------------------------------------------------------------
# Outside a transaction the load's own transaction is lost: the full disk
# is the result and no row is kept. Inside the program's transaction the
# transaction is lost as above.
def load_onto_full_disk(name, in_work):
    unl = os.path.join(WORK, "big.unl")
    if not os.path.exists(unl):
        with open(unl, "w") as f:
            for i in range(11, 50000):
                f.write("%d|%s|\n" % (i, "x" * 200))
    with small_disk(name) as disk:
        if disk is None:
            return
        path, db = full_database(disk)
        p = program(name, db)
        if in_work:
            p.begin()
        p.load(unl, "|", "insert into t")
        p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrd[3]"))
        p.execute("insert into t values (5, 'five')")
        p.out(G("status"))
        if in_work:
            p.rollback()
            p.out(G("status"))
        code, out, err = run(p)
        lines = out.split("\n")
        # In the program's transaction the rows before the full disk were
        # inserted (then lost with it); the load's own transaction keeps none.
        loaded = lines[0].split("|")[2]
        check(name, (code, lines[0].split("|")[:2], loaded != "0" if in_work else loaded, lines[1:], err),
              (0, ["-131", "-131"], True if in_work else "0", ["-458|", "0|", ""] if in_work else ["0|", ""], ""))
        check(name + ": rows", shell(path, "pragma integrity_check; select a from t order by a"),
              "ok\n1\n2\n" if in_work else "ok\n1\n2\n5\n")


for row in (("load onto a full disk", False), ("load onto a full disk in a transaction", True)):
    add_case(row[0], load_onto_full_disk, row[0].replace(" ", "_"), row[1])


# --- the database file moved away, replaced or removed under a running runner --------------
# Every statement that writes, and COMMIT WORK, fails with -6375; the runner
# goes on reading its own file. Nothing of its own is left in the journal
# beside the name for the file now there, or made there later, to take.
def journal_beside(path):
    """The WAL journal beside path: its size, or None when there is none."""
    wal = path + "-wal"
    return os.path.getsize(wal) if os.path.exists(wal) else None


def moved_under(name, replace, in_work):
    path = os.path.join(WORK, name + ".db")
    unl = os.path.join(WORK, "rows.unl")
    with open(unl, "w") as f:
        f.write("4|\n5|\n")
    check(name + ": made", shell(path, "create table t (a integer); insert into t values (1);"), "")
    p = program(name, name)
    if in_work:
        p.begin()
    p.execute("insert into t values (2)")
    p.out(G("status"))
    p.wait()
    if in_work:
        p.commit()
        p.out(G("status"), G("sqlca.sqlerrm"))
    p.execute("insert into t values (3)")
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.begin()
    p.out(G("status"))
    # (LOAD commits its own transaction)
    p.load(unl, "|", "insert into t")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.into(p.local("n", "INTEGER"))
    p.select("select count(*) from t")
    p.out(G("status"), V("n"))
    runner = Runner(p)
    check(name + ": writes", runner.line(), "0|")
    if replace:
        other = os.path.join(WORK, name + "-other.db")
        check(name + ": other made", shell(other, "create table o (x integer); insert into o values (7);"), "")
        os.rename(other, path)
    else:
        os.unlink(path)
    runner.go()
    refused = "-6375|%s|" % path
    want = ([refused] if in_work else []) + [refused, "-6375|", "-6375|0|", "0|%d|" % (1 if in_work else 2)]
    check(name + ": refused", runner.lines(len(want)), want)
    check(name + ": ends", runner.end(), (0, ""))
    check(name + ": nothing left to replay", journal_beside(path) in (None, 0), True)
    if not replace:
        # A database made later under the name takes nothing of the runner's.
        shell(path, "create table o (x integer); insert into o values (7);")
    check(name + ": the file now there", shell(path, "pragma integrity_check; select name from sqlite_master;"
                                                     " select x from o"), "ok\no\n7\n")
    q = program(name + "_reader", name)
    q.into(q.local("n", "INTEGER"))
    q.select("select x from o")
    q.out(G("status"), V("n"))
    check(name + ": read by the next runner", run(q), (0, "0|7|\n", ""))


for row in (("replaced", True, False), ("replaced in a transaction", True, True), ("removed", False, False),
            ("removed in a transaction", False, True)):
    add_case("database file " + row[0], moved_under, row[0].replace(" ", "_"), *row[1:])


run_cases("the runner held on a bad day", sqlrun.cases())
