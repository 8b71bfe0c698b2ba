#!/usr/bin/env python3
"""Schema scripts of 4GL applications run by the database runner, each
statement through PREPARE and EXECUTE: ALTER TABLE (constraints, columns
added, dropped and modified), an index named as its table, constraint
names, DATETIME and INTERVAL literals, RENAME; a whole script as a
server's export writes it (erp_schema.sql: owners in quotes, privileges
and roles, keywords as names, storage clauses, a view, seed rows with MDY,
TODAY, CURRENT, USER and UNITS). The database is read back with the sqlite3
shell: columns, rows, indexes, the serial counter and the constraints the
shell itself must obey; dates against Python's own calendar.

usage: schema_scripts.py TOVASM STAGE [CASE...]
"""
import datetime
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import case, case_after, check, run_cases  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
from sqlrun import cases, run, sqlite, start  # noqa: E402

WORK = start("tov-schema-")


def shell(sql, db="shop.db"):
    """The sqlite3 shell's output, or its error text."""
    code, out, err = sqlite(db, sql)
    return out if code == 0 else "error: " + err.strip()


def script(name, statements, prelude=None):
    """Runs each statement through PREPARE and EXECUTE (errors caught); one
    output line per statement: the status of the PREPARE, of the EXECUTE,
    and sqlerrm."""
    p = Program(name)
    p.local("st", "ObjectP")
    p.local("n", "INTEGER")
    p.local("c", "CHAR(40)")
    p.database("shop")
    p.whenever("ERROR", "CONTINUE")
    for text in statements:
        if callable(text):
            text(p)
            continue
        p.prepare("st", "st", text)
        p.let(V("n"), G("status"))
        p.execute_stmt("st")
        p.out(V("n"), G("status"), G("sqlca.sqlerrm"))
    code, out, err = run(p)
    check(name + " runs", (code, err), (0, ""))
    return out.splitlines()


def count(sql):
    """A statement of the program that writes the count of a query."""
    def emit(p):
        p.into(V("n"))
        p.select(sql)
        p.out(G("status"), V("n"))
    return emit


@case_after()
def create_database():
    p = Program("mk")
    p.execute("create database shop")
    check("create database", run(p), (0, "", ""))


# --- a customer table changed step by step -------------------------------------------------
@case_after(create_database)
def cliente():
    out = script("cliente", [
        "create table cliente (id serial(100), nome char(20), saldo decimal(10,2), nasc date)",
        "insert into cliente values (0, 'Ana', 10.5, '03/07/1990')",
        "insert into cliente values (0, 'Bruno', 20, NULL)",
        "insert into cliente values (0, 'Carla', 1, NULL)",
        "delete from cliente where nome = 'Carla'",
        "create index cliente on cliente (nome)",
        "create index cliente_nasc on cliente (nasc)",
        "alter table cliente add constraint primary key (id) constraint pk_cliente",
        "alter table cliente add constraint unique (nome) constraint u_nome",
        "alter table cliente add (email varchar(40) before saldo, pontos integer default 0 not null)",
        "alter table cliente modify (saldo decimal(12,3))",
        "alter table cliente drop (nasc)",
        # Refused changes leave the table as it was.
        "alter table cliente add constraint unique (pontos)",
        "alter table cliente modify (nome date)",
        "alter table cliente drop (nosuch)",
        "alter table cliente drop constraint nosuch",
        "alter table nosuch add (x integer)",
        "create index x on nosuch (a)",
        # The index bears its table's name and is found again.
        "drop index cliente",
        "create index cliente on cliente (nome, email)",
        "create index cliente on cliente (saldo)",
        "alter table cliente drop constraint u_nome",
        "insert into cliente (id, nome) values (0, 'Dora')",
    ])
    check("cliente statuses", out, [
        "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|0||",
        "0|0||", "0|0||",
        "0|-239|cliente.pontos|",
        "0|-1218||",
        "0|-217|nosuch|",
        "0|-6370|no such constraint: nosuch|",
        "0|-206|nosuch|",
        "0|-206|nosuch|",
        "0|0||", "0|0||",
        "0|-316|cliente|",
        "0|0||", "0|0||",
    ])
    check("cliente columns", shell("select name || ' ' || type || ' ' || \"notnull\" from pragma_table_info('cliente')"),
          "id INTEGER 0\nnome char(20) 0\nemail varchar(40) 0\nsaldo TEXT DECIMAL(12,3) 0\npontos INTEGER 1\n")
    check("cliente rows", shell("select id, nome, quote(email), saldo, pontos from cliente order by id"),
          "100|Ana|NULL|10.5|0\n101|Bruno|NULL|20|0\n103|Dora|NULL||0\n")
    check("cliente indexes", shell("select name, sql from sqlite_master where type = 'index' and sql is not null"
                                   " order by name"),
          "idx#cliente|CREATE INDEX \"idx#cliente\" on cliente (nome, email)\n")
    check("cliente counter", shell("select seq from sqlite_sequence where name = 'cliente'"), "103\n")
    check("cliente nome no longer unique", shell("insert into cliente (nome, pontos) values ('Ana', 1);"
                                                 " select count(*) from cliente where nome = 'Ana'"), "2\n")
    check("nothing left behind", shell("select count(*) from sqlite_master where name like 'tov_%'"
                                       " union all select count(*) from sqlite_sequence where name like 'tov_%'"),
          "0\n0\n")


# --- orders: foreign key, named check, DATETIME and INTERVAL literals -----------------------
@case_after(cliente)
def pedido():
    out = script("pedido", [
        "create table pedido (num serial, cliente integer, valor money(10,2),"
        " quando datetime year to second, prazo interval day(3) to day)",
        "alter table pedido add constraint (foreign key (cliente) references cliente (id) constraint fk_ped,"
        " check (valor >= 0) constraint ck_valor)",
        "insert into pedido values (0, 100, 5, datetime (2024-03-07 10:30:15) year to second,"
        " interval (5) day(3) to day)",
        "insert into pedido values (0, 101, -1, NULL, NULL)",
        "insert into pedido values (0, 101, 1, datetime (2024-02-30 10:00:00) year to second, NULL)",
        count("select count(*) from pedido where quando = datetime (2024-03-07 10:30:15) year to second"
              " and prazo = interval (5) day(3) to day"),
        count("select count(*) from pedido where quando > datetime (2024-03-07) year to day"),
        "rename column pedido.valor to total",
        "rename table pedido to encomenda",
        "insert into encomenda (num, cliente, total) values (0, 101, 7)",
        "create table nota (id integer, texto text in table, img byte in table) in dbs1"
        " extent size 16 next size 16 lock mode row",
        "alter table encomenda add (criado datetime year to second default current year to second not null)",
        count("select count(*) from encomenda where criado <= current year to second"),
        # Owner names as a schema dump writes them.
        'create table "informix".nota2 (id integer)',
        'alter table "informix".nota2 add (x integer)',
        'create index "informix".ix_nota2 on "informix".nota2 (id)',
        "insert into informix.nota2 values (1, 2)",
        count("select count(*) from informix.nota2 where x = 2"),
    ])
    check("pedido statuses", out[:3] + out[5:], [
        "0|0||", "0|0||", "0|0||",
        "0|1|", "0|1|",
        "0|0||", "0|0||", "0|0||", "0|0||", "0|0||", "0|2|",
        "0|0||", "0|0||", "0|0||", "0|0||", "0|1|",
    ])
    check("pedido check refused", out[3], "0|-530|ck_valor|")
    # A literal that is no DATETIME is refused when the statement is prepared.
    check("pedido bad literal", out[4].split("|")[0], "-1263")
    check("encomenda rows", shell("select num, cliente, total, quando, quote(prazo) from encomenda order by num"),
          "1|100|5|2024-03-07 10:30:15|5\n2|101|7||NULL\n")
    check("encomenda rows stamped now", shell(
        "select count(*) from encomenda where criado glob"
        " '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"), "2\n")
    check("encomenda constraints", "CHECK constraint failed: ck_valor" in shell(
        "insert into encomenda (cliente, total) values (1, -3)"), True)
    stored = shell("select sql from sqlite_master where name = 'encomenda'")
    check("encomenda foreign key kept", ("constraint fk_ped foreign key (cliente) references cliente (id)" in stored.lower(),
                                         stored), (True, stored))


# --- the rebuild is part of the program's transaction -----------------------------------------
@case_after(cliente)
def rollback():
    out = script("rollback", [
        lambda p: p.begin(),
        "alter table cliente add (extra integer)",
        lambda p: p.rollback(),
        lambda p: p.begin(),
        "alter table cliente drop (email)",
        lambda p: p.commit(),
    ])
    check("rollback statuses", out, ["0|0||", "0|0||"])
    check("rollback columns", shell("select group_concat(name, ',') from pragma_table_info('cliente')"),
          "id,nome,saldo,pontos\n")
    check("rollback rows", shell("select count(*) from cliente"), "4\n")


# Rows keep their rowids through a rebuild of a table without a serial.
@case_after(create_database)
def rowids_kept():
    shell("create table plain (v char(1)); insert into plain values ('a'), ('b'), ('c');"
          " delete from plain where v = 'b'")
    script("plain", ["alter table plain add (w integer)"])
    check("rowids kept", shell("select rowid, v from plain order by rowid"), "1|a\n3|c\n")


# --- another process holds the database: the rebuild waits as SET LOCK MODE
# says, then fails whole and leaves no transaction open -------------------------------------
@case_after(rollback)
def locked():
    holder = sqlite3.connect(os.path.join(WORK, "shop.db"), isolation_level=None)
    holder.execute("begin immediate")
    out = script("locked", [
        "set lock mode to not wait",
        "alter table cliente add (locked integer)",
        # No transaction is left open: ROLLBACK WORK finds none (a BEGIN WORK
        # would wait for the holder's write lock).
        lambda p: (p.rollback(), p.out(G("status"))),
    ])
    holder.execute("rollback")
    holder.close()
    check("locked statuses", [line.split("|")[:2] for line in out], [["0", "0"], ["0", "-263"], ["-255", ""]])
    check("locked columns", shell("select group_concat(name, ',') from pragma_table_info('cliente')"),
          "id,nome,saldo,pontos\n")


def statements(path):
    """The statements of a script file: the texts between the semicolons
    outside quotes and comments, comments left out."""
    with open(path) as f:
        text = f.read()
    out, current, i = [], "", 0
    while i < len(text):
        c = text[i]
        if c in "'\"":
            j = i + 1
            while j < len(text) and not (text[j] == c and text[j + 1:j + 2] != c):
                j += 2 if text[j] == c else 1
            current += text[i:j + 1]
            i = j + 1
        elif c == "{" or text.startswith("--", i):
            end = text.find("}" if c == "{" else "\n", i)
            i = len(text) if end < 0 else end + 1
            current += " "
        elif c == ";":
            out.append(" ".join(current.split()))
            current, i = "", i + 1
        else:
            current += c
            i += 1
    if current.strip():
        out.append(" ".join(current.split()))
    return out


# --- a whole script as a server's export and a seed script write it -----------------------
@case
def erp_script():
    texts = statements(os.path.join(HERE, "erp_schema.sql"))
    p = Program("erp")
    p.local("st", "ObjectP")
    p.local("n", "INTEGER")
    p.whenever("ERROR", "CONTINUE")
    for text in texts:
        p.prepare("st", "st", text)
        p.let(V("n"), G("status"))
        p.execute_stmt("st")
        p.out(V("n"), G("status"), G("sqlca.sqlerrm"))
    # The database made with a storage clause opens again by its name.
    p.execute("close database")
    p.database("erp")
    p.out(G("status"))
    before = datetime.datetime.now().replace(microsecond=0)
    code, out, err = run(p, USERNAME="tester")
    after = datetime.datetime.now()
    check("erp script runs", (code, err), (0, ""))
    lines = out.splitlines()
    check("every statement of the script", [(t, line) for t, line in zip(texts, lines) if line != "0|0||"],
          [])
    check("the database opens again", lines[len(texts):], ["0|"])
    check("the database file", [n for n in os.listdir(WORK) if n.startswith("erp") and n.endswith(".db")],
          ["erp.db"])

    def erp(sql):
        return shell(sql, "erp.db")
    check("erp tables", erp("select type, name from sqlite_master where name not like 'sqlite%'"
                            " and type in ('table', 'view') order by name"),
          "table|customer\ntable|group\ntable|holiday\ntable|import_log\nview|open_order\ntable|order\n")
    check("erp indexes", erp("select name from sqlite_master where type = 'index' and sql is not null"
                             " order by name"), "idx#ix_customer_group\nidx#ix_holiday\n")
    check("customer columns", erp("select group_concat(name, ',') from pragma_table_info('customer')"),
          "id,group,name,from,to,default,created,created_by,balance\n")
    check("groups", erp('select code, name, "order" from "group" order by code'),
          "RET|Retail|1\nWHO|Wholesale|2\n")
    # The dates against Python's calendar: MDY, TODAY - 1 UNITS DAY and
    # from + 365 UNITS DAY.
    carla = before.date() - datetime.timedelta(days=1)
    check("customers", erp('select id, "group", name, "from", "to", "default", created_by, balance'
                           ' from customer order by id'),
          "1|RET|Ana Lima|%s|%s|Y|tester|10.5\n2|WHO|Bruno Dias|%s|%s|Y|tester|0\n"
          "3|RET|Carla Reis|%s|%s|N|tester|0\n"
          % (datetime.date(2024, 3, 7), datetime.date(2024, 12, 31), datetime.date(2024, 2, 29),
             datetime.date(2025, 2, 28), carla, carla + datetime.timedelta(days=365)))
    created = [datetime.datetime.strptime(t, "%Y-%m-%d %H:%M:%S")
               for t in erp("select created from customer").splitlines()]
    check("customers stamped now", [before <= t <= after for t in created], [True] * 3)
    placed = datetime.date(2024, 3, 8)
    check("orders", erp('select num, customer, placed, due, total from "order" order by num'),
          "1|1|%s|%s|120.5\n2|2|2024-04-01|2024-05-01|99.99\n3|1||2024-06-30|\n"
          % (placed, placed + datetime.timedelta(days=30)))
    stamp = datetime.datetime.strptime(erp('select stamp from "order" where num = 1').strip(), "%Y-%m-%d %H:%M")
    check("order stamped now", before.replace(second=0) <= stamp <= after, True)
    check("holidays", erp("select day, name from holiday order by day"),
          "2024-12-25|Christmas\n2025-01-01|New Year\n")
    stored = erp("select sql from sqlite_master where name = 'customer'").lower()
    check("customer's foreign key kept", "constraint fk_customer_group foreign key" in stored, True)


run_cases("all schema script cases passed", cases())
