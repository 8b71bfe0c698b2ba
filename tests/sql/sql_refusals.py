#!/usr/bin/env python3
"""What the database runner refuses: a statement text that holds a second
statement, on every road a statement takes (plain statements, statements
with host variables, SELECT INTO, cursors, PREPARE, transactions, DATABASE),
is -201 and runs nothing; a file that is not a database gives -329 as a
missing one does, with SQLCA.SQLERRM saying which. The table is read back
with the sqlite3 shell.

usage: sql_refusals.py TOVASM STAGE [CASE...]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import add_case, case, check, msg, run_cases  # noqa: E402
from sqlrun import cases, run, sqlite, start  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402

WORK = start("tov-sqlrefuse-")


def shell(db, sql):
    _, out, err = sqlite(db, sql)
    return out + err


DB = os.path.join(WORK, "texts.db")
shell(DB, "create table t (a integer); insert into t values (1);")

SECOND = "; drop table t"
# (road, the statement with its text)
ROADS = [
    ("plain statement", lambda p, text: p.execute(text)),
    ("INSERT without variables", lambda p, text: p.insert(text, use=0)),
    ("INSERT with variables", lambda p, text: (p.using(V("n")), p.insert(text.replace("(8)", "(?)")))),
    ("EXECUTE with variables",
     lambda p, text: (p.using(V("n")), p.execute_using(text.replace("(8)", "(?)")))),
    ("SELECT INTO", lambda p, text: (p.into(V("n")), p.select("select count(*) from t" + SECOND))),
    ("DECLARE", lambda p, text: p.declare("cu", "cu", "select a from t" + SECOND)),
    ("DECLARE of a text", lambda p, text: p.declare_dynamic("cu", "cu", "select a from t" + SECOND)),
    ("PREPARE", lambda p, text: p.prepare("cu", "st", text)),
    ("BEGIN WORK", lambda p, text: p.execute("begin work" + SECOND)),
    ("DATABASE", lambda p, text: p.database("texts" + SECOND)),
    ("a second semicolon", lambda p, text: p.execute("insert into t values (8);;")),
]


# A statement text with a second statement after it, on one road.
def second_statement(road, statement):
    p = Program("two")
    p.local("n", "INTEGER")
    p.local("cu", "ObjectP")
    p.let(V("n"), 8)
    p.whenever("ERROR", "CONTINUE")
    p.database("texts")
    statement(p, "insert into t values (8)" + SECOND)
    p.out(G("status"), G("sqlca.sqlerrm"))
    # Nothing ran: the connection is the one it was, outside a transaction.
    p.commit()
    p.out(G("status"))
    check(road, run(p), (0, "-201|more than one statement in the text|\n-255|\n", ""))
    check(road + ": the table", shell(DB, "select a from t"), "1\n")


for road, statement in ROADS:
    add_case(road, second_statement, road, statement)


# Blanks, comments and one semicolon after the statement are no second one.
@case
def one_statement():
    p = Program("one")
    p.local("n", "INTEGER")
    p.let(V("n"), 3)
    p.database("texts")
    p.execute("insert into t values (2);")
    p.using(V("n"))
    p.insert("insert into t values (?) ; -- the third row; drop table t")
    p.execute("insert into t values (4); { drop table t } /* ; */  ")
    p.out(G("status"))
    check("one statement", run(p), (0, "0|\n", ""))
    check("one statement: the table", shell(DB, "select a from t order by a"), "1\n2\n3\n4\n")


# A missing database and a file that is not one: -329 either way, and the
# parameter says which.
@case
def not_a_database():
    NOTES = "These are notes, not a database; long enough to be read as a header.\n" * 4
    with open(os.path.join(WORK, "notes.db"), "w") as f:
        f.write(NOTES)
    for name, errm in (("nosuch", "nosuch"), ("notes", "notes (the file notes.db is not a database)")):
        p = Program("open")
        p.whenever("ERROR", "CONTINUE")
        p.database(name)
        p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrm"))
        check(name, run(p), (0, "-329|-329|%s|\n" % errm, ""))
        p = Program("stop")
        line = p.database(name)
        check(name + " stops", run(p), (255, "", msg(-1314, "stop.4gl", line) +
                                        "SQL statement error number -329.\n" + msg(-329, errm)))
    with open(os.path.join(WORK, "notes.db")) as f:
        check("the file is left as it was",
              (f.read(), [n for n in os.listdir(WORK) if n.startswith("notes")]), (NOTES, ["notes.db"]))


run_cases("statement texts and database files refused as they should be", cases())
