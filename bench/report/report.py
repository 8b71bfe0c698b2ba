#!/usr/bin/env python3
"""The benchmark report of report.lst written by Python from the same
rows: two group levels (region, branch) with COUNT, SUM and AVG, totals, a
page header with the page number on pages of 66 lines with margins 3 (top
and bottom) and 5 (left).

    report.py ROWS OUTPUT-FILE
"""
import sys
from decimal import Decimal, ROUND_HALF_UP

CENT = Decimal("0.01")


def using(value, width):
    """A number by a picture of floating minus signs, "&.&&" at its end."""
    return format(value.quantize(CENT, rounding=ROUND_HALF_UP), ".2f").rjust(width)


class Pages:
    LENGTH, TOP, BOTTOM, LEFT = 66, 3, 3, 5

    def __init__(self, out):
        self.out, self.page, self.line, self.begun = out, 0, 0, False

    def header(self):
        self.page += 1
        self.begun = True
        self.out.write("\n" * self.TOP)
        self.line = self.TOP
        self.write("Sales by region and branch".ljust(59) + "Page" + "%11d" % self.page)
        self.write("")

    def write(self, text):
        if not self.begun:
            self.header()
        self.out.write(" " * self.LEFT + text + "\n")
        self.line += 1
        if self.line >= self.LENGTH - self.BOTTOM:
            self.trailer()

    def trailer(self):
        self.out.write("\n" * (self.LENGTH - self.BOTTOM - self.line + self.BOTTOM))
        self.begun = False
        self.line = 0


def row(i):
    """Row i: (region, branch, qty, amount)."""
    return i // 100000, i // 1000, i % 13, Decimal(i % 997) / 100


def write(rows, path):
    """The report of the rows (in group order) into the file path."""
    with open(path, "w", buffering=1 << 16) as out:
        pages = Pages(out)
        totals = [0, Decimal(0)]
        region_sums = branch_sums = None
        prev = None
        for region, branch, qty, amount in rows:
            if prev is not None and (region, branch) != prev:
                pr, pb = prev
                c, q, a = branch_sums
                pages.write("  branch%11d%11d%11d%s%s" % (pb, c, q, using(a / c, 11), using(a, 13)))
                if region != pr:
                    c, q, a = region_sums
                    pages.write("region  %11d%11d%11d%s%s" % (pr, c, q, using(a / c, 11), using(a, 13)))
            if prev is None or (region, branch) != prev:
                if prev is None:
                    pages.header()
                branch_sums = [0, 0, Decimal(0)]
                if prev is None or region != prev[0]:
                    region_sums = [0, 0, Decimal(0)]
            prev = (region, branch)
            for s in (branch_sums, region_sums):
                s[0] += 1
                s[1] += qty
                s[2] += amount
            totals[0] += 1
            totals[1] += amount
            pages.write("%11d%11d%11d%12s" % (region, branch, qty, format(amount, ".2f")))
        if prev is not None:
            pr, pb = prev
            c, q, a = branch_sums
            pages.write("  branch%11d%11d%11d%s%s" % (pb, c, q, using(a / c, 11), using(a, 13)))
            c, q, a = region_sums
            pages.write("region  %11d%11d%11d%s%s" % (pr, c, q, using(a / c, 11), using(a, 13)))
            pages.write("total   %11d%s" % (totals[0], using(totals[1], 16)))
            if pages.begun:
                pages.trailer()


if __name__ == "__main__":
    write(map(row, range(int(sys.argv[1]))), sys.argv[2])
