#!/usr/bin/env python3
"""What the database runner refuses: a statement text that holds a second
statement, on every road a statement takes (plain statements, statements
with host variables, SELECT INTO, cursors, PREPARE, transactions, DATABASE),
is -201 and runs nothing; so is a text that holds a NUL byte (a constant, a
CHAR variable, a line read from a channel, PREPARE, LOAD), and a statement
of the server that SQLite cannot carry out (SPL and external routines,
triggers that execute procedures, casts and types, statements other
than SELECT, INSERT, UPDATE and DELETE on tables of other
databases), with SQLCA.SQLERRM saying which; a file that is not a
database gives -329 as a missing one does, with SQLCA.SQLERRM saying which.
The table is read back with the sqlite3 shell.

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


SPL = "SPL routines are not available"
EXTERNAL = "external routines are not available"
TYPES = "server extensions are not available"
# (the statement, SQLCA.SQLERRM): each would change the table t if any of
# it ran.
SERVER_ONLY = [
    ("create procedure add_row(x integer) insert into t values (x); drop table t; end procedure",
     SPL + " (create procedure)"),
    ("CREATE DBA FUNCTION f() RETURNING INTEGER; DELETE FROM t; RETURN 1; END FUNCTION",
     SPL + " (CREATE DBA FUNCTION)"),
    ("create function g(x integer) returning integer external name '/lib/g.so(g)' language c",
     EXTERNAL + " (create function)"),
    ("execute procedure add_row(8)", SPL + " (execute procedure)"),
    ("execute function f()", SPL + " (execute function)"),
    ("alter function f(integer) with (add parallelizable)", SPL + " (alter function)"),
    ("drop procedure add_row", SPL + " (drop procedure)"),
    ("drop routine f", SPL + " (drop routine)"),
    ("create trigger tr delete on t for each row (execute procedure add_row(9))",
     "triggers that execute procedures are not available (create trigger)"),
    ("create distinct type price as decimal(10,2)", TYPES + " (create distinct type)"),
    ("create row type point (x integer, y integer)", TYPES + " (create row type)"),
    ("create opaque type box (internallength = 16)", TYPES + " (create opaque type)"),
    ("drop type price restrict", TYPES + " (drop type)"),
    ("create implicit cast (integer as price)", TYPES + " (create implicit cast)"),
    ("drop cast (integer as price)", TYPES + " (drop cast)"),
    ("create opclass ops for btree strategies (lt) support (cmp)", TYPES + " (create opclass)"),
    ("create aggregate agg with (init = i, iter = x)", TYPES + " (create aggregate)"),
    ("create secondary access_method am (am_getnext = g)",
     TYPES + " (create secondary access_method)"),
    ("create view v as select a from stock:t", "only tables and their indexes reach another database (stock:t)"),
]


# A statement of the server that SQLite cannot carry out: -201 naming it,
# on the plain road and through PREPARE, and nothing of it runs.
def server_only(text, errm):
    p = Program("server")
    p.local("st", "ObjectP")
    p.whenever("ERROR", "CONTINUE")
    p.database("texts")
    p.execute(text)
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.prepare("st", "st", text)
    p.out(G("status"), G("sqlca.sqlerrm"))
    check(text, run(p), (0, "-201|%s|\n-201|%s|\n" % (errm, errm), ""))
    check(text + ": the table", shell(DB, "select a from t order by a; select name from sqlite_master"
                                          " where type != 'table'"), "1\n")


for text, errm in SERVER_ONLY:
    add_case(text, server_only, text, errm)


# A statement text that holds a NUL byte, which would end the statement
# there (the DELETE would lose its WHERE clause), is refused whole on every
# road the text comes by.
CUT = "delete from c\0 where i = 6"
shell(DB, "create table c (i integer); insert into c values (6), (7);"
          " create table stmts (s varchar(60)); insert into stmts values ('delete from c' || char(0) || ' where i = 6');")
with open(os.path.join(WORK, "cut.sql"), "w") as f:
    f.write(CUT + "\n")


def read_line(p, channel_file):
    """Reads the first line of the file into CHAR variable c."""
    p.statement('pushCon "f"', 'pushCon "%s"' % channel_file, 'pushCon "r"', "call0 channel_F_open_file")
    p.statement('pushCon "f"', "pushLoc c", "genList 1", "call1 channel_F_read", "call0 rts_OpPop")


NUL_ROADS = [
    ("NUL in a constant", lambda p: p.delete(CUT, use=0)),
    ("NUL in a CHAR variable", lambda p: (p.into(V("c")), p.select("select s from stmts"),
                                           p.delete(V("c"), use=0))),
    ("NUL in a text read from a channel", lambda p: (read_line(p, os.path.join(WORK, "cut.sql")),
                                                      p.execute(V("c")))),
    ("NUL in SELECT INTO", lambda p: (p.into(V("n")), p.select(CUT.replace("delete", "select count(*)")))),
    ("NUL in a cursor", lambda p: p.declare("cu", "cu", CUT.replace("delete", "select i"))),
    ("NUL in a LOAD", lambda p: p.load(os.path.join(WORK, "cut.sql"), "|", "insert into c\0 (i)")),
]


def nul_byte(road, statement):
    p = Program("nul")
    p.local("n", "INTEGER")
    p.local("c", "CHAR(60)")
    p.local("cu", "ObjectP")
    p.whenever("ERROR", "CONTINUE")
    p.database("texts")
    statement(p)
    p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrm"))
    check(road, run(p), (0, "-201|-201|a NUL byte in the statement text|\n", ""))
    check(road + ": the table", shell(DB, "select i from c order by i"), "6\n7\n")


for road, statement in NUL_ROADS:
    add_case(road, nul_byte, road, statement)


# PREPARE refuses the text; its EXECUTE then has no statement to run.
@case
def nul_in_a_prepared_statement():
    p = Program("nulprep")
    p.local("st", "ObjectP")
    p.whenever("ERROR", "CONTINUE")
    p.database("texts")
    p.prepare("st", "st", CUT)
    p.out(G("status"))
    p.execute_stmt("st")
    p.out(G("status"))
    check("NUL in a prepared statement", run(p), (0, "-201|\n-404|\n", ""))
    check("NUL in a prepared statement: the table", shell(DB, "select i from c order by i"), "6\n7\n")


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
