#!/usr/bin/env python3
"""DATE formatting and parsing against Python's datetime, years 1-9999,
under several DBDATE values and every DBCENTURY rule.

Usage: date_oracle.py DRIVER"""
import datetime as dt
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dtdriver import Batch, finish  # noqa: E402

DAY0 = dt.date(1899, 12, 31).toordinal()  # day number 0
PINNED = 1781524800  # 2026-06-15 12:00:00 UTC: the current year is 2026
NOW_YEAR = 2026
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
DAYS = "Mon Tue Wed Thu Fri Sat Sun".split()  # Python's weekday() order

# DBDATE values and the formats they must give.
DBDATES = {
    "DMY2-": "dd-mm-yy", "Y4MD.": "yyyy.mm.dd", "MDY4": "mm/dd/yyyy",
    "MMY4/": "mm/dd/yyyy", "DMY4.": "dd.mm.yyyy", "Y2DM/": "yy/dd/mm",
    "MDY2 ": "mm dd yy", "": "mm/dd/yyyy", "DMY4": "dd/mm/yyyy",
}


def day_number(d):
    return d.toordinal() - DAY0


def runs(fmt):
    """The format as (letter or None, run length, text) pieces."""
    i = 0
    while i < len(fmt):
        c = fmt[i].lower()
        j = i
        while j < len(fmt) and fmt[j].lower() == c:
            j += 1
        yield (c if c in "dmy" else None), j - i, fmt[i:j]
        i = j


def fmt_date(d, fmt):
    out = []
    for c, n, text in runs(fmt):
        while n > 0:
            if c == "d" and n >= 3:
                out.append(DAYS[d.weekday()]); n -= 3
            elif c == "m" and n >= 3:
                out.append(MONTHS[d.month - 1]); n -= 3
            elif c == "y" and n >= 4:
                out.append("%04d" % d.year); n -= 4
            elif c and n >= 2:
                out.append("%02d" % {"d": d.day, "m": d.month, "y": d.year % 100}[c]); n -= 2
            else:
                out.append(text[-n]); n -= 1
    return "".join(out)


def year4(yy, rule):
    y = yy + NOW_YEAR // 100 * 100
    if rule == "P" and y > NOW_YEAR:
        y -= 100
    elif rule == "F" and y < NOW_YEAR:
        y += 100
    elif rule == "C":
        if y - NOW_YEAR < -50:
            y += 100
        elif y - NOW_YEAR > 50:
            y -= 100
    return y


def expected_parse(d, fmt, rule):
    """The answer charToDate must give for the text fmt_date(d, fmt)."""
    y = d.year
    if "yyyy" not in fmt.lower():
        y = year4(d.year % 100, rule)
    try:
        return "0\t%d" % day_number(dt.date(y, d.month, d.day))
    except ValueError:  # 29 February carried into a common year
        return "-1206\t%d" % -2**31


def compact(d, fmt):
    """The date as one run of digits in the format's order."""
    parts = {"d": "%02d" % d.day, "m": "%02d" % d.month,
             "y": ("%04d" % d.year) if "yyyy" in fmt.lower() else "%02d" % (d.year % 100)}
    order = [c for c, n, _ in runs(fmt) if c and (n == 2 or (c == "y" and n == 4) or (c == "m" and n == 3))]
    return "".join(parts[c] for c in order)


def sample_days(rng):
    lo, hi = dt.date(1, 1, 1).toordinal(), dt.date(9999, 12, 31).toordinal()
    days = set(range(lo, hi + 1, 173))
    for year in (1, 4, 99, 100, 400, 1600, 1899, 1900, 1904, 1999, 2000, 2026, 2076, 2077, 2100, 9999):
        start = dt.date(year, 1, 1).toordinal()
        days.update(range(start, min(start + 366, hi + 1)))
    days.update(rng.randint(lo, hi) for _ in range(3000))
    return [dt.date.fromordinal(o) for o in sorted(days)]


def main():
    driver = sys.argv[1]
    rng = random.Random(104)
    days = sample_days(rng)
    results = {}

    b = Batch(driver)
    b.add(["clock", PINNED, 0], "ok")
    b.add(["tz", "UTC"], "ok")
    for dbdate, fmt in DBDATES.items():
        b.add(["db", dbdate, "R"], fmt + "\t0", "DBDATE " + dbdate)
    for rule, code in (("C", 3), ("f", 2), ("P", 1), ("r", 0)):
        b.add(["db", "MDY4/", rule], "mm/dd/yyyy\t%d" % code, "DBCENTURY " + rule)
    results["DBDATE and DBCENTURY"] = (len(b.lines), b.run())

    # Formatting: every sampled day in every format, and weekday and month names.
    b = Batch(driver)
    formats = sorted(set(DBDATES.values())) + ["ddd mmm dd yyyy", "DD-MMM-YYYY"]
    for fmt in formats:
        for d in days:
            b.add(["dfmt", fmt, day_number(d)], fmt_date(d, fmt))
    results["formatting"] = (len(b.lines), b.run())

    # Parsing each format's own text, its digits run together and a month
    # name, under each century rule when the year has two digits.
    b = Batch(driver)
    b.add(["clock", PINNED, 0], "ok")
    for rule in "RPFC":
        b.add(["db", "MDY4/", rule], None)
        for fmt in sorted(set(DBDATES.values())):
            four = "yyyy" in fmt
            if four and rule != "R":
                continue
            for i, d in enumerate(days):
                want = expected_parse(d, fmt, rule)
                b.add(["dparse", fmt, fmt_date(d, fmt)], want)
                if i % 4 == 0:
                    b.add(["dparse", fmt, compact(d, fmt) + "  "], want)
                    b.add(["dparse", fmt, fmt_date(d, fmt.replace("mm", "mmm"))], want)
    results["parsing"] = (len(b.lines), b.run())
    finish(results)


if __name__ == "__main__":
    main()
