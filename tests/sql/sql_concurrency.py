#!/usr/bin/env python3
"""Two database runners on one SQLite file: the WAL journal (a reader never
makes a COMMIT fail; the files beside the database), open cursors beside
another runner's commits (the program's writes, queries and BEGIN WORK
work, each cursor reads on), the rollback journal where WAL cannot be used
(a reader run as user nobody), the lock wait of SET LOCK MODE inside BEGIN
WORK and at COMMIT, a COMMIT that fails, and DATABASE ... EXCLUSIVE. Each runner
is a real process that the test moves on line by line (it waits for a line
on its standard input); what was stored is read back with the sqlite3 shell.

usage: sql_concurrency.py TOVASM STAGE [CASE...]
"""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, case, case_after, check, fail, run_cases  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
import needtools  # noqa: E402
import otheruser  # noqa: E402
import sqlrun  # noqa: E402

WORK = sqlrun.start("tov-sqlconc-")
RUNNER = sqlrun.RUNNER
BOUND = sqlrun.BOUND
Runner = sqlrun.Runner


def shell(db, sql):
    """What the sqlite3 shell answers (standard output and error)."""
    _, out, err = sqlrun.sqlite(db, sql, timeout=BOUND)
    return out + err


def run(p):
    """The program p run to its end by the database runner."""
    return sqlrun.run(p)


def new_database(name, rows=2):
    """A database made with the sqlite3 shell: table t (a integer) with the
    rows 1..rows; its path."""
    path = os.path.join(WORK, name + ".db")
    values = ", ".join("(%d)" % i for i in range(1, rows + 1))
    out = shell(path, "create table t (a integer); insert into t values %s;" % values)
    if out:
        fail("making %s: %s" % (name, out))
    return path


def program(name, db, lock=None, exclusive=0, n=None, errm=False):
    """A program that opens db (after SET LOCK MODE TO lock), errors
    caught, and writes the status (and SQLCA.SQLERRM when errm); its local
    n set to n first when given."""
    p = Program(name)
    p.local("n", "INTEGER")
    p.local("cu", "ObjectP")
    p.whenever("ERROR", "CONTINUE")
    if n is not None:
        p.let(V("n"), n)
    if lock:
        p.execute("set lock mode to " + lock)
    p.database(db, exclusive)
    if errm:
        p.out(G("status"), G("sqlca.sqlerrm"))
    else:
        p.out(G("status"))
    return p


def holder(name, db, table, value):
    """A program that inserts value into table of db in a transaction and
    holds the lock until it is let go, then commits."""
    p = program(name, db)
    p.begin()
    p.execute("insert into %s values (%d)" % (table, value))
    p.out(G("status"))
    p.wait()
    p.commit()
    p.out(G("status"))
    return p


def first_row_reader(name, db):
    """A program that reads the first row of t in db through cursor cu,
    then waits."""
    p = program(name, db)
    p.declare("cu", "cu", "select a from t order by a")
    p.open("cu")
    p.into(V("n"))
    p.fetch("cu")
    p.out(G("status"), V("n"))
    p.wait()
    return p


def transaction(name, lock, value, db="locks", wait=False):
    """A program that inserts value into t of db in a transaction (waiting
    before its COMMIT when wait is true), with the status of each step."""
    p = program(name, db, lock=lock)
    p.begin()
    p.out(G("status"))
    p.execute("insert into t values (%d)" % value)
    p.out(G("status"))
    if wait:
        p.wait()
    p.commit()
    p.out(G("status"))
    return p


# --- WAL: a reader does not make a COMMIT fail -----------------------------------------
@case
def wal():
    db = new_database("wal")
    p = first_row_reader("reader", "wal")
    p.into(V("n"))
    p.fetch("cu")
    p.out(G("status"), V("n"))
    p.into(V("n"))
    p.fetch("cu")
    p.out(G("status"))
    reader = Runner(p)
    check("wal reader opens", [reader.line(), reader.line()], ["0|", "0|1|"])
    check("wal journal", shell(db, "pragma journal_mode"), "wal\n")
    check("wal files", [os.path.exists(db + s) for s in ("-wal", "-shm")], [True, True])

    writer = Runner(transaction("writer", "not wait", 3, db="wal"))
    check("commit beside a reader", [writer.line() for _ in range(4)], ["0|", "0|", "0|", "0|"])
    check("writer ends", writer.end(), (0, ""))
    # The reader's cursor reads the database as it was when it began.
    reader.go()
    check("reader's rows", [reader.line(), reader.line()], ["0|2|", "100|"])
    check("reader ends", reader.end(), (0, ""))
    check("wal rows", shell(db, "select a from t order by a"), "1\n2\n3\n")
    check("wal files gone with the last runner", [os.path.exists(db + s) for s in ("-wal", "-shm")],
          [False, False])


# --- an open cursor does not hold the program's statements back -------------------------------
# Runner A keeps cursors open outside a transaction while runner B commits:
# A's writes, new queries and BEGIN WORK work as on a server and see B's
# rows; each cursor goes on reading the rows it began with.
def committer(name, db, table, value):
    """A program that inserts value into table of db on its own and ends."""
    p = program(name, db)
    p.execute("insert into %s values (%d)" % (table, value))
    p.out(G("status"))
    return p


@case
def open_cursor_beside_commits():
    db = new_database("snap", rows=3)
    shell(db, "create table u (x integer)")
    p = program("keeper", "snap")
    p.local("m", "INTEGER")
    p.local("cs", "ObjectP")
    p.local("ch", "ObjectP")

    def fetch(cursor, *directions):
        """Fetches in each direction (into n, then m); writes the status and the values."""
        targets = [V("n"), V("m")][:len(directions)]
        for direction, target in zip(directions, targets):
            p.into(target)
            p.fetch(cursor, direction)
        p.out(G("status"), *targets)
    p.declare("cu", "cu", "select a from t order by a")
    p.declare("cs", "cs", "select a from t order by a", scroll=1)
    p.declare("ch", "ch", "select a from t order by a", hold=1)
    # The cursor WITH HOLD began in a transaction that has ended.
    p.begin()
    p.open("ch")
    fetch("ch", "next")
    p.commit()
    for c in ("cu", "cs"):
        p.open(c)
        fetch(c, "next")
    p.wait()
    # B has committed a row into u.
    p.update("update t set a = a + 10 where a = 3", use=0)
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.into(V("m"))
    p.select("select count(*) from u")
    p.out(G("status"), V("m"))
    # The cursors read the rows they began with.
    fetch("cu", "next", "next")
    fetch("cs", "last", "prior")
    fetch("ch", "next", "next")
    p.begin()
    p.out(G("status"))
    p.execute("insert into u values (2)")
    p.commit()
    p.out(G("status"))
    keeper = Runner(p)
    check("keeper opens", [keeper.line() for _ in range(4)], ["0|", "0|1|", "0|1|", "0|1|"])
    check("another runner commits", run(committer("other", "snap", "u", 1)), (0, "0|\n0|\n", ""))
    keeper.go()
    check("keeper after the commit", [keeper.line() for _ in range(7)],
          ["0|1|", "0|1|", "0|2|3|", "0|3|2|", "0|2|3|", "0|", "0|"])
    check("keeper ends", keeper.end(), (0, ""))
    check("open cursors: rows", shell(db, "select a from t order by a; select x from u order by x"),
          "1\n2\n13\n1\n2\n")


# The common loop: FOREACH row, UPDATE it WHERE CURRENT OF, while another
# runner commits between the rows and then holds a lock that the UPDATE
# waits for as SET LOCK MODE says.
@case
def foreach_update_beside_commits():
    db = new_database("loop", rows=3)
    shell(db, "create table u (x integer)")
    p = program("looper", "loop", lock="wait 20")
    p.declare("cu", "cu", "select a from t order by a for update")

    def body(q):
        q.out(V("n"))
        q.wait()
        q.update("update t set a = a * 100 where current of cu", use=0)
        q.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.foreach("cu", [V("n")], body)
    p.out(G("status"))
    looper = Runner(p)
    check("looper opens", [looper.line(), looper.line()], ["0|", "1|"])
    check("commit beside the loop", run(committer("other1", "loop", "u", 1)), (0, "0|\n0|\n", ""))
    looper.go()
    check("update after another's commit", [looper.line(), looper.line()], ["0|1|", "2|"])
    locker = Runner(holder("locker", "loop", "u", 2))
    check("locker holds the lock", [locker.line(), locker.line()], ["0|", "0|"])
    looper.go()
    check("update waits for the lock", looper.waiting_for_lock(), True)
    locker.go()
    check("locker commits", locker.line(), "0|")
    check("locker ends", locker.end(), (0, ""))
    check("update after the wait", [looper.line(), looper.line()], ["0|1|", "3|"])
    looper.go()
    check("last update", [looper.line(), looper.line()], ["0|1|", "0|"])
    check("looper ends", looper.end(), (0, ""))
    check("loop: rows", shell(db, "select a from t order by a; select x from u order by x"),
          "100\n200\n300\n1\n2\n")


# --- the rollback journal where WAL cannot be used ---------------------------------------
# A reader who may not write the database file or its directory reads it
# (also with DATABASE ... EXCLUSIVE), the database a runner used before
# among them; a write fails with the read-only error, and nothing is left
# beside the file. As root, permissions would not stop a write: the reader
# runs as nobody.
def read_only(case, dir_mode, file_mode, used_by_runner, exclusive):
    os.chmod(WORK, 0o755)
    staged = otheruser.staged_for_nobody(tovtest.STAGE, "tovrun-sqlite")
    if not staged:
        needtools.skip("%s: user nobody cannot run the database runner, not even a copy" % case)
        return
    runner, tovdir = staged
    folder = os.path.join(WORK, case.replace(" ", "_"))
    os.mkdir(folder)
    path = os.path.join(folder, "ro.db")
    shell(path, "create table t (a integer); insert into t values (1);")
    rows = 1
    if used_by_runner:
        # (the runner uses it in the WAL journal while it has it open)
        p = program("writer", folder + "/ro")
        p.execute("insert into t values (2)")
        p.out(G("status"))
        check(case + ": written by a runner", run(p), (0, "0|\n0|\n", ""))
        rows = 2
    os.chmod(path, file_mode)
    os.chmod(folder, dir_mode)
    p = program("ro", folder + "/ro", exclusive=exclusive)
    p.begin()
    p.into(V("n"))
    p.select("select count(*) from t")
    p.out(G("status"), V("n"))
    p.commit()
    p.out(G("status"))
    p.execute("insert into t values (3)")
    p.out(G("sqlca.sqlcode"))
    ro = Runner(p, runner=runner, tovdir=tovdir, preexec_fn=otheruser.become_nobody)
    check(case + ": reads, refuses the write", ro.lines(4), ["0|", "0|%d|" % rows, "0|", "-6376|"])
    check(case + ": ends", ro.end(), (0, ""))
    check(case + ": files", sorted(os.listdir(folder)), ["ro.db"])
    check(case + ": journal and rows", shell(path, "pragma journal_mode; select count(*) from t"),
          "delete\n%d\n" % rows)
    os.chmod(folder, 0o755)


for row in (("read-only directory", 0o555, 0o666, False, 0), ("read-only file", 0o777, 0o444, False, 0),
            ("used database in a read-only directory", 0o555, 0o666, True, 0),
            ("used database read-only and exclusive", 0o555, 0o444, True, 1)):
    add_case(row[0], read_only, *row)


# --- rollback journal: a COMMIT that waits, and one that fails -----------------------------
# Another program reads the database while the runners open it, so it stays
# in the rollback journal (where readers hold a COMMIT back).
def hold(db):
    """A connection of Python's that reads db in a transaction."""
    holder = sqlite3.connect(db, isolation_level=None)
    holder.execute("begin")
    holder.execute("select count(*) from t").fetchall()
    return holder


def rollback_reader(name):
    p = first_row_reader(name, "rollback")
    p.close("cu")
    p.out(G("status"))
    p.wait()
    return p


def beside_reader(p, reader_name, what):
    """Starts p (three lines up to its first wait) and a reader of the
    rollback database at its first row; both have opened it."""
    runner = Runner(p)
    reader = Runner(rollback_reader(reader_name))
    check(what + ": opened", [runner.line(), runner.line(), runner.line(), reader.line(),
                              reader.line()], ["0|", "0|", "0|", "0|", "0|1|"])
    return runner, reader


def reader_closes(reader):
    reader.go()
    check("reader closes", reader.line(), "0|")


def reader_ends(reader):
    reader.go()
    check("reader ends", reader.end(), (0, ""))


@case_after()
def failed_commit():
    db = new_database("rollback")
    holder = hold(db)
    p = program("committer", "rollback", lock="wait 1")
    p.declare("cu", "mine", "select a from t")
    p.begin()
    p.out(G("status"))
    p.open("cu")
    p.execute("insert into t values (20)")
    p.out(G("status"))
    p.wait()
    p.commit()
    p.out(G("status"), G("sqlca.sqlcode"))
    # The transaction is over: its cursor is closed, BEGIN WORK starts a new one
    # and a plain statement is kept on its own.
    p.into(V("n"))
    p.fetch("cu")
    p.out(G("status"))
    p.wait()
    p.execute("insert into t values (21)")
    p.out(G("status"))
    p.begin()
    p.out(G("status"))
    p.rollback()
    p.out(G("status"))
    committer, reader = beside_reader(p, "rbreader", "rollback")
    holder.execute("commit")
    holder.close()
    check("rollback journal kept", shell(db, "pragma journal_mode"), "delete\n")
    committer.go()
    check("failed commit", committer.line(), "-263|-263|")
    check("its cursor is closed", committer.line(), "-400|")
    reader_closes(reader)
    committer.go()
    check("after the failed commit", [committer.line() for _ in range(3)], ["0|", "0|", "0|"])
    check("committer ends", committer.end(), (0, ""))
    reader_ends(reader)
    check("failed commit: rows", shell(db, "select a from t order by a"), "1\n2\n21\n")


# A COMMIT waits for the reader as SET LOCK MODE says and then goes through.
@case_after(failed_commit)
def waiting_commit():
    db = os.path.join(WORK, "rollback.db")
    holder = hold(db)
    p = transaction("waiter", "wait 20", 30, db="rollback", wait=True)
    waiter, reader = beside_reader(p, "rbreader2", "waiting commit")
    holder.execute("commit")
    holder.close()
    waiter.go()
    check("commit waits for the reader", waiter.waiting_for_lock(), True)
    reader_closes(reader)
    check("commit after the wait", waiter.line(), "0|")
    check("waiter ends", waiter.end(), (0, ""))
    reader_ends(reader)
    check("waited commit: rows", shell(db, "select a from t order by a"), "1\n2\n21\n30\n")


# --- SET LOCK MODE inside BEGIN WORK ------------------------------------------------------
# NOT WAIT fails at once (the holder still holds its lock when the answer
# comes); WAIT 1 gives up after its wait; WAIT without a number outlasts it
# and, like WAIT 20, goes through once the holder commits.
@case
def lock_waits():
    db = new_database("locks")
    lock_holder = Runner(holder("holder", "locks", "t", 10))
    check("holder writes", [lock_holder.line(), lock_holder.line()], ["0|", "0|"])
    nowait = Runner(transaction("nowait", "not wait", 11))
    check("not wait", [nowait.line() for _ in range(4)], ["0|", "-263|", "-263|", "-255|"])
    check("not wait ends", nowait.end(), (0, ""))
    forever = Runner(transaction("forever", "wait", 12))
    check("forever opens", forever.line(), "0|")
    check("forever waits", forever.waiting_for_lock(), True)
    waits = Runner(transaction("waits", "wait 20", 13))
    check("wait 20 opens", waits.line(), "0|")
    check("wait 20 waits", waits.waiting_for_lock(), True)
    short = Runner(transaction("short", "wait 1", 14))
    check("wait 1", [short.line() for _ in range(4)], ["0|", "-263|", "-263|", "-255|"])
    check("wait 1 ends", short.end(), (0, ""))
    check("forever still waits", forever.waiting_for_lock(), True)
    lock_holder.go()
    check("holder commits", lock_holder.line(), "0|")
    check("holder ends", lock_holder.end(), (0, ""))
    for r in (forever, waits):
        check(r.name + " after the wait", [r.line() for _ in range(3)], ["0|", "0|", "0|"])
        check(r.name + " ends", r.end(), (0, ""))
    check("lock waits: rows", shell(db, "select a from t order by a"), "1\n2\n10\n12\n13\n")


# --- DATABASE ... EXCLUSIVE ----------------------------------------------------------------
@case_after()
def exclusive_refused():
    db = new_database("excl")
    p = program("other", "excl")
    p.wait()
    other = Runner(p)
    check("other opens", other.line(), "0|")
    p = program("refused", "excl", lock="not wait", exclusive=1)
    check("exclusive while another has it open", run(p), (0, "-263|\n", ""))
    other.go()
    check("other ends", other.end(), (0, ""))


def outsider(name, lock):
    """Opens the database the owner holds and counts its rows."""
    p = program(name, "excl", lock=lock, n=-1, errm=True)
    p.into(V("n"))
    p.select("select count(*) from t")
    p.out(G("status"), V("n"))
    return p


# The owner of the database keeps every other connection out.
@case_after(exclusive_refused)
def exclusive():
    db = os.path.join(WORK, "excl.db")
    p = program("owner", "excl", exclusive=1)
    p.execute("insert into t values (3)")
    p.out(G("status"))
    p.wait()
    owner = Runner(p)
    check("exclusive", [owner.line(), owner.line()], ["0|", "0|"])
    p = outsider("outsider", "not wait")
    check("outsider is kept out", run(p), (0, "-263|excl|\n-349|-1|\n", ""))
    check("the shell is kept out", "locked" in shell(db, "select count(*) from t"), True)
    patient = Runner(outsider("patient", "wait 20"))
    check("outsider waits", patient.waiting_for_lock(), True)
    owner.go()
    check("owner ends", owner.end(), (0, ""))
    check("opened after the owner", [patient.line() for _ in range(2)], ["0||", "0|3|"])
    check("patient ends", patient.end(), (0, ""))
    check("exclusive: rows", shell(db, "select a from t order by a"), "1\n2\n3\n")


run_cases("two runners on one database behaved", sqlrun.cases())
