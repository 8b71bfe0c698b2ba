#!/usr/bin/env python3
"""Three-valued logic, comparisons with NULL, MOD and integer arithmetic
of the operators against SQLite on generated SMALLINT and INTEGER operands.

SQLite's AND, OR and NOT take any non-zero number as true and follow the
same NULL rules as the 4GL; its % keeps the sign of the left operand and
its integer / truncates toward zero. A zero divisor is left out (SQLite
answers NULL, the operators raise an error). + - * of two INTEGERs may
leave the INTEGER range, where the operators give a DECIMAL of the same
value: compared as exact numbers.
"""
import random
import sqlite3
import subprocess
import sys
from decimal import Decimal

driver = sys.argv[1]
rng = random.Random(20260214)
db = sqlite3.connect(":memory:")

EDGES = [0, 1, -1, 2, -2, 7, -7, 100, 32767, -32767, 46340, 46341, -46341,
         65536, 2147483647, -2147483647, 2147483646]
OPS = {
    "rts_Op2And": "(%s) AND (%s)",
    "rts_Op2Or": "(%s) OR (%s)",
    "rts_Op1Not": "NOT (%s)",
    "rts_Op2Eq": "(%s) = (%s)",
    "rts_Op2Ne": "(%s) <> (%s)",
    "rts_Op2Lt": "(%s) < (%s)",
    "rts_Op2Le": "(%s) <= (%s)",
    "rts_Op2Gt": "(%s) > (%s)",
    "rts_Op2Ge": "(%s) >= (%s)",
    "rts_Op2Mo": "(%s) %% (%s)",
    "rts_Op2Pl": "(%s) + (%s)",
    "rts_Op2Mi": "(%s) - (%s)",
    "rts_Op2Mu": "(%s) * (%s)",
    "rts_Op2IntDi": "(%s) / (%s)",
}


def operand():
    """(driver word, SQL text)."""
    if rng.random() < 0.15:
        return rng.choice("SI") + ":NULL", "NULL"
    v = rng.choice(EDGES) if rng.random() < 0.6 else rng.randint(-40000, 40000)
    if abs(v) <= 32767 and rng.random() < 0.4:
        return "S:%d" % v, str(v)
    return "I:%d" % v, str(v)


cases = []
for op, sql in OPS.items():
    for _ in range(400):
        a, b = operand(), operand()
        if op == "rts_Op1Not":
            cases.append(("%s %s" % (op, a[0]), sql % a[1]))
            continue
        if op in ("rts_Op2Mo", "rts_Op2IntDi") and b[1] == "0":
            continue
        # The Int forms take NULL as 0: no NULL rule to compare.
        if op == "rts_Op2IntDi" and "NULL" in (a[1], b[1]):
            continue
        cases.append(("%s %s %s" % (op, a[0], b[0]), sql % (a[1], b[1])))

out = subprocess.run([driver], input="".join(c[0] + "\n" for c in cases),
                     capture_output=True, text=True, check=True).stdout.splitlines()
if len(out) != len(cases):
    sys.exit("driver gave %d answers for %d cases" % (len(out), len(cases)))

bad = 0
for (line, sql), answer in zip(cases, out):
    want = db.execute("SELECT " + sql).fetchone()[0]
    value, status = answer.split(" ")
    got = None if value == "NULL" else Decimal(value)
    ok = status == "0" and ((want is None and got is None) or
                            (want is not None and got is not None and got == Decimal(want)))
    if not ok:
        bad += 1
        if bad <= 20:
            print("MISMATCH %s: operators %s, SQLite %s" % (line, answer, want))
print("%d cases, %d mismatches" % (len(cases), bad))
sys.exit(1 if bad else 0)
