"""Checks the results that the SQLite back-end computed inside SQL over
generated DECIMAL rows against Python's decimal module. Everything is read
from the database file with the sqlite3 shell:

  t(id, a, b)                      the generated rows as stored
  r(id, add_ab, sub_ab, mul_ab, neg_a, div_a)
                                   per row: a + b, a - b, a * b, -a, a / 7
                                   (products and quotients to 32 digits)
  agg(name, v)                     sum/avg/min/max, ORDER BY, comparisons
  grp(b, n, s)                     GROUP BY b: count(*), sum(a)

Usage: exact_oracle.py database-file. Prints each mismatch; exit 1 on any.
"""
import decimal
import subprocess
import sys
from decimal import Decimal

decimal.getcontext().prec = 80


def query(db, sql):
    out = subprocess.run(["sqlite3", "-batch", "-separator", "|", db, sql], check=True,
                         capture_output=True, text=True).stdout
    return [line.split("|") for line in out.splitlines()]


def main():
    db = sys.argv[1]
    bad = []

    def check(what, got, want):
        if got != want:
            bad.append("%s: got %r, want %r" % (what, got, want))

    def same(what, text, want):
        # A stored decimal text against an exact value.
        if text is None or text == "" or Decimal(text) != want:
            bad.append("%s: got %r, want %s" % (what, text, want))

    def near(what, text, want):
        # A decimal keeps 16 base-100 digit pairs: 31 or 32 significant
        # decimal digits, the rest cut.
        if text is None or text == "" or abs(Decimal(text) - want) > abs(want).scaleb(-30):
            bad.append("%s: got %r, want %s" % (what, text, want))

    rows = {int(i): (Decimal(a), Decimal(b)) for i, a, b in query(db, "select id, a, b from t")}
    if len(rows) < 100:
        bad.append("too few rows: %d" % len(rows))
    for i, add, sub, mul, neg, div in query(
            db, "select id, add_ab, sub_ab, mul_ab, neg_a, div_a from r"):
        a, b = rows[int(i)]
        near("a+b row %s" % i, add, a + b)
        near("a-b row %s" % i, sub, a - b)
        near("a*b row %s" % i, mul, a * b)
        same("-a row %s" % i, neg, -a)
        near("a/7 row %s" % i, div, a / 7)

    agg = {name: v for name, v in query(db, "select name, v from agg")}
    a_values = [a for a, _ in rows.values()]
    near("sum(a)", agg.get("sum_a"), sum(a_values))
    same("sum(b)", agg.get("sum_b"), sum(b for _, b in rows.values()))
    near("total(a)", agg.get("total_a"), sum(a_values))
    near("sum(a*b)", agg.get("sum_ab"), sum(a * b for a, b in rows.values()))
    same("min(a)", agg.get("min_a"), min(a_values))
    same("max(a)", agg.get("max_a"), max(a_values))
    near("max(a+b)", agg.get("max_add"), max(a + b for a, b in rows.values()))
    near("avg(a)", agg.get("avg_a"), sum(a_values) / len(a_values))

    def order(key, reverse=False):
        ids = sorted(rows, key=lambda i: (key(rows[i]), i), reverse=reverse)
        return ",".join(str(i) for i in ids)

    check("order by a", agg.get("order_a"), order(lambda r: r[0]))
    check("order by a*b desc", agg.get("order_mul_desc"),
          order(lambda r: r[0] * r[1], reverse=True))
    pivot = Decimal(agg["pivot"])
    check("count a > pivot", agg.get("gt_pivot"), str(sum(1 for a in a_values if a > pivot)))
    check("count a <= pivot", agg.get("le_pivot"), str(sum(1 for a in a_values if a <= pivot)))
    check("count a * 2 > pivot", agg.get("gt2_pivot"),
          str(sum(1 for a in a_values if a * 2 > pivot)))
    check("count a = pivot", agg.get("eq_pivot"), str(sum(1 for a in a_values if a == pivot)))
    check("count -a > b", agg.get("neg_gt_b"),
          str(sum(1 for a, b in rows.values() if -a > b)))

    groups = {}
    for a, b in rows.values():
        n, s = groups.get(b, (0, Decimal(0)))
        groups[b] = (n + 1, s + a)
    got = {Decimal(b): (int(n), s) for b, n, s in query(db, "select b, n, s from grp")}
    check("groups of b", sorted(got), sorted(groups))
    for b, (n, s) in groups.items():
        check("count of group %s" % b, got.get(b, (None,))[0], n)
        near("sum of group %s" % b, got.get(b, (0, None))[1], s)

    for line in bad:
        print(line)
    sys.exit(1 if bad else 0)


main()
