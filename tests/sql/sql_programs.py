#!/usr/bin/env python3
"""SQL statements of programs run by the staged database runner
(bin/tovrun-sqlite, linked from the kit) against real SQLite files, checked
with the sqlite3 shell and Python's sqlite3 module on the same files.

usage: sql_programs.py TOVASM STAGE [CASE...]

Covered: the stored form of every type and its way back, INSERT / UPDATE /
DELETE with the rows processed, serial values, transactions (a rollback
leaves no row), FOREACH over every row in order, SCROLL fetches in every
direction, insert cursors with PUT and FLUSH, WHERE CURRENT OF, prepared
statements, SELECT INTO with NOTFOUND and -284, MATCHES, DBPATH, WITH HOLD
across COMMIT, texts cut by their column's length whatever they come from,
option -M, the SQL trace, and a runner killed inside a transaction.
"""
import os
import signal
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import assemble_text, case, check, msg, run_cases  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import NULL, Dec, G, Program, V  # noqa: E402
import sqlrun  # noqa: E402
from sqlrun import run, shell  # noqa: E402

WORK = sqlrun.start("tov-sql-")
RUNNER = sqlrun.RUNNER

YEAR_TO_SECOND = 14 << 8 | 0 << 4 | 10
DAY3_TO_HOUR = 5 << 8 | 4 << 4 | 6


def sql_stop(source, line, status, *args):
    """The error stop of a database error: -1314 with the line, then the
    back-end's text."""
    return (msg(-1314, source, line) + "SQL statement error number %d.\n" % status
            + msg(status, *args))


# --- stored forms of every type, and the way back --------------------------------------
@case
def types():
    p = Program("types")
    c = p.local("c", "CHAR(10)")
    v = p.local("v", "VARCHAR(20)")
    s = p.local("s", "SMALLINT")
    i = p.local("i", "INTEGER")
    f = p.local("f", "FLOAT")
    sf = p.local("sf", "SMALLFLOAT")
    d = p.local("d", "DECIMAL(32,2)")
    m = p.local("m", "MONEY(12,2)")
    dt = p.local("dt", "DATE")
    ts = p.local("ts", "DATETIME(%d)" % YEAR_TO_SECOND)
    iv = p.local("iv", "INTERVAL(%d)" % DAY3_TO_HOUR)
    n = p.local("n", "INTEGER")
    p.execute("create database types")
    p.execute("create table t (id serial, c char(10), v varchar(20), s smallint, i integer, f float,"
              " sf smallfloat, d decimal(32,2), m money(12,2), dt date,"
              " ts datetime year to second, iv interval day(3) to hour)")
    p.let(c, "abc")
    p.let(v, "hi there ")
    p.let(s, -7)
    p.let(i, 2147483647)
    p.let(f, Dec("0.1"))
    p.let(sf, Dec("2.5"))
    p.let(d, "-123456789012345678901234567890.12")
    p.let(m, Dec("1234.56"))
    p.let(dt, "03/07/2024")
    p.let(ts, "2024-03-07 10:30:15")
    p.let(iv, "5 03")
    p.using(0, c, v, s, i, f, sf, d, m, dt, ts, iv)
    p.insert("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
    p.out(G("sqlca.sqlerrd[2]"), G("sqlca.sqlerrd[3]"))
    # A row of NULLs, then every value read back.
    p.insert("insert into t (id) values (0)", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    for var in (c, v, s, i, f, sf, d, m, dt, ts, iv):
        p.let(var, NULL)
    p.into(c, v, s, i, f, sf, d, m, dt, ts, iv)
    p.select("select c, v, s, i, f, sf, d, m, dt, ts, iv from t where id = 1")
    p.out(c, v, s, i, f, sf, d, m, dt, ts, iv)
    p.into(c, v, s, i, f, sf, d, m, dt, ts, iv)
    p.select("select c, v, s, i, f, sf, d, m, dt, ts, iv from t where id = 2")
    p.out(c, v, s, i, f, sf, d, m, dt, ts, iv)
    p.into(n)
    p.select("select count(*) from t where c is null and v is null and s is null and i is null"
             " and f is null and sf is null and d is null and m is null and dt is null"
             " and ts is null and iv is null")
    p.out(n)
    code, out, err = run(p)
    check("types run", (code, err), (0, ""))
    check("types output", out.split("\n"), [
        "1|1|", "2|",
        "abc|hi there |-7|2147483647|0.10|2.50|-123456789012345678901234567890.12|$1234.56|"
        "03/07/2024|2024-03-07 10:30:15|   5 03|",
        "|||||||||||", "1|", ""])
    check("types stored", shell("types.db", "select id, typeof(c), c, v, typeof(s), s, typeof(i), i,"
                                            " typeof(f), f, typeof(sf), sf, typeof(d), d, typeof(m), m,"
                                            " dt, ts, '[' || iv || ']' from t where id = 1"),
          "1|text|abc|hi there |integer|-7|integer|2147483647|real|0.1|real|2.5|text|"
          "-123456789012345678901234567890.12|text|1234.56|2024-03-07|2024-03-07 10:30:15|[   5 03]\n")
    check("types NULL", shell("types.db", "select count(*) from t where id = 2 and c is null and"
                                          " d is null and dt is null and iv is null"), "1\n")
    check("types schema", shell("types.db", "select sql from sqlite_master where name = 't'"),
          "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, c char(10), v varchar(20), s smallint,"
          " i integer, f float, sf smallfloat, d TEXT DECIMAL(32,2) COLLATE decimal,"
          " m TEXT MONEY(12,2) COLLATE decimal, dt date, ts \"DATETIME YEAR TO SECOND\","
          " iv \"INTERVAL DAY(3) TO HOUR\")\n")


# --- INSERT, UPDATE, DELETE: rows processed and serial values ----------------------------
@case
def dml():
    p = Program("dml")
    n = p.local("n", "INTEGER")
    name = p.local("name", "CHAR(12)")
    p.execute("create database dml")
    p.execute("create table item (id serial(100), name char(12), qty integer)")
    for k, nm in enumerate(["apple", "pear", "plum", "fig", "kiwi"]):
        p.let(name, nm)
        p.let(n, k + 1)
        p.using(name, n)
        p.insert("insert into item (name, qty) values (?, ?)")
        p.out(G("sqlca.sqlerrd[2]"), G("sqlca.sqlerrd[3]"))
    # An explicit serial value, then 0 again: the next value follows it.
    p.insert("insert into item values (500, 'lime', 9)", use=0)
    p.insert("insert into item values (0, 'date', 10)", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.let(n, 3)
    p.using(n)
    p.update("update item set qty = qty * 10 where qty >= ?")
    p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrd[3]"))
    p.update("update item set qty = 0 where name = 'none'", use=0)
    p.out(G("status"), G("sqlca.sqlcode"), G("sqlca.sqlerrd[3]"))
    p.using("p*")
    p.delete("delete from item where name matches ?")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("dml run", (code, err), (0, ""))
    check("dml output", out, "100|1|\n101|1|\n102|1|\n103|1|\n104|1|\n501|\n0|0|5|\n0|100|0|\n0|2|\n")
    check("dml rows", shell("dml.db", "select id, name, qty from item order by id"),
          "100|apple|1\n103|fig|40\n104|kiwi|50\n500|lime|90\n501|date|100\n")


# --- transactions ------------------------------------------------------------------------------
@case
def transactions():
    p = Program("work")
    n = p.local("n", "INTEGER")
    p.execute("create database work")
    p.execute("create table t (a integer)")
    p.begin()
    p.execute("insert into t values (1)")
    p.execute("insert into t values (2)")
    p.rollback()
    p.into(n)
    p.select("select count(*) from t")
    p.out(n)
    p.begin()
    p.execute("insert into t values (3)")
    p.commit()
    p.whenever("ERROR", "CONTINUE")
    p.commit()
    p.out(G("status"))
    p.begin()
    p.begin()
    p.out(G("status"))
    p.rollback()
    code, out, err = run(p)
    check("transactions", (code, out, err), (0, "0|\n-255|\n-535|\n", ""))
    check("transactions rows", shell("work.db", "select a from t"), "3\n")


# --- FOREACH over every row in order, against the shell's order ------------------------
@case
def foreach():
    p = Program("each")
    a = p.local("a", "INTEGER")
    b = p.local("b", "DECIMAL(20,4)")
    cur = p.local("c1", "ObjectP")
    p.execute("create database each")
    p.execute("create table t (a integer, b decimal(20,4))")
    values = ["10", "-2.5", "0.0001", "123456789012.3456", "9", "-100", "0", "99.99"]
    for k, val in enumerate(values):
        p.execute("insert into t values (%d, %s)" % (k, val))
    p.declare("c1", "c1", "select a, b from t order by b desc")
    p.foreach("c1", [a, b], lambda q: q.out(a, b))
    p.out(G("status"))
    # FOREACH over no rows: nothing, status 0.
    p.declare("c1", "c1", "select a, b from t where a < 0")
    p.foreach("c1", [a, b], lambda q: q.out(a, b))
    p.out(G("status"))
    code, out, err = run(p)
    rows = shell("each.db", "select a, b from t order by b desc").split("\n")[:-1]
    want = []
    for row in rows:
        k, val = row.split("|")
        want.append("%s|%.4f|" % (k, float(val)))
    check("foreach run", (code, err), (0, ""))
    check("foreach order", out.split("\n")[:-1], want + ["0|", "0|"])
    check("foreach numeric order", [r.split("|")[0] for r in rows], ["3", "7", "0", "4", "2", "6", "1", "5"])


# --- SCROLL cursors in every direction -------------------------------------------------------
@case
def scroll():
    p = Program("scroll")
    a = p.local("a", "INTEGER")
    p.execute("create database scroll")
    p.execute("create table t (a integer)")
    for k in range(1, 6):
        p.execute("insert into t values (%d)" % (k * 10))
    p.declare("c1", "c1", "select a from t order by a", scroll=1)
    p.open("c1")
    p.whenever("NOTFOUND", "CONTINUE")
    steps = [("first", 0), ("next", 0), ("next", 0), ("prior", 0), ("last", 0), ("current", 0),
             ("absolute", 2), ("relative", 2), ("relative", -1), ("absolute", 9), ("current", 0),
             ("last", 0), ("next", 0), ("next", 0), ("prior", 0), ("first", 0), ("prior", 0),
             ("prior", 0), ("next", 0), (9, 0)]
    for direction, value in steps:
        p.let(a, NULL)
        p.into(a)
        p.fetch("c1", direction, value)
        p.out(G("status"), a)
    p.close("c1")
    # Not a SCROLL cursor: only NEXT, and NOTFOUND again after NOTFOUND.
    p.declare("c2", "c2", "select a from t where a > 30 order by a")
    p.open("c2")
    p.whenever("ERROR", "CONTINUE")
    for direction in ["next", "prior", "next", "next", "next"]:
        p.into(a)
        p.fetch("c2", direction)
        p.out(G("status"), a)
    p.local("c1", "ObjectP")
    p.local("c2", "ObjectP")
    code, out, err = run(p)
    check("scroll run", (code, err), (0, ""))
    check("scroll fetches", out.split("\n")[:-1], [
        "0|10|", "0|20|", "0|30|", "0|20|", "0|50|", "0|50|", "0|20|", "0|40|", "0|30|", "100||",
        "0|30|", "0|50|", "100||", "100||", "0|50|", "0|10|", "100||", "100||", "0|10|", "0|20|",
        "0|40|", "-6371|40|", "0|50|", "100|50|", "100|50|"])


# --- insert cursors: PUT and FLUSH ----------------------------------------------------------------
@case
def put():
    p = Program("put")
    a = p.local("a", "INTEGER")
    p.local("c1", "ObjectP")
    p.execute("create database put")
    p.execute("create table t (a integer)")
    p.declare("c1", "c1", "insert into t values (?)", use=0)
    p.open("c1")
    for k in range(1, 5):
        p.let(a, k)
        p.using(a)
        p.put("c1")
        p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.flush("c1")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.let(a, 5)
    p.using(a)
    p.put("c1")
    p.close("c1")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("put run", (code, err), (0, ""))
    check("put output", out, "0|0|\n0|0|\n0|0|\n0|0|\n0|4|\n0|1|\n")
    check("put rows", shell("put.db", "select group_concat(a) from t"), "1,2,3,4,5\n")


# --- WHERE CURRENT OF, prepared statements -----------------------------------------------------
@case
def current_of():
    p = Program("current")
    a = p.local("a", "INTEGER")
    nm = p.local("nm", "VARCHAR(10)")
    p.local("cUpd", "ObjectP")
    p.local("st", "ObjectP")
    p.execute("create database current")
    p.execute("create table t (a integer, nm varchar(10))")
    for k in range(1, 5):
        p.execute("insert into t values (%d, 'n%d')" % (k, k))
    # The compiler declares the cursor under its lower-case name; the
    # statement names it as the program wrote it.
    p.declare("cUpd", "cupd", "select a from t order by a for update")
    def body(q):
        q.using(a)
        q.update("update t set nm = 'x' || ? where current of cUpd")
    p.foreach("cUpd", [a], body)
    p.prepare("st", "st", "delete from t where a = ?")
    p.let(a, 2)
    p.using(a)
    p.execute_stmt("st", use=1)
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("current run", (code, out, err), (0, "0|1|\n", ""))
    check("current rows", shell("current.db", "select a, nm from t order by a"), "1|x1\n3|x3\n4|x4\n")


# --- SELECT INTO: NOTFOUND and more than one row --------------------------------------------
@case
def select_into():
    p = Program("single")
    a = p.local("a", "INTEGER")
    p.execute("create database single")
    p.execute("create table t (a integer)")
    p.execute("insert into t values (1)")
    p.execute("insert into t values (2)")
    p.whenever("NOTFOUND", "CONTINUE")
    p.let(a, 7)
    p.into(a)
    p.select("select a from t where a > 5")
    p.out(G("status"), G("sqlca.sqlcode"), a)
    p.whenever("ERROR", "CONTINUE")
    p.into(a)
    p.select("select a from t")
    p.out(G("status"))
    p.whenever("ERROR", "STOP")
    p.into(a)
    line = p.select("select a from t")
    code, out, err = run(p)
    check("select into", (code, out, err), (255, "100|100|7|\n-284|\n", sql_stop("single.4gl", line, -284)))


# --- DATABASE along DBPATH; a missing database --------------------------------------------------
@case
def dbpath():
    os.makedirs(os.path.join(WORK, "dbs"), exist_ok=True)
    sqlite3.connect(os.path.join(WORK, "dbs", "far.db")).executescript(
        "create table t (a integer); insert into t values (42);")
    p = Program("far")
    a = p.local("a", "INTEGER")
    p.database("far")
    p.into(a)
    p.select("select a from t")
    p.out(a)
    p.whenever("ERROR", "CONTINUE")
    p.database("nowhere")
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.database(os.path.join(WORK, "dbs", "far"))
    p.out(G("status"))
    code, out, err = run(p, DBPATH="/nonexistent:" + os.path.join(WORK, "dbs"))
    check("dbpath", (code, out, err), (0, "42|\n-329|nowhere|\n0|\n", ""))


# --- tables of other databases (db:table, db@server:table, db:owner.table) ------------------
@case
def other_databases():
    """The statements act on the other database's table, as they do on the
    current one's: the same rows land in stock:item as in shop's own item,
    which the shell reads back from both files."""
    os.makedirs(os.path.join(WORK, "dbs"), exist_ok=True)
    # A table made outside the program: its serial numbered by the adapter.
    sqlite3.connect(os.path.join(WORK, "dbs", "depot.db")).executescript(
        "create table t (a integer); insert into t values (42);"
        "create table legacy (id serial(10), name char(10));")
    sqlite3.connect(os.path.join(WORK, "spare.db")).executescript("create table t (a integer);")
    p = Program("other")
    n = p.local("n", "INTEGER")
    name = p.local("name", "CHAR(10)")
    price = p.local("price", "DECIMAL(8,2)")
    sold = p.local("sold", "DATE")
    cu = p.local("cu", "ObjectP")
    table = "create table item (id serial, name char(10), price decimal(8,2), sold date)"
    for db in ("stock", "shop"):
        p.execute("create database " + db)
        p.execute(table)
    # shop is current; each statement runs on both tables.
    p.let(name, "bolt")
    p.let(price, Dec("2.25"))
    p.let(sold, "12/30/2025")
    for item in ("stock:item", "item"):
        p.insert("insert into %s (name, price, sold) values ('nail', 1.5, '12/31/2025')" % item, use=0)
        p.out(G("status"), G("sqlca.sqlerrd[2]"), G("sqlca.sqlerrd[3]"))
    for item in ("stock@srv:item", "item"):
        p.using(name, price, sold)
        p.insert("insert into %s values (0, ?, ?, ?)" % item)
        p.out(G("status"), G("sqlca.sqlerrd[2]"))
    for item in ("stock:informix.item", "item"):
        p.update("update %s set price = price * 2, sold = sold + 1 where name = 'nail'" % item, use=0)
        p.out(G("status"), G("sqlca.sqlerrd[3]"))
    for item in ("stock:item", "item"):
        p.using(sold)
        p.into(n)
        p.select("select count(*) from %s where price > 2 and sold > ?" % item, use=1)
        p.out(n)
    # A join of both databases' tables, through a cursor.
    p.declare("cu", "cu", "select s.name, i.price from stock:item s, item i where s.id = i.id "
              "order by s.id", into=0)
    p.foreach("cu", [name, price], lambda q: q.out(name, price))
    # A transaction covers the other database's table too.
    p.begin()
    p.insert("insert into stock:item values (0, 'lost', 1, null)", use=0)
    p.rollback()
    p.begin()
    p.delete("delete from stock@srv:item where name = 'bolt'", use=0)
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.delete("delete from item where name = 'bolt'", use=0)
    p.commit()
    # Found along DBPATH, as DATABASE finds it.
    p.into(n)
    p.select("select a from depot:t")
    p.out(n)
    for text in ("insert into depot:legacy values (0, 'a')", "insert into depot:legacy (name) values ('b')",
                 "insert into depot:legacy values (20, 'c')", "insert into depot:legacy values (null, 'd')"):
        p.insert(text, use=0)
        p.out(G("sqlca.sqlerrd[2]"))
    # (Rows of a SELECT have no value there to number: refused, none inserted.)
    p.whenever("ERROR", "CONTINUE")
    p.insert("insert into depot:legacy select 0, name from stock:item", use=0)
    p.out(G("status"), G("sqlca.sqlerrm"))
    # A database that does not exist: DATABASE's error, nothing run.
    p.whenever("ERROR", "CONTINUE")
    p.insert("insert into nowhere:item values (0, 'x', 1, null)", use=0)
    p.out(G("status"), G("sqlca.sqlerrm"))
    # CREATE and DROP of tables and indexes reach them too: made there, not
    # in shop; the unique index holds; an index of the same name refused.
    p.execute("create table stock:made (id serial(5), name char(10), price decimal(8,2), sold date)")
    p.execute("create unique index made_name on stock@srv:informix.made (name)")
    for text in ("insert into stock:made values (0, 'a', 1.25, '01/02/2026')",
                 "insert into stock:made values (0, 'a', 2, null)"):
        p.insert(text, use=0)
        p.out(G("status"), G("sqlca.sqlerrd[2]"))
    p.execute("create index made_name on stock:made (price)")
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.execute("create table stock:gone (a integer)")
    p.execute("create index gone_a on stock:gone (a)")
    p.execute("drop index stock:gone_a")
    p.out(G("status"))
    p.execute("drop table stock:gone")
    p.out(G("status"))
    # ALTER TABLE rebuilds the other database's table there: its index and
    # its serial counter go with it.
    p.execute("alter table stock:made add (qty integer before price), modify (name char(20))")
    p.out(G("status"))
    p.insert("insert into stock:made (name, qty) values ('a long name of 20', 3)", use=0)
    p.out(G("status"), G("sqlca.sqlerrd[2]"))
    p.insert("insert into stock:made (name) values ('a')", use=0)
    p.out(G("status"))
    # A view stays in the current database.
    p.execute("create view cheap as select * from stock:item")
    p.out(G("status"), G("sqlca.sqlerrm"))
    # The other database again after the current one closed and after it changed.
    p.execute("close database")
    p.database("shop")
    p.into(n)
    p.select("select count(*) from stock:item")
    p.out(G("status"), n)
    p.database("depot")
    p.into(n)
    p.select("select count(*) from stock:item")
    p.out(G("status"), n)
    # An attached database dropped: detached first, then gone.
    p.insert("insert into spare:t values (1)", use=0)
    p.execute("drop database spare")
    p.out(G("status"))
    p.insert("insert into spare:t values (2)", use=0)
    p.out(G("status"), G("sqlca.sqlerrm"))
    code, out, err = run(p, DBPATH=os.path.join(WORK, "dbs"))
    check("other databases", (code, out, err),
          (0, "0|1|1|\n0|1|1|\n0|2|\n0|2|\n0|1|\n0|1|\n1|\n1|\nnail|3.00|\nbolt|2.25|\n0|1|\n42|\n10|\n11|\n20|\n21|\n"
              "-201|INSERT ... SELECT cannot number the serial of depot:legacy|\n"
              "-329|nowhere|\n0|5|\n-239|0|\n-316|made_name|\n0|\n0|\n0|\n0|6|\n-239|\n"
              "-201|only tables and their indexes reach another database (stock:item)|\n"
              "0|1|\n0|1|\n0|\n-329|spare|\n", ""))
    rows = "select id, name, price, sold from item order by id"
    check("other databases: stock's rows", shell("stock.db", rows), "1|nail|3|2026-01-01\n")
    check("other databases: as shop's own", shell("shop.db", rows), shell("stock.db", rows))
    objects = "select type, name, tbl_name from sqlite_master where name like '%made%' or name like '%gone%'"
    check("other databases: made in stock", shell("stock.db", objects),
          "table|made|made\nindex|idx#made_name|made\n")
    check("other databases: nothing in shop", shell("shop.db", objects), "")
    types = "select name, type, pk from pragma_table_info('%s')"
    check("other databases: the types, as shop's item has them, after ALTER", shell("stock.db", types % "made"),
          shell("shop.db", types % "item").replace("char(10)|0", "char(20)|0\nqty|INTEGER|0"))
    check("other databases: the rows made", shell("stock.db", "select * from made order by id"),
          "5|a||1.25|2026-01-02\n6|a long name of 20|3||\n")
    check("other databases: the serials", shell("dbs/depot.db", "select id, name from legacy order by id"),
          "10|a\n11|b\n20|c\n21|d\n")
    check("other databases: nothing made, the dropped one gone",
          [n for n in os.listdir(WORK) if n.startswith(("nowhere", "spare"))], [])


# --- WITH HOLD across COMMIT; a cursor without it is closed -----------------------------
@case
def with_hold():
    p = Program("hold")
    a = p.local("a", "INTEGER")
    p.local("ch", "ObjectP")
    p.local("cn", "ObjectP")
    p.execute("create database hold")
    p.execute("create table t (a integer)")
    p.execute("create table u (a integer)")
    for k in range(1, 4):
        p.execute("insert into t values (%d)" % k)
    p.declare("ch", "ch", "select a from t order by a", hold=1)
    def copy(q):
        q.begin()
        q.using(a)
        q.insert("insert into u values (?)")
        q.commit()
    p.foreach("ch", [a], copy)
    p.declare("cn", "cn", "select a from t order by a")
    p.open("cn")
    p.into(a)
    p.fetch("cn")
    p.begin()
    p.commit()
    p.whenever("ERROR", "CONTINUE")
    p.into(a)
    p.fetch("cn")
    p.out(G("status"))
    code, out, err = run(p)
    check("hold", (code, out, err), (0, "-400|\n", ""))
    check("hold rows", shell("hold.db", "select group_concat(a) from u"), "1,2,3\n")


# --- DECLARE for a prepared statement, dynamic cursors and their describe
# accessors ---------------------------------------------------------------------------------------
@case
def dynamic_cursors():
    p = Program("dyn")
    a = p.local("a", "INTEGER")
    p.local("st", "ObjectP")
    p.local("cp", "ObjectP")
    p.execute("create database dyn")
    p.execute("create table t (id integer, nm char(5), amt money(8,2), at datetime year to second)")
    p.execute("insert into t values (1, 'ab', 1.5, '2024-01-02 03:04:05')")
    p.execute("insert into t values (2, 'cd', NULL, NULL)")
    p.prepare("st", "st", "select id from t where id > ? order by id")
    p.declare_stmt("cp", "cp", "st", scroll=1)
    p.let(a, 0)
    p.using(a)
    p.open("cp", use=1)
    p.into(a)
    p.fetch("cp", "last")
    p.out(a)
    code, out, err = run(p)
    check("declare for a statement", (code, out, err), (0, "2|\n", ""))

    # The describe accessors of a dynamic cursor.
    p = Program("describe")
    p.local("cd", "ObjectP")
    p.database("dyn")
    p.declare_dynamic("cd", "cd", "select id, nm, amt, at, id * 2 from t order by id")
    p.open("cd")
    p.fetch("cd", into=0)
    p.statement('pushCon "out"', "call1 sql_F_getsqlcount", "genList 1", "call0 channel_F_write")
    for k in range(1, 6):
        code = ['pushCon "out"']
        for builtin in ("sql_F_getsqlname", "sql_F_getsqltype", "sql_F_getsqllength", "sql_F_getsqlvalue"):
            code += ["pushInt %d" % k, "call1 " + builtin]
        p.statement(*(code + ["genList 4", "call0 channel_F_write"]))
    p.fetch("cd", into=0)
    p.statement('pushCon "out"', "pushInt 3", "call1 sql_F_getsqlvalue", "pushInt 4",
                "call1 sql_F_getsqlvalue", "genList 2", "call0 channel_F_write")
    code, out, err = run(p)
    check("describe", (code, err), (0, ""))
    check("describe values", out.split("\n")[:-1], [
        "5|", "id|INTEGER|4|1|", "nm|CHAR|5|ab|", "amt|DECIMAL|22|1.50|",
        "at|DATETIME|%d|2024-01-02 03:04:05|" % YEAR_TO_SECOND, "id * 2|INTEGER|4|2|", "||"])


# --- BYTE and TEXT: from files into the database and back ------------------------------------
@case
def blobs():
    blob = bytes(range(256)) + b"\x00end"
    with open(os.path.join(WORK, "in.bin"), "wb") as fh:
        fh.write(blob)
    with open(os.path.join(WORK, "in.txt"), "wb") as fh:
        fh.write(b"text with | and \\ and\nnewline")
    with open(os.path.join(WORK, "out.txt"), "wb") as fh:
        fh.write(b"x" * 1000)
    p = Program("blobs")
    b = p.local("b", "BYTE")
    t = p.local("t", "TEXT")
    t2 = p.local("t2", "TEXT")
    b2 = p.local("b2", "BYTE")
    nb = p.local("nb", "BYTE")
    p.execute("create database blobs")
    p.execute("create table t (id integer, b byte, t text)")
    p.call("rts_locateInFile", b, "in.bin")
    p.call("rts_locateInFile", t, "in.txt")
    p.call("rts_locateInMemory", nb)
    p.using(b, t)
    p.insert("insert into t values (1, ?, ?)")
    p.using(nb, nb)
    p.insert("insert into t values (2, ?, ?)")
    p.call("rts_locateInFile", t2, "out.txt")
    p.into(t2)
    p.select("select t from t where id = 1")
    p.call("rts_locateInMemory", b2)
    p.into(b2)
    p.select("select b from t where id = 1")
    p.using(b2)
    p.insert("insert into t (id, b) values (3, ?)")
    p.unload("blobs.unl", "|", "select b, t from t where id = 2")
    p.call("rts_blobFree", t)
    code, out, err = run(p)
    check("blobs run", (code, out, err), (0, "", ""))
    check("blobs stored", shell("blobs.db", "select id, hex(b), typeof(b), quote(t) from t order by id"),
          "1|%s|blob|'text with | and \\ and\nnewline'\n2||null|NULL\n3|%s|blob|NULL\n"
          % (blob.hex().upper(), blob.hex().upper()))
    with open(os.path.join(WORK, "out.txt"), "rb") as fh:
        check("blob into a file replaces it", fh.read(), b"text with | and \\ and\nnewline")
    check("NULL blobs unloaded", open(os.path.join(WORK, "blobs.unl"), "rb").read(), b"||\n")
    check("FREE removes the file", os.path.exists(os.path.join(WORK, "in.txt")), False)


# --- a text longer than its column: cut by the column's length, whatever it came from -------
@case
def column_lengths():
    long_text = "abcdefghijklmnopqrstuvwxyz"
    with open(os.path.join(WORK, "long.unl"), "w") as fh:
        fh.write("load|%s|%s|\n" % (long_text, long_text))
    p = Program("lengths")
    ch = p.local("ch", "CHAR(30)")
    vc = p.local("vc", "VARCHAR(30)")
    tx = p.local("tx", "TEXT")
    src = p.local("src", "CHAR(8)")
    p.local("cu", "ObjectP")
    p.execute("create database lengths")
    p.execute("create table t (src char(8), c char(10), v varchar(20))")
    p.execute("insert into t values ('literal', '%s', '%s')" % (long_text, long_text))
    p.let(ch, long_text)
    p.let(vc, long_text)
    p.using(ch, ch)
    p.insert("insert into t values ('char', ?, ?)")
    p.using(vc, vc)
    p.insert("insert into t values ('varchar', ?, ?)")
    # A TEXT of 10 MB.
    p.call("rts_locateInMemory", tx)
    p.into(tx)
    p.select("select printf('%.10000000c', 'x')")
    p.using(tx, tx)
    p.insert("insert into t values ('text', ?, ?)")
    p.load("long.unl", "|", "insert into t")
    p.execute("insert into t values ('update', 'x', 'x')")
    p.using(tx, vc)
    p.update("update t set c = ?, v = ? where src = 'update'")
    p.execute("insert into t values ('literal2', 'x', 'x')")
    p.execute("update t set c = '%s', v = '%s' where src = 'literal2'" % (long_text, long_text))
    p.out(G("status"))
    # A FETCH gives what the column holds.
    p.declare("cu", "cu", "select src, c, v from t where src in ('literal', 'text') order by src")
    p.foreach("cu", [src, ch, vc], lambda q: q.out(src, ch, vc))
    code, out, err = run(p)
    check("lengths run", (code, out[:200], err), (0, "0|\nliteral|%s|%s|\ntext|%s|%s|\n"
                                                 % (long_text[:10], long_text[:20], "x" * 10, "x" * 20), ""))
    # (lengths, and the start of each text: a failure shows no 10 MB text)
    c, v, x10, x20 = long_text[:10], long_text[:20], "x" * 10, "x" * 20
    check("lengths stored", shell("lengths.db", "select src, length(c), length(v), substr(c, 1, 30),"
                                                " substr(v, 1, 30) from t order by rowid"),
          "".join("%s|10|20|%s|%s\n" % row for row in (
              ("literal", c, v), ("char", c, v), ("varchar", c, v), ("text", x10, x20), ("load", c, v),
              ("update", x10, v), ("literal2", c, v))))


# --- option -M and the SQL trace -----------------------------------------------------------
@case
def counts_and_trace():
    p = Program("counts")
    a = p.local("a", "INTEGER")
    p.local("c1", "ObjectP")
    p.local("c2", "ObjectP")
    p.execute("create database counts")
    p.execute("create table t (a integer)")
    p.execute("insert into t values (1)")
    p.declare("c1", "c1", "select a from t")
    p.declare("c2", "c2", "select a from t")
    p.foreach("c1", [a], lambda q: q.out(a))
    path = assemble_text(p.name, p.listing())
    code, out, err = tovtest.run(["-M", path], runner=[RUNNER])
    lines = out.split("\n")
    # Both cursor states are gone at the end; the shared INTO list (one array)
    # lives as long as the runner.
    check("-M", (code, err, lines[0], lines[15:17]),
          (0, "", "1|", ["SqlCursor     0002 0002", "sqlvar_struct 0001 0000"]))
    code, out, err = tovtest.run([path], runner=[RUNNER], TOVSQLDEBUG="1")
    os.remove(os.path.join(WORK, "counts.db"))
    code, out, err = tovtest.run([path], runner=[RUNNER], TOVSQLDEBUG="1")
    check("trace", (code, out), (0, "1|\n"))
    check("trace lines", [l for l in err.split("\n") if not l.startswith(" ")][:6],
          ["EXECUTE status:  0 ", "EXECUTE status:  0 ", "EXECUTE status:  0 ", "DECLARE status:  0 NAME:c1",
           "DECLARE status:  0 NAME:c2", "OPEN status:  0 NAME:c1"])
    check("trace fetch", "FETCH status:  0 NAME:c1\n  COMMAND:select a from t\n  INTO(TMP):n1\n" in err, True)
    check("trace quiet", tovtest.run([path], runner=[RUNNER], TOVSQLDEBUG="0")[2].count("status:"), 0)


# --- a runner killed in a transaction loses no committed row ------------------------------
@case
def killed():
    p = Program("killed")
    p.execute("create database killed")
    p.execute("create table t (a integer)")
    p.execute("insert into t values (1)")
    p.begin()
    p.execute("insert into t values (2)")
    p.commit()
    p.begin()
    p.execute("insert into t values (3)")
    p.out("ready")
    p.call("rts_sleep", 60)
    p.commit()
    path = assemble_text(p.name, p.listing())
    proc = subprocess.Popen([RUNNER, path], cwd=WORK, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=tovtest.environment())
    ready = proc.stdout.readline()
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    check("killed ready", ready, b"ready|\n")
    check("killed rows", shell("killed.db", "select group_concat(a) from t"), "1,2\n")


run_cases("all SQL program cases passed", sqlrun.cases())
