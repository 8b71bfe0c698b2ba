#!/usr/bin/env python3
"""tovschema: the schema files of a SQLite database, read back by a decoder
of the record-line format written here from its rules (fields separated by
"^", a backslash before a "\\" or "^" inside a text, one record per line),
against the tables made by the database runner and by Python's sqlite3.

usage: tovschema_test.py TOVASM STAGE [CASE...]
"""
import os
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "sql"))
from tovtest import assemble_text, case, check, run_cases, start  # noqa: E402
import tovtest  # noqa: E402
from sqlprog import Program  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-schema-")
TOOL = os.path.join(STAGE, "bin", "tovschema")
RUNNER = os.path.join(STAGE, "bin", "tovrun-sqlite")


def records(path):
    """The record lines of a file: lists of fields, escapes resolved."""
    out = []
    with open(path, "rb") as fh:
        for line in fh.read().split(b"\n")[:-1]:
            fields, field, i = [], bytearray(), 0
            while i < len(line):
                ch = line[i]
                if ch == 0x5C and i + 1 < len(line):
                    field.append(line[i + 1])
                    i += 2
                    continue
                if ch == 0x5E:
                    fields.append(field.decode())
                    field = bytearray()
                else:
                    field.append(ch)
                i += 1
            fields.append(field.decode())
            out.append(fields)
    return out


def tool(*args, **env):
    p = subprocess.run([TOOL] + list(args), cwd=WORK, capture_output=True, text=True,
                       env=tovtest.environment(**env))
    return p.returncode, p.stdout, p.stderr


YEAR_TO_SECOND = 14 << 8 | 0 << 4 | 10
DAY3_TO_HOUR = 5 << 8 | 4 << 4 | 6


# The database shop in the scratch directory, made by the database runner
# unless it is there; one table of a name and a column no 4GL table has,
# added by Python's sqlite3.
def make_shop():
    if os.path.exists(os.path.join(WORK, "shop.db")):
        return
    p = Program("mkshop")
    p.execute("create database shop")
    p.execute("create table Customer (id serial, name char(30) not null, note varchar(200, 10),"
              " credit money(12,2), rate decimal(5), born date, seen datetime year to second,"
              " wait interval day(3) to hour, photo byte, cv text, n smallint, f float, sf smallfloat)")
    p.execute("create table orders (id integer, code nchar(4))")
    code, out, err = tovtest.run([assemble_text(p.name, p.listing())], runner=[RUNNER])
    check("tables made", (code, err), (0, ""))
    con = sqlite3.connect(os.path.join(WORK, "shop.db"))
    con.execute('create table "odd^name" (x, "a\\b" blob, y real, z widget)')
    con.commit()
    con.close()


@case
def schema_files():
    make_shop()
    os.makedirs(os.path.join(WORK, "out"), exist_ok=True)
    check("run", tool("-o", "out", "shop"), (0, "", ""))
    check("shop.sch", records(os.path.join(WORK, "out", "shop.sch")), [
        ["customer", "id", "6", "4"],
        ["customer", "name", str(0 | 0x100), "30"],
        ["customer", "note", "13", str(200 | 10 << 8)],
        ["customer", "credit", "8", str(12 << 8 | 2)],
        ["customer", "rate", "5", str(5 << 8 | 255)],
        ["customer", "born", "7", "4"],
        ["customer", "seen", "10", str(YEAR_TO_SECOND)],
        ["customer", "wait", "14", str(DAY3_TO_HOUR)],
        ["customer", "photo", "11", "56"],
        ["customer", "cv", "12", "56"],
        ["customer", "n", "1", "2"],
        ["customer", "f", "3", "8"],
        ["customer", "sf", "4", "4"],
        ["orders", "id", "2", "4"],
        ["orders", "code", "15", "4"],
        ["odd^name", "x", "11", "56"],
        ["odd^name", "a\\b", "11", "56"],
        ["odd^name", "y", "4", "4"],  # REAL is SMALLFLOAT in 4GL types
        ["odd^name", "z", "5", str(32 << 8 | 255)],
    ])
    check("empty companions", [os.path.getsize(os.path.join(WORK, "out", "shop" + e)) for e in (".val", ".att")],
          [0, 0])


# Found along DBPATH like DATABASE; written into the current directory.
@case
def dbpath():
    make_shop()
    os.makedirs(os.path.join(WORK, "elsewhere"), exist_ok=True)
    os.makedirs(os.path.join(WORK, "out"), exist_ok=True)
    os.rename(os.path.join(WORK, "shop.db"), os.path.join(WORK, "elsewhere", "shop.db"))
    check("dbpath", tool("shop", DBPATH=os.path.join(WORK, "elsewhere"))[0], 0)
    check("dbpath files", os.path.exists(os.path.join(WORK, "shop.sch")), True)
    check("path", tool("-o", "out", os.path.join(WORK, "elsewhere", "shop"))[0], 0)


# A database that is not there or not a database, and no database named.
@case
def refusals():
    code, out, err = tool("nowhere")
    check("missing", (code, err), (1, "tovschema: the database nowhere was not found.\n"))
    with open(os.path.join(WORK, "junk.db"), "wb") as fh:
        fh.write(b"this is not a database file at all" * 100)
    code, out, err = tool("junk")
    check("not a database", (code, err.startswith("tovschema: not a database")), (1, True))
    code, out, err = tool()
    check("usage", code, 1)


run_cases("all tovschema cases passed", sys.argv[3:])
