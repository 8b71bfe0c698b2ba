#!/usr/bin/env python3
"""Exact numbers of the database runner: programs run by the staged
tovrun-sqlite against SQLite files, what they computed inside SQL read
back with the sqlite3 shell and checked against Python's decimal.

usage: sql_numbers.py TOVASM STAGE [CASE...]

Covered: integer quotients (a decimal; a zero divisor is -1202 and changes
nothing, UNLOAD keeps its file; after LIMIT and OFFSET an integer), an infinite or NaN FLOAT into a DECIMAL
column (-1226), tables made with the sqlite3 shell (DECIMAL and MONEY
columns held as floating point: exact or refused with -6380; SERIAL
columns numbered, SQLERRD[2], also after another process's rows, after
ROLLBACK, another database and schema changes, through LOAD, PREPARE and
insert cursors), a
fetched DECIMAL keeping its column's
scale, host variables of every kind stored into text columns as their 4GL
assignment writes them (a DECIMAL and a MONEY at their own scale),
dynamic cursors over text expressions, round/trunc/abs/mod/% on
generated decimals, long sums and products and deep nesting.
"""
import decimal
import os
import random
import sqlite3
import subprocess
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import assemble_text, case, check, msg, run_cases  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import NULL, Dec, G, Program, V  # noqa: E402
import sqlrun  # noqa: E402
from sqlrun import run, shell  # noqa: E402

WORK = sqlrun.start("tov-sqlnum-")
decimal.getcontext().prec = 100


def status_line(*values):
    return "|".join(str(v) for v in values) + "|\n"


def near(a, b):
    """A quotient of the run-time's decimal: 32 significant digits."""
    return abs(a - b) <= abs(b).scaleb(-30)


def rows(db, sql):
    return [line.split("|") for line in shell(db, sql).splitlines()]


def selects(p, var, *queries):
    """Each query's one value into var, written after the status."""
    for sql in queries:
        p.into(var)
        p.select(sql)
        p.out(G("status"), var)


# --- integer quotients ------------------------------------------------------------------------
@case
def integer_division():
    rnd = random.Random(11)
    pairs = [(rnd.randint(-10 ** 9, 10 ** 9), rnd.choice([1, -1]) * rnd.randint(1, 10 ** 6))
             for _ in range(150)]
    setup = sqlite3.connect(os.path.join(WORK, "intdiv.db"))
    setup.executescript("create table ms (i integer); insert into ms values (10);"
                        "create table pairs (a integer, b integer);")
    setup.executemany("insert into pairs values (?, ?)", pairs)
    setup.commit()
    setup.close()
    with open(os.path.join(WORK, "kept.unl"), "w") as fh:
        fh.write("kept|\n")
    p = Program("intdiv")
    d = p.local("d", "DECIMAL(32)")
    c = p.local("c", "CHAR(40)")
    p.database("intdiv")
    p.whenever("ERROR", "CONTINUE")
    p.update("update ms set i = i / 0", use=0)
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.update("update ms set i = i % 0", use=0)
    p.out(G("status"))
    p.unload("kept.unl", "|", "select 1/0 from ms")
    p.out(G("status"))
    selects(p, c, "select 7/2 from ms")
    selects(p, d, "select sum(i) / count(*) from (select 1 as i union all select 2)")
    selects(p, c, "select -7 % 2 from ms")
    p.execute("create table q (a integer, b integer, quo varchar(80), rem varchar(80))")
    p.execute("insert into q select a, b, a / b, a % b from pairs")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("integer division run", (code, err), (0, ""))
    check("integer division", out.split("\n")[:-1],
          ["-1202|0|", "-1202|", "-1202|", "0|3.5|", "0|1.50|", "0|-1|", "0|150|"])
    check("nothing changed", shell("intdiv.db", "select i from ms"), "10\n")
    with open(os.path.join(WORK, "kept.unl")) as fh:
        check("UNLOAD keeps its file", fh.read(), "kept|\n")
    bad = []
    for a, b, quo, rem in rows("intdiv.db", "select a, b, quo, rem from q"):
        a, b = int(a), int(b)
        want_rem = abs(a) % abs(b) * (1 if a >= 0 else -1)
        if not near(Decimal(quo), Decimal(a) / Decimal(b)) or int(rem) != want_rem:
            bad.append((a, b, quo, rem))
    check("quotients and remainders against decimal", bad, [])


# --- quotients where SQLite takes an integer: LIMIT and OFFSET -------------------------------
@case
def limit_quotients():
    p = Program("limits")
    c = p.local("c", "CHAR(40)")
    dv = p.local("dv", "DECIMAL(8,2)")
    k = p.local("k", "INTEGER")
    p.local("cu", "ObjectP")
    p.execute("create database limits")
    p.execute("create table t (k integer)")
    for n in range(1, 11):
        p.execute("insert into t values (%d)" % n)
    p.whenever("ERROR", "CONTINUE")
    selects(p, c, "select group_concat(k) from (select k from t order by k limit 10/3)",
            "select group_concat(k) from (select k from t order by k limit 7 / 2 offset 5 / 2)",
            # LIMIT m, n: m rows skipped, n taken
            "select group_concat(k) from (select k from t order by k limit 2 * 1.5, 0.5 + 1)")
    p.let(dv, Dec("2.75"))
    p.using(dv)
    p.into(c)
    p.select("select group_concat(k) from (select k from t order by k limit ?)", use=1)
    p.out(G("status"), c)
    p.declare("cu", "cu", "select k from t order by k desc limit 10 / 4")
    p.foreach("cu", [k], lambda q: q.out(k))
    code, out, err = run(p)
    check("limit quotients run", (code, err), (0, ""))
    check("limit quotients", [line.rstrip() for line in out.split("\n")[:-1]],
          ["0|1,2,3|", "0|3,4,5|", "0|4|", "0|1,2|", "10|", "9|"])


# --- an infinite or NaN REAL into a DECIMAL column ------------------------------------------
@case
def infinite_real():
    p = Program("infinite")
    f = p.local("f", "FLOAT")
    p.execute("create database infinite")
    p.execute("create table t (d decimal(16,2), m money(12,2), r float)")
    p.execute("insert into t values (1.5, 2.5, 1e308)")
    p.whenever("ERROR", "CONTINUE")
    p.update("update t set d = r * 10", use=0)
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.update("update t set m = -r * r", use=0)
    p.out(G("status"))
    p.let(f, Dec("1e308"))
    p.statement("pushLoc f", "pushLoc f", "pushCon int 10", "oper rts_Op2Mu", "assF")  # inf
    p.using(f)
    p.insert("insert into t (d) values (?)")
    p.out(G("status"))
    p.statement("pushLoc f", "pushLoc f", "pushLoc f", "oper rts_Op2Mi", "assF")  # NaN
    p.using(f)
    p.update("update t set m = ?")
    p.out(G("status"))
    code, out, err = run(p)
    check("infinite real", (code, out, err), (0, "-1226|0|\n-1226|\n-1226|\n-1226|\n", ""))
    check("nothing stored", shell("infinite.db", "select d, m from t"), "1.5|2.5\n")


# --- tables made with the sqlite3 shell -----------------------------------------------------
def outside_db(name):
    # A migration script's declarations: SQLite gives DECIMAL, MONEY and
    # SERIAL numeric affinity.
    shell(name + ".db", "create table o (id serial not null unique, d decimal(30,2), m money,"
                        " n char(5)); create table h (id serial(100), n char(5));")


@case
def outside_decimals():
    outside_db("outside")
    p = Program("outside")
    d = p.local("d", "DECIMAL(32)")
    c = p.local("c", "CHAR(40)")
    p.database("outside")
    p.whenever("ERROR", "CONTINUE")
    p.insert("insert into o (d) values (12345678901234567890123.45)", use=0)
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.let(d, "12345678901234.56")
    p.using(d)
    p.insert("insert into o (m) values (?)")
    p.out(G("status"), G("sqlca.sqlerrm"))
    for _ in range(10):
        p.insert("insert into o (d, m) values (0.1, 12345678901.25)", use=0)
    p.insert("insert into o (d, n) select 12345678901234567890.12, 'x' from o", use=0)
    p.out(G("status"))
    p.update("update o set d = d * 1000000000000000 + 0.01", use=0)
    p.out(G("status"))
    selects(p, c, "select d * 3 - 0.3 from o where rowid = 1", "select sum(d) from o",
            "select sum(m) / 4 from o", "select round(m, 1) from o where rowid = 1",
            "select d from o where rowid = 1")
    code, out, err = run(p)
    refused = "d TEXT DECIMAL(30,2) COLLATE decimal"
    check("outside decimals run", (code, err), (0, ""))
    check("outside decimals", out.split("\n")[:-1], [
        "-6380|%s|" % refused, "-6380|m TEXT MONEY(16,2) COLLATE decimal|", "-6380|", "-6380|", "0|0|",
        "0|1|", "0|%s|" % (Decimal("12345678901.25") * 10 / 4), "0|12345678901.3|", "0|0.10|"])
    check("the message says how to declare it", msg(-6380, refused),
          "SQLite keeps only 15 digits of a DECIMAL or MONEY column declared without TEXT: the value"
          " was not stored. Declare the column as %s to keep every digit.\n" % refused)
    check("outside rows", shell("outside.db", "select count(*), typeof(d), sum(d) from o"),
          "10|real|1.0\n")


@case
def outside_serials():
    outside_db("serials")
    with open(os.path.join(WORK, "serial.unl"), "w") as fh:
        fh.write("0|l1|\n0|l2|\n")
    p = Program("serials")
    i = p.local("i", "INTEGER")
    p.database("serials")
    p.insert("insert into o (id, n) values (0, 'a')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.insert("insert into o values (0, 1.5, 2, 'b')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.insert("insert into o (id, n) values (50, 'c')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.insert("insert into o (n) values ('d')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.let(i, 0)
    p.using(i)
    p.insert("insert into o (id, n) values (?, 'e')")
    p.out(G("sqlca.sqlerrd[2]"))
    p.insert("insert into o (id, n) values (NULL, 'f')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    p.load("serial.unl", "|", "insert into h")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.insert("insert into h values (0, 'x')", use=0)
    p.out(G("sqlca.sqlerrd[2]"))
    code, out, err = run(p)
    check("outside serials", (code, out, err), (0, "1|\n2|\n50|\n51|\n52|\n53|\n0|2|\n102|\n", ""))
    check("serials stored", shell("serials.db", "select id, n from o order by rowid"),
          "1|a\n2|b\n50|c\n51|d\n52|e\n53|f\n")
    check("serials from 100", shell("serials.db", "select id, n from h order by rowid"),
          "100|l1\n101|l2\n102|x\n")
    check("the file keeps its schema", shell("serials.db", "select count(*) from sqlite_master"
                                                           " where type = 'trigger'"), "0\n")


# Another process's rows count: the next number is one above them.
@case
def serials_of_two_processes():
    shell("serials2.db", "create table o (id serial not null, n char(5));")
    p = Program("serials2")
    p.database("serials2")
    for _ in range(2):
        p.insert("insert into o (n) values ('r')", use=0)
        p.out(G("sqlca.sqlerrd[2]"))
        p.wait()
    proc = subprocess.Popen([sqlrun.RUNNER, assemble_text(p.name, p.listing())], cwd=WORK,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=tovtest.environment())
    first = proc.stdout.readline()
    shell("serials2.db", "insert into o values (10, 'shell')")
    out, err = proc.communicate(b"go\ngo\n", timeout=60)
    check("serials of two processes", (proc.returncode, first + out, err), (0, b"1|\n11|\n", b""))
    check("serials of two processes stored", shell("serials2.db", "select id, n from o order by rowid"),
          "1|r\n10|shell\n11|r\n")


# The trigger that numbers such a serial is the connection's own and goes
# with the transaction that made it: after a ROLLBACK the next INSERT (the
# same text, kept or prepared) makes it again, as it does after another
# database, CLOSE DATABASE, and a schema change of the program's or of
# another process's. A number given in work rolled back is not given again.
# Each line: the serial given (SQLERRD[2]).
@case
def serial_trigger_remade():
    outside_db("remade")
    outside_db("remade2")
    with open(os.path.join(WORK, "remade.unl"), "w") as fh:
        fh.write("0|l1|\n0|l2|\n0|l3|\n")
    p = Program("remade")
    n = p.local("n", "CHAR(5)")
    p.local("st", "ObjectP")
    p.local("c1", "ObjectP")
    serial = G("sqlca.sqlerrd[2]")

    def insert(table, name):
        p.insert("insert into %s (n) values ('%s')" % (table, name), use=0)
        p.out(serial)

    def execute(name):
        p.let(n, name)
        p.using(n)
        p.execute_stmt("st", use=1)
        p.out(serial)

    p.database("remade")
    p.begin()
    insert("o", "a")
    p.rollback()
    insert("o", "b")
    p.prepare("st", "st", "insert into o (n) values (?)")
    p.begin()
    execute("c")
    p.rollback()
    for name in ("d", "e"):
        execute(name)
    # Two tables, one after the other in a transaction.
    p.begin()
    insert("h", "x")
    insert("o", "f")
    insert("h", "y")
    p.rollback()
    p.load("remade.unl", "|", "insert into h")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    insert("h", "z")
    # An insert cursor: its rows rolled back, then put again.
    p.declare("c1", "c1", "insert into o (n) values (?)", use=0)
    for work in ("rollback", "commit"):
        p.begin()
        p.open("c1")
        for name in ("p1", "p2"):
            p.let(n, name)
            p.using(n)
            p.put("c1")
        p.flush("c1")
        p.out(G("status"), G("sqlca.sqlerrd[3]"))
        getattr(p, work)()
    # Another file with tables of the same names numbers its own.
    p.database("remade2")
    insert("o", "g")
    p.execute("close database")
    p.database("remade")
    insert("o", "h")
    p.prepare("st", "st", "insert into o (n) values (?)")
    execute("i")
    p.execute("create index oi on o (n)")
    insert("o", "j")
    p.wait()
    insert("o", "k")
    execute("l")
    proc = subprocess.Popen([sqlrun.RUNNER, assemble_text(p.name, p.listing())], cwd=WORK,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=tovtest.environment(), text=True)
    first = [proc.stdout.readline() for _ in range(16)]
    shell("remade.db", "alter table o add column extra integer; create index hn on h (n);")
    out, err = proc.communicate("go\n", timeout=60)
    check("serial trigger remade", (proc.returncode, "".join(first) + out, err), (0, (
        "1|\n2|\n3|\n4|\n5|\n"           # ROLLBACK, then the same texts again
        "100|\n6|\n101|\n0|3|\n105|\n"  # two tables, a LOAD
        "0|2|\n0|2|\n"                   # an insert cursor
        "1|\n11|\n12|\n13|\n"            # another database and back, an index
        "14|\n15|\n"), ""))               # a column and an index of another process
    check("serials remade stored", shell("remade.db", "select group_concat(id || n, ' ')"
                                                      " from (select id, n from o order by rowid)"),
          "2b 4d 5e 9p1 10p2 11h 12i 13j 14k 15l\n")
    check("serials remade stored in h", shell("remade.db", "select group_concat(id || n, ' ')"
                                                           " from (select id, n from h order by rowid)"),
          "102l1 103l2 104l3 105z\n")
    check("serials of the other file", shell("remade2.db", "select id, n from o"), "1|g\n")
    check("no trigger kept in the files", [shell(db, "select count(*) from sqlite_master"
                                                     " where type = 'trigger'")
                                           for db in ("remade.db", "remade2.db")], ["0\n", "0\n"])


# --- a fetched DECIMAL keeps its column's scale --------------------------------------------
@case
def fetch_scale():
    p = Program("scale")
    c = p.local("c", "CHAR(20)")
    v = p.local("v", "VARCHAR(20)")
    d = p.local("d", "DECIMAL(32)")
    n = p.local("n", "INTEGER")
    p.execute("create database scale")
    p.execute("create table t (d decimal(16,4), m money(12,3), e decimal(10,2))")
    p.execute("insert into t values (-68344978.6907, 12.125, 5)")
    p.into(c, v, d)
    p.select("select d, d, d from t")
    p.out(c, v)
    p.using(d)
    p.into(n)
    p.select("select count(*) from t where d = ?", use=1)
    p.out(n)
    p.into(c, v)
    p.select("select m, e from t")
    p.out(c, v)
    code, out, err = run(p)
    check("fetch scale", (code, out, err),
          (0, "-68344978.6907|-68344978.6907|\n1|\n$12.125|5.00|\n", ""))


# --- host variables stored into text columns ------------------------------------------------
YEAR_TO_SECOND = 14 << 8 | 0 << 4 | 10
DAY3_TO_HOUR = 5 << 8 | 4 << 4 | 6
# Each host variable's type and value, and what it gives as text where the
# 4GL assignment's text is known by heart (a DECIMAL and a MONEY keep their
# scale).
HOST_TEXTS = [
    ("DECIMAL(8,3)", Dec("1.125"), "1.125"),
    ("DECIMAL(16,4)", Dec("1.5"), "1.5000"),
    ("DECIMAL(8,3)", Dec("-12345.678"), "-12345.678"),
    ("DECIMAL(8)", Dec("1.125"), None),
    ("MONEY(8,3)", Dec("12.125"), "$12.125"),
    ("MONEY", Dec("-3.5"), "$-3.50"),
    ("FLOAT", Dec("1.125"), None),
    ("SMALLFLOAT", Dec("2.5"), None),
    ("DATETIME(%d)" % YEAR_TO_SECOND, "2024-03-07 10:30:15", "2024-03-07 10:30:15"),
    ("INTERVAL(%d)" % DAY3_TO_HOUR, "5 03", "   5 03"),
]


@case
def host_variables_into_text():
    """Every host variable stored into a CHAR, a VARCHAR and a narrow CHAR
    column, by INSERT and by UPDATE, is the text the 4GL assignment of the
    variable to a variable of the column's type gives (read back with the
    sqlite3 shell); the program prints the assignments."""
    p = Program("hosttext")
    c, v, n = p.local("c", "CHAR(20)"), p.local("v", "VARCHAR(20)"), p.local("n", "CHAR(4)")
    key = p.local("key", "INTEGER")
    p.execute("create database hosttext")
    p.execute("create table t (k integer, c char(20), v varchar(20), n char(4))")
    p.execute("create table u (k integer, c char(20), v varchar(20), n char(4))")
    for k, (type_, value, _) in enumerate(HOST_TEXTS):
        x = p.local("x%d" % k, type_)
        p.let(x, value)
        p.let(c, x)
        p.let(v, x)
        p.let(n, x)
        p.out(c, v, n)
        p.let(key, k)
        p.using(key, x, x, x)
        p.insert("insert into t values (?, ?, ?, ?)")
        p.execute("insert into u (k) values (%d)" % k)
        p.using(x, x, x, key)
        p.update("update u set c = ?, v = ?, n = ? where k = ?")
        p.out(G("status"))
    code, out, err = run(p)
    lines = out.split("\n")
    check("host texts run", (code, err, lines[1::2]), (0, "", ["0|"] * len(HOST_TEXTS)))
    # What the program assigned: CHAR stored without its trailing blanks.
    assigned = [line.split("|")[:3] for line in lines[0::2][:len(HOST_TEXTS)]]
    want = [[a.rstrip(" "), b, d.rstrip(" ")] for a, b, d in assigned]
    for table in ("t", "u"):
        stored = [row[1:] for row in rows("hosttext.db", "select k, c, v, n from %s order by k" % table)]
        check("stored as assigned (%s)" % table, stored, want)
    check("texts known by heart", [a[0].rstrip(" ") for a, (_, _, text) in zip(assigned, HOST_TEXTS)
                                   if text is not None],
          [text.rstrip(" ") for _, _, text in HOST_TEXTS if text is not None])


# --- dynamic cursors over expressions that give text -----------------------------------------
@case
def dynamic_text():
    p = Program("dyntext")
    p.local("cd", "ObjectP")
    p.execute("create database dyntext")
    p.execute("create table t (a integer, d decimal(8,2))")
    p.execute("insert into t values (1, 2.5)")
    p.declare_dynamic("cd", "cd", "select substr('hello', a+1, 2), 'x' || (a+1), a / 4, d * a, "
                                  "upper('a') || (d - 1) from t")
    p.open("cd")
    p.fetch("cd", into=0)
    p.out(G("status"))
    for k in range(1, 6):
        p.statement('pushCon "out"', "pushInt %d" % k, "call1 sql_F_getsqltype", "pushInt %d" % k,
                    "call1 sql_F_getsqlvalue", "genList 2", "call0 channel_F_write")
    code, out, err = run(p)
    check("dynamic text", (code, out.split("\n")[:-1], err),
          (0, ["0|", "VARCHAR|el|", "VARCHAR|x2|", "DECIMAL|0.25|", "DECIMAL|2.50|",
               "VARCHAR|A1.5|"], ""))


# --- round, trunc, abs, mod and % on generated decimals ------------------------------------------
def generated_decimals(rnd, n):
    values = []
    for _ in range(n):
        digits = rnd.randint(1, 22)
        scale = rnd.randint(0, 10)
        text = "".join(rnd.choice("0123456789") for _ in range(digits)).lstrip("0") or "0"
        if scale:
            text += "." + "".join(rnd.choice("0123456789") for _ in range(scale))
        values.append(("-" if rnd.random() < 0.4 else "") + text)
    return values


@case
def numeric_functions():
    rnd = random.Random(7)
    values = generated_decimals(rnd, 200) + ["12345678901234567890.1234567891", "-0.5", "0.5",
                                             "99999999999999999999.9999999999", "-1.005"]
    p = Program("numfun")
    p.execute("create database numfun")
    p.execute("create table g (id integer, d decimal(32,10), k integer)")
    for k, v in enumerate(values):
        p.execute("insert into g values (%d, %s, %d)" % (k, v, rnd.choice([1, -1]) * rnd.randint(1, 999)))
    p.execute("create table r (id integer, r2 varchar(80), r0 varchar(80), rm2 varchar(80),"
              " t3 varchar(80), t0 varchar(80), a varchar(80), m varchar(80), p varchar(80))")
    p.execute("insert into r select id, round(d, 2), round(d, 0), round(d, -2), trunc(d, 3),"
              " trunc(d), abs(d), mod(d, k), d % k from g")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("numeric functions run", (code, out, err), (0, "0|%d|\n" % len(values), ""))
    given = {int(i): (Decimal(d), int(k)) for i, d, k in rows("numfun.db", "select id, d, k from g")}
    check("stored exactly", [given[k][0] for k in range(len(values))], [Decimal(v) for v in values])
    bad = []
    for row in rows("numfun.db", "select id, r2, r0, rm2, t3, t0, a, m, p from r"):
        d, k = given[int(row[0])]
        whole = d.to_integral_value(ROUND_DOWN)
        want = [d.quantize(Decimal("0.01"), ROUND_HALF_UP), d.quantize(Decimal("1"), ROUND_HALF_UP),
                d.quantize(Decimal("1e2"), ROUND_HALF_UP), d.quantize(Decimal("0.001"), ROUND_DOWN),
                whole, abs(d), whole % k, whole % k]
        if [Decimal(x) for x in row[1:]] != want:
            bad.append((row, [str(w) for w in want]))
    check("numeric functions against decimal", bad[:3], [])


# --- long sums and products, deep nesting -------------------------------------------------
@case
def long_expressions():
    p = Program("long")
    c = p.local("c", "CHAR(40)")
    p.execute("create database long")
    p.execute("create table t (i integer, d decimal(10,2))")
    p.execute("insert into t values (3, 0.5)")
    p.whenever("ERROR", "CONTINUE")
    selects(p, c, *["select %s from t" % text for text in [
        "+".join(["i"] * 33), "+".join(["d"] * 300), " - ".join(["d"] * 999), "*".join(["i"] * 30),
        "(" * 90 + "d" + ")" * 90 + " * 4", "(" * 90 + "d + 1" + ")" * 90, "i" + "+d-i" * 200,
        "i" + "*d/d" * 100]])
    p.into(c)
    p.select("select %sd%s from t" % ("(" * 20000, ")" * 20000))
    p.out(G("status"), G("sqlca.sqlerrm"))
    p.out("goes on")
    code, out, err = run(p)
    check("long expressions", (code, out.split("\n")[:-1], err),
          (0, ["0|99|", "0|150|", "0|-498.5|", "0|%d|" % 3 ** 30, "0|2|", "0|1.5|", "0|-497|", "0|3|",
               "-201|expressions nested more than 200 deep|", "goes on|"], ""))


run_cases("all exact number cases passed", sqlrun.cases())
