#!/usr/bin/env python3
"""Two database runners on one SQLite file: the WAL journal (a reader never
makes a COMMIT fail; the files beside the database), the rollback journal
where WAL cannot be used, the lock wait of SET LOCK MODE inside BEGIN WORK
and at COMMIT, a COMMIT that fails, and DATABASE ... EXCLUSIVE. Each runner
is a real process that the test moves on line by line (it waits for a line
on its standard input); what was stored is read back with the sqlite3 shell.

usage: sql_concurrency.py TOVASM STAGE [CASE...]
"""
import os
import select
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, assemble_text, case, case_after, check, fail, run_cases  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
import needtools  # noqa: E402
import otheruser  # noqa: E402
import sqlrun  # noqa: E402

WORK = sqlrun.start("tov-sqlconc-")
RUNNER = sqlrun.RUNNER
BOUND = 30  # seconds: only a failure waits this long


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


class Runner:
    """A runner of a program; its lines are read one at a time."""

    def __init__(self, program, runner=None, tovdir=None, **kwargs):
        self.name = program.name
        pzx = assemble_text(program.name, program.listing())
        self.proc = subprocess.Popen([runner or RUNNER, pzx], cwd=WORK, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=tovtest.environment(tovdir), **kwargs)
        self.buffer = b""

    def line(self):
        """The next line the program writes (without the newline)."""
        deadline = time.monotonic() + BOUND
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.proc.stdout], [], [], max(left, 0))
            chunk = os.read(self.proc.stdout.fileno(), 4096) if ready else b""
            if not chunk:
                self.buffer += b"<no line: %s>\n" % (b"ended" if ready else b"timeout")
                break
            self.buffer += chunk
        text, _, self.buffer = self.buffer.partition(b"\n")
        return text.decode("latin-1")

    def go(self):
        """Lets the program past its next wait."""
        self.proc.stdin.write(b"go\n")
        self.proc.stdin.flush()

    def waiting_for_lock(self):
        """Waits until the program sleeps in the lock wait (it sleeps only
        there); False when it does not within the bound."""
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/wchan" % self.proc.pid) as f:
                    if "nanosleep" in f.read():
                        return True
            except OSError:
                return False
            select.select([], [], [], 0.01)
        return False

    def end(self):
        """Ends the program's input; its exit status and standard error."""
        self.proc.stdin.close()
        rest = self.proc.stdout.read()
        err = self.proc.stderr.read().decode("latin-1")
        code = self.proc.wait(timeout=BOUND)
        if rest:
            fail("%s wrote more: %r" % (self.name, rest))
        return code, err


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


# --- the rollback journal where WAL cannot be used ---------------------------------------
# As root, permissions would not stop a write: the runner runs as nobody.
def read_only(case, dir_mode, file_mode):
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
    os.chmod(path, file_mode)
    os.chmod(folder, dir_mode)
    p = program("ro", folder + "/ro")
    p.begin()
    p.into(V("n"))
    p.select("select count(*) from t")
    p.out(G("status"), V("n"))
    p.commit()
    p.out(G("status"))
    p.execute("insert into t values (2)")
    p.out(G("sqlca.sqlcode"))
    ro = Runner(p, runner=runner, tovdir=tovdir, preexec_fn=otheruser.become_nobody)
    lines = [ro.line() for _ in range(4)]
    check(case + ": reads", lines[:3], ["0|", "0|1|", "0|"])
    check(case + ": the write is refused", lines[3].startswith("-"), True)
    check(case + ": ends", ro.end(), (0, ""))
    check(case + ": files", sorted(os.listdir(folder)), ["ro.db"])
    check(case + ": journal and rows", shell(path, "pragma journal_mode; select a from t"),
          "delete\n1\n")
    os.chmod(folder, 0o755)


for row in (("read-only directory", 0o555, 0o666), ("read-only file", 0o777, 0o444)):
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
    p = program("holder", "locks")
    p.begin()
    p.execute("insert into t values (10)")
    p.out(G("status"))
    p.wait()
    p.commit()
    p.out(G("status"))
    lock_holder = Runner(p)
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
