#!/usr/bin/env python3
"""The Python peers of bench/run-sqlstmt.py: the same statements as the
runner's programs, through Python's sqlite3 module on a copy of the same
database file, in one transaction.

    sqlstmt_peer.py CASE DATABASE N [PRAGMA ...]

Prints what the runner's program prints, so that both can be compared."""
import sqlite3
import sys

UPDATE_V = "update t set v = ? where k = ?"
UPDATE_NAME = "update t set name = ? where k = ?"
SELECT_V = "select v from t where k = ?"
SELECT_NAME = "select name from t where k = ?"


def key(i, keys):
    return i % keys + 1


def main():
    case, database, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    keys = int(sys.argv[4])
    con = sqlite3.connect(database, isolation_level=None)
    for pragma in sys.argv[5:]:
        con.execute("pragma " + pragma)
    con.execute("begin")
    last = 0  # the updates print the status, 0
    if case == "update":
        for i in range(1, n + 1):
            con.execute(UPDATE_V, (i, key(i, keys)))
    elif case == "alternate-update":
        for i in range(1, n + 1):
            if i % 2:
                con.execute(UPDATE_V, (i, key(i, keys)))
            else:
                con.execute(UPDATE_NAME, ("name %d" % i, key(i, keys)))
    elif case == "select":
        for i in range(1, n + 1):
            last = con.execute(SELECT_V, (key(i, keys),)).fetchone()[0]
    elif case == "alternate-select":
        for i in range(1, n + 1):
            text = SELECT_V if i % 2 else SELECT_NAME
            last = con.execute(text, (key(i, keys),)).fetchone()[0]
    else:
        sys.exit("unknown case " + case)
    con.execute("commit")
    con.close()
    print("%s|" % str(last).rstrip())


if __name__ == "__main__":
    main()
