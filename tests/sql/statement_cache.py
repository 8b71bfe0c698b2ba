#!/usr/bin/env python3
"""Statements whose texts come again, run by the staged database runner
against real SQLite files and read back with the sqlite3 shell: the runner
keeps the prepared statements of recent texts, and what a statement does
must not depend on whether its text was kept. Texts taking turns with
their own host variables; a text run again after its table was altered,
dropped and made anew (by the program or, between two statements, by the
sqlite3 shell); after DATABASE of another file; a text shared by open
cursors and SELECT INTO; and many texts (the memory the kept ones take
stays bounded).

usage: statement_cache.py TOVASM STAGE [CASE...]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import case, check, fail, run_cases  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import Dec, G, Program, V  # noqa: E402
import sqlrun  # noqa: E402
from sqlrun import run, shell  # noqa: E402

WORK = sqlrun.start("tov-sqlcache-")

INSERT = "insert into t (a, d) values (?, ?)"


def using(p, *values):
    """USING values, each number in a variable of its own (a host variable
    points at its value until the statement has run)."""
    names = []
    for k, value in enumerate(values):
        if isinstance(value, int):
            name = "u%d" % k
            if name not in (n for n, _ in p.locals):
                p.local(name, "INTEGER")
            p.let(V(name), value)
            value = V(name)
        names.append(value)
    p.using(*names)


def stored(db, table):
    """The rows of table as the shell reads them: a, then d and its type."""
    return shell(db, "select a, d, typeof(d) from %s order by a" % table)


# --- texts taking turns ---------------------------------------------------------------------
@case
def texts_taking_turns():
    """Two UPDATE, two INSERT and two SELECT INTO texts, each pair taking
    turns with host variables of their own: each text keeps its own
    conversions (the scale of its DECIMAL column)."""
    p = Program("turns")
    k, v, d, name = (p.local("k", "INTEGER"), p.local("v", "INTEGER"), p.local("d", "DECIMAL(8,3)"),
                     p.local("name", "CHAR(8)"))
    p.execute("create database turns")
    p.execute("create table t (k integer, v integer, d decimal(6,2), name char(8))")
    p.execute("create table u (k integer, d decimal(10,3))")
    p.execute("create table w (k integer, d decimal(8,1))")
    for i in range(1, 4):
        p.execute("insert into t values (%d, 0, 0, 'key %d')" % (i, i))
    for i in range(1, 4):
        p.let(k, i)
        p.let(v, 10 * i)
        p.let(d, Dec("%d.125" % i))
        using(p, v, k)
        p.update("update t set v = ? where k = ?")
        using(p, d, k)
        p.update("update t set d = ? where k = ?")
        using(p, k, d)
        p.insert("insert into u values (?, ?)")
        using(p, k, d)
        p.insert("insert into w values (?, ?)")
        p.out(G("sqlca.sqlerrd[3]"))
    for i in (3, 1, 2):
        p.let(k, i)
        using(p, k)
        p.into(v)
        p.select("select v from t where k = ?", use=1)
        using(p, k)
        p.into(name)
        p.select("select name from t where k = ?", use=1)
        p.out(v, name)
    code, out, err = run(p)
    check("turns run", (code, err), (0, ""))
    check("turns output", out, "1|\n1|\n1|\n30|key 3|\n10|key 1|\n20|key 2|\n")
    check("turns t", shell("turns.db", "select k, v, d, name from t order by k"),
          "1|10|1.13|key 1\n2|20|2.13|key 2\n3|30|3.13|key 3\n")
    check("turns u", shell("turns.db", "select k, d from u order by k"), "1|1.125\n2|2.125\n3|3.125\n")
    check("turns w", shell("turns.db", "select k, d from w order by k"), "1|1.1\n2|2.1\n3|3.1\n")


# --- the schema changes ---------------------------------------------------------------------
@case
def schema_changed_by_the_program():
    """A text run again after ALTER TABLE, after DROP and CREATE TABLE of
    its table and after ALTER TABLE ADD: it acts on the table as it is
    now (the new scale, the new type, the new column)."""
    p = Program("changed")
    x, a, d, e = (p.local("x", "DECIMAL(10,5)"), p.local("a", "INTEGER"), p.local("d", "CHAR(12)"),
                  p.local("e", "INTEGER"))
    p.execute("create database changed")
    p.execute("create table t (a integer, d decimal(6,2))")
    p.execute("create table u (a integer, d decimal(6,2))")
    p.execute("create table w (a integer, d integer)")
    p.let(x, Dec("1.23456"))

    def both(table, n):
        # The same text with host variables, and a literal one.
        using(p, n, x)
        p.insert("insert into %s values (?, ?)" % table)
        p.execute("insert into %s values (%d, 1.23456)" % (table, n + 1))

    both("t", 1)
    p.execute("alter table t modify (d decimal(8,4))")
    both("t", 3)
    both("u", 1)
    p.execute("drop table u")
    p.execute("create table u (a integer, d integer)")
    both("u", 3)
    p.execute("insert into w values (1, 2)")
    select = "select * from w where a = ?"
    using(p, 1)
    p.into(a, d)
    p.select(select, use=1)
    p.out(a, d)
    p.execute("alter table w add (e integer)")
    p.execute("update w set e = 7")
    p.let(e, 0)
    using(p, 1)
    p.into(a, d, e)
    p.select(select, use=1)
    p.out(a, d, e, G("status"))
    code, out, err = run(p)
    check("changed run", (code, err), (0, ""))
    check("changed output", out, "1|2|\n1|2|7|0|\n")
    check("changed t", stored("changed.db", "t"),
          "1|1.23|text\n2|1.23|text\n3|1.2346|text\n4|1.2346|text\n")
    check("changed u", stored("changed.db", "u"), "3|1|integer\n4|1|integer\n")


@case
def schema_changed_by_another_process():
    """The sqlite3 shell makes the table anew with another scale between two
    runs of the same texts (a statement of each road: host variables, a
    literal text, a cursor); the texts take the new scale and columns."""
    db = os.path.join(WORK, "other.db")
    shell(db, "create table t (a integer, d decimal(6,2))")
    p = Program("other")
    x, a, d, e = (p.local("x", "DECIMAL(10,5)"), p.local("a", "INTEGER"), p.local("d", "DECIMAL(12,6)"),
                  p.local("e", "INTEGER"))
    p.local("cu", "ObjectP")
    p.database("other")
    p.let(x, Dec("1.23456"))
    using(p, 1, x)
    p.insert(INSERT)
    p.execute("insert into t (a, d) values (2, 1.23456)")
    p.declare("cu", "cu", "select * from t where a > ? order by a")
    using(p, 0)
    p.open("cu", use=1)
    p.into(a, d)
    p.fetch("cu")
    p.out(a, d)
    p.close("cu")
    p.out("changing")
    p.wait()
    using(p, 3, x)
    p.insert(INSERT)
    p.execute("insert into t (a, d) values (4, 1.23456)")
    using(p, 3)
    p.open("cu", use=1)
    p.into(a, d, e)
    p.fetch("cu")
    p.out(a, d, e, G("status"))
    p.close("cu")
    runner = sqlrun.Runner(p)
    check("other before", runner.lines(2), ["1|1.230000|", "changing|"])
    shell(db, "alter table t rename to old; create table t (a integer, d decimal(8,4), e integer);"
              " insert into t select a, d, 9 from old; drop table old;")
    runner.go()
    check("other after", runner.line(), "4|1.234600||0|")
    check("other run", runner.end(), (0, ""))
    check("other rows", shell(db, "select a, d, e from t order by a"),
          "1|1.23|9\n2|1.23|9\n3|1.2346|\n4|1.2346|\n")


@case
def another_database():
    """The same texts in two databases whose tables differ, and back: each
    database's table decides; a text whose table the database lacks fails
    there with -206."""
    p = Program("two")
    x = p.local("x", "DECIMAL(10,5)")
    p.execute("create database one")
    p.execute("create table t (a integer, d decimal(6,2))")
    p.execute("create table only_one (a integer)")
    p.execute("create database two")
    p.execute("create table t (a integer, d decimal(8,4))")
    p.let(x, Dec("1.23456"))
    p.whenever("ERROR", "CONTINUE")
    for db, n in (("one", 1), ("two", 1), ("one", 3), ("two", 3)):
        p.database(db)
        using(p, n, x)
        p.insert(INSERT)
        p.execute("insert into t (a, d) values (%d, 1.23456)" % (n + 1))
        p.execute("insert into only_one values (%d)" % n)
        p.out(G("status"))
    code, out, err = run(p)
    check("two run", (code, err), (0, ""))
    check("two status", out, "0|\n-206|\n0|\n-206|\n")
    check("two one", stored("one.db", "t"), "1|1.23|text\n2|1.23|text\n3|1.23|text\n4|1.23|text\n")
    check("two two", stored("two.db", "t"),
          "1|1.2346|text\n2|1.2346|text\n3|1.2346|text\n4|1.2346|text\n")
    check("two only_one", shell("one.db", "select group_concat(a) from only_one"), "1,3\n")


@case
def prepared_database_statements():
    """A PREPAREd DATABASE closes the connection that holds the statement
    itself: it still opens the database, or names the one it did not find."""
    p = Program("prepdb")
    n = p.local("n", "INTEGER")
    p.local("st", "ObjectP")
    p.execute("create database prepdb")
    p.execute("create table t (a integer)")
    p.execute("insert into t values (7)")
    p.whenever("ERROR", "CONTINUE")
    p.prepare("st", "st", "database nosuch")
    p.execute_stmt("st")
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.prepare("st", "st", "database prepdb")
    p.execute_stmt("st")
    p.into(n)
    p.select("select a from t")
    p.out(G("status"), n)
    code, out, err = run(p)
    check("prepdb run", (code, err), (0, ""))
    check("prepdb output", out, "-329|nosuch|\n0|7|\n")


# --- cursors ----------------------------------------------------------------------------------
@case
def cursors_and_select_into_on_one_text():
    """Two open cursors and SELECT INTO on one text, in turns: each cursor
    goes on through its own rows; a cursor declared again while open starts
    anew."""
    text = "select a from t where a > ? order by a"
    p = Program("share")
    a = p.local("a", "INTEGER")
    p.local("c1", "ObjectP")
    p.local("c2", "ObjectP")
    p.execute("create database share")
    p.execute("create table t (a integer)")
    for i in range(1, 6):
        p.execute("insert into t values (%d)" % i)
    p.declare("c1", "c1", text)
    using(p, 0)
    p.open("c1", use=1)
    p.into(a)
    p.fetch("c1")
    p.out(a)
    using(p, 4)
    p.into(a)
    p.select(text, use=1)
    p.out(a)
    p.declare("c2", "c2", text)
    using(p, 2)
    p.open("c2", use=1)
    for cursor in ("c1", "c2", "c1", "c2", "c1", "c2"):
        p.into(a)
        p.fetch(cursor)
        p.out(cursor, a, G("status"))
    # Declared again in the middle of its rows: from the first row again.
    p.declare("c1", "c1", text)
    using(p, 3)
    p.foreach("c1", [a], lambda q: q.out(a), use=1)
    code, out, err = run(p)
    check("share run", (code, err), (0, ""))
    check("share output", out, "1|\n5|\n"
          "c1|2|0|\nc2|3|0|\nc1|3|0|\nc2|4|0|\nc1|4|0|\nc2|5|0|\n"
          "4|\n5|\n")


# --- many texts ---------------------------------------------------------------------------------
def many_texts(n):
    """A program that runs n INSERT texts, each of its own, then the first
    one again; its exit status, output and largest resident size (KB)."""
    p = Program("many%d" % n)
    i, text = p.local("i", "INTEGER"), p.local("text", "VARCHAR(80)")
    count = p.local("count", "INTEGER")
    p.execute("create database many%d" % n)
    p.execute("create table t (a integer, b char(20))")
    p.begin()
    p.let(i, 1)
    top = p.label()
    p.code.append(top + ":")
    p.statement("pushLoc text", 'pushCon "insert into t values ("', "pushLoc i",
                'pushCon "<<<<<<<<<<"', "oper rts_Op2Using", 'pushCon ", \'row\')"', "genList 3",
                "call0 rts_doCat")
    p.execute(V("text"))
    p.statement("pushLoc i", "pushCon int %d" % n, "oper rts_OpFor", "*jnc " + top)
    p.execute("insert into t values (1, 'row')")
    p.commit()
    p.into(count)
    p.select("select count(*) from t where a = 1")
    p.out(count)
    code, out, err, peak = sqlrun.run_peak(p)
    return code, out + err, peak


@case
def many_texts_stay_bounded():
    """Twenty times as many texts take no more memory: the runner keeps
    a bounded number of them; the first text, long forgotten, runs again."""
    few = many_texts(1000)
    many = many_texts(20000)
    check("many few", few[:2], (0, "2|\n"))
    check("many many", many[:2], (0, "2|\n"))
    check("many rows", shell("many20000.db", "select count(*), count(distinct a) from t"), "20001|20000\n")
    grown = many[2] - few[2] if many[2] is not None else 0
    if grown > 8 * 1024:
        fail("20000 texts took %d KB more than 1000 texts" % grown)


run_cases("all statement cache cases passed", sqlrun.cases())
