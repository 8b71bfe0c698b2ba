#!/usr/bin/env python3
"""DATETIME and INTERVAL against Python's datetime and timedelta: text of
every qualifier pair, EXTEND, DATETIME +/- INTERVAL, DATETIME - DATETIME,
INTERVAL * and / a number, comparison, and CURRENT in several time zones
(half-hour and three-quarter-hour zones among them).

Usage: datetime_oracle.py DRIVER"""
import calendar
import datetime as dt
import os
import random
import sys
import time
from fractions import Fraction
from zoneinfo import ZoneInfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dtdriver import Batch, finish  # noqa: E402

YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, FRAC1, FRAC5 = 0, 2, 4, 6, 8, 10, 11, 15
EVEN = [YEAR, MONTH, DAY, HOUR, MINUTE, SECOND]
UNITS = EVEN + [11, 12, 13, 14, 15]
SEP = {MONTH: "-", DAY: "-", HOUR: " ", MINUTE: ":", SECOND: ":", FRAC1: "."}
LOWEST = {YEAR: 0, MONTH: 1, DAY: 1, HOUR: 0, MINUTE: 0, SECOND: 0}
PINNED = 1781524800  # 2026-06-15 12:00:00 UTC
NOW = dt.datetime(2026, 6, 15, 12, 0, 0)
NULL = -2**31
US_PER_DAY = 86400 * 10**6


def qual(lp, first, last):
    return ((lp + last - first) << 8) | (first << 4) | last


def evens(first, last):
    return [u for u in EVEN if first <= u <= last]


def digits(last):
    return last - SECOND if last > SECOND else 0


def cut_micro(us, last):
    """Microseconds kept by a qualifier ending at `last`."""
    k = 10 ** (6 - digits(last))
    return us // k * k


def fields_of(d):
    return {YEAR: d.year, MONTH: d.month, DAY: d.day, HOUR: d.hour, MINUTE: d.minute,
            SECOND: d.second}, d.microsecond


def later_text(vals, micro, first, last, pad=True):
    out = ""
    for u in evens(first, last)[1:]:
        out += SEP[u] + ("%02d" % vals[u] if pad else "%d" % vals[u])
    if last > SECOND:
        out += "." + ("%06d" % micro)[:digits(last)]
    return out


def dt_text(d, first, last, pad=True):
    vals, micro = fields_of(d)
    lp = 4 if first == YEAR else 2
    head = "%0*d" % (lp, vals[first]) if pad or first == YEAR else "%d" % vals[first]
    return head + later_text(vals, micro, first, last, pad)


def extended(d, first, last):
    """A value of qualifier (first, last) with the units it lacks filled in:
    leading ones from NOW, trailing ones lowest.  ValueError when the day
    does not exist."""
    own, micro = fields_of(d)
    now, _ = fields_of(NOW)
    v = {u: now[u] if u < first else LOWEST[u] if u > last else own[u] for u in EVEN}
    return dt.datetime(v[YEAR], v[MONTH], v[DAY], v[HOUR], v[MINUTE], v[SECOND], cut_micro(micro, last))


def rand_datetime(rng, lo=1, hi=9999):
    start = dt.datetime(lo, 1, 1).toordinal()
    end = dt.datetime(hi, 12, 31).toordinal()
    day = dt.date.fromordinal(rng.randint(start, end))
    return dt.datetime(day.year, day.month, day.day, rng.randrange(24), rng.randrange(60),
                       rng.randrange(60), rng.randrange(10**6))


def iv_text(neg, first_value, vals, micro, lp, first, last, pad=True):
    """INTERVAL text as written: a sign place before the first field."""
    zero = first_value == 0 and micro == 0 and all(vals[u] == 0 for u in evens(first, last)[1:])
    sign = "-" if neg and not zero else " "
    head = ("%s%d" % (sign, first_value)).rjust(lp + 1) if pad else ("-" if neg else "") + str(first_value)
    return head + later_text(vals, micro, first, last, pad)


def daytime_fields(us, first):
    """A non-negative microsecond count as the fields of a day-time INTERVAL
    whose first unit is `first` (leading units folded into it)."""
    micro = us % 10**6
    secs = us // 10**6
    vals = {DAY: secs // 86400, HOUR: secs // 3600 % 24, MINUTE: secs // 60 % 60, SECOND: secs % 60}
    fold = {DAY: secs // 86400, HOUR: secs // 3600, MINUTE: secs // 60, SECOND: secs}
    vals[first] = fold[first]
    return vals, micro


def daytime_text(us, lp, first, last):
    neg = us < 0
    us = abs(us)
    vals, micro = daytime_fields(us, first)
    micro = cut_micro(micro, last)
    if vals[first] >= 10 ** lp:
        return None
    return iv_text(neg, vals[first], vals, micro, lp, first, last)


def yearmonth_text(months, lp, first, last):
    neg = months < 0
    months = abs(months)
    vals = {YEAR: months // 12, MONTH: months % 12}
    if first == MONTH:
        vals[MONTH] = months
    if vals[first] >= 10 ** lp:
        return None
    return iv_text(neg, vals[first], vals, 0, lp, first, last)


def daytime_quals():
    return [(f, l) for f in (DAY, HOUR, MINUTE, SECOND) for l in UNITS if l >= f]


def rand_daytime_us(rng, lp, first, last):
    """A random signed microsecond count that an INTERVAL (lp, first, last)
    holds exactly."""
    unit_us = {DAY: US_PER_DAY, HOUR: 3600 * 10**6, MINUTE: 60 * 10**6, SECOND: 10**6}
    top = rng.choice([rng.randrange(10 ** lp), 10 ** lp - 1, 0, rng.randrange(min(10 ** lp, 100))])
    rest = rng.randrange(unit_us[first])
    us = cut_micro(top * unit_us[first] + rest, last)
    if last <= SECOND:
        us -= us % unit_us[last]
    return -us if rng.random() < 0.4 else us


def test_datetime_text(rng, b):
    for first in EVEN:
        for last in UNITS:
            if last < first:
                continue
            q = qual(4 if first == YEAR else 2, first, last)
            for _ in range(40):
                d = rand_datetime(rng)
                try:
                    e = extended(d, first, last)
                    want = "0\t" + dt_text(e, first, last)
                except ValueError:
                    e = None
                    want = "-1263\t" if first < HOUR else "0\t" + dt_text(d, first, last)
                b.add(["dt", q, dt_text(d, first, last)], want)
                # Loose spelling: unpadded later fields, '/' for '-', blanks around.
                loose = " " + dt_text(d, first, last, pad=False).replace("-", "/") + "  "
                b.add(["dt", q, loose], want)
                if e is not None:
                    b.add(["extend", q, dt_text(d, first, last), qual(4, YEAR, FRAC5)],
                          "0\t" + dt_text(e, YEAR, FRAC5))
                    tf = rng.choice(EVEN)
                    tl = rng.choice([u for u in UNITS if u >= tf])
                    try:
                        want = "0\t" + dt_text(extended(e, tf, tl), tf, tl)
                    except ValueError:  # a value moved onto a day that does not exist
                        want = None
                    b.add(["extend", q, dt_text(d, first, last), qual(4 if tf == YEAR else 2, tf, tl)], want)


def test_interval_text(rng, b):
    pairs = [(YEAR, YEAR), (YEAR, MONTH), (MONTH, MONTH)] + daytime_quals()
    for first, last in pairs:
        for lp in range(1, 10):
            q = qual(lp, first, last)
            for _ in range(6):
                if first <= MONTH:
                    months = rng.choice([rng.randrange(10 ** lp), 10 ** lp - 1]) * (12 if first == YEAR else 1)
                    months += rng.randrange(12) if last == MONTH and first == YEAR else 0
                    months = -months if rng.random() < 0.4 else months
                    text = yearmonth_text(months, lp, first, last)
                else:
                    us = rand_daytime_us(rng, lp, first, last)
                    text = daytime_text(us, lp, first, last)
                b.add(["iv", q, text.strip()], "0\t" + text)
            # One past the leading precision is an error, not its low digits.
            over = "1" + "0" * lp + later_text({u: 0 for u in EVEN}, 0, first, last)
            b.add(["iv", q, over], "-1263\t")


def test_datetime_plus_interval(rng, b):
    dtq = [(YEAR, FRAC5), (YEAR, SECOND), (YEAR, DAY)]
    ivq = [(9, DAY, FRAC5), (5, HOUR, SECOND), (9, MINUTE, 13), (9, SECOND, FRAC5), (3, DAY, HOUR)]
    for _ in range(6000):
        first, last = rng.choice(dtq)
        lp, f, l = rng.choice(ivq)
        d = extended(rand_datetime(rng), first, last)
        us = rand_daytime_us(rng, lp, f, l)
        op = rng.randrange(2)
        step = us if op == 0 else -us
        try:
            want = "0\t" + dt_text(extended(d + dt.timedelta(microseconds=step), first, last), first, last)
        except OverflowError:
            want = "-1263\t" if step > 0 else None  # Python has no year 0 to compare with
        b.add(["dtadd", op, qual(4, first, last), dt_text(d, first, last), qual(lp, f, l),
               daytime_text(us, lp, f, l).strip()], want)
    # YEAR/MONTH steps: an impossible day is -1267.
    for _ in range(4000):
        d = rand_datetime(rng, 200, 9800)
        if rng.random() < 0.5:  # the last day of its month
            d = d.replace(day=calendar.monthrange(d.year, d.month)[1])
        first, lp = rng.choice([(YEAR, 3), (MONTH, 4)])
        months = rng.randrange(1800) * rng.choice([1, -1])
        op = rng.randrange(2)
        total = d.year * 12 + d.month - 1 + (months if op == 0 else -months)
        y, m = divmod(total, 12)
        try:
            want = "0\t" + dt_text(d.replace(year=y, month=m + 1), YEAR, SECOND)
        except ValueError:
            want = "-1267\t"
        b.add(["dtadd", op, qual(4, YEAR, SECOND), dt_text(d, YEAR, SECOND), qual(lp, first, MONTH),
               yearmonth_text(months, lp, first, MONTH).strip()], want)


def test_datetime_minus_datetime(rng, b):
    for _ in range(3000):
        a, c = rand_datetime(rng), rand_datetime(rng)
        if rng.random() < 0.3:
            c = a + dt.timedelta(microseconds=rng.randrange(-10**12, 10**12))
        for first, last, rq in ((YEAR, FRAC5, qual(8, DAY, FRAC5)), (YEAR, SECOND, qual(8, DAY, SECOND))):
            ea, ec = extended(a, first, last), extended(c, first, last)
            us = (ea - ec) // dt.timedelta(microseconds=1)
            b.add(["dtsub", qual(4, first, last), dt_text(a, first, last), qual(4, first, last),
                   dt_text(c, first, last)], "0\t%d\t%s" % (rq, daytime_text(us, 8, DAY, last)))
        months = (a.year * 12 + a.month) - (c.year * 12 + c.month)
        b.add(["dtsub", qual(4, YEAR, MONTH), dt_text(a, YEAR, MONTH), qual(4, YEAR, MONTH),
               dt_text(c, YEAR, MONTH)],
              "0\t%d\t%s" % (qual(4, YEAR, MONTH), yearmonth_text(months, 4, YEAR, MONTH)))
        # Within the current year and day: MONTH TO DAY and HOUR TO SECOND.
        ma, mc = (x.replace(year=NOW.year, day=min(x.day, 28)) for x in (a, c))
        days = (ma.date() - mc.date()).days
        b.add(["dtsub", qual(2, MONTH, DAY), dt_text(ma, MONTH, DAY), qual(2, MONTH, DAY),
               dt_text(mc, MONTH, DAY)],
              "0\t%d\t%s" % (qual(4, DAY, DAY), daytime_text(days * US_PER_DAY, 4, DAY, DAY)))
        secs = (a.hour * 3600 + a.minute * 60 + a.second) - (c.hour * 3600 + c.minute * 60 + c.second)
        b.add(["dtsub", qual(2, HOUR, SECOND), dt_text(a, HOUR, SECOND), qual(2, HOUR, SECOND),
               dt_text(c, HOUR, SECOND)],
              "0\t%d\t%s" % (qual(2, HOUR, SECOND), daytime_text(secs * 10**6, 2, HOUR, SECOND)))


def test_interval_arithmetic(rng, b):
    for _ in range(3000):
        lp, f, l = rng.choice([(3, DAY, FRAC5), (5, HOUR, SECOND), (7, SECOND, 13), (2, DAY, MINUTE)])
        q = qual(lp, f, l)
        x, y = rand_daytime_us(rng, lp, f, l), rand_daytime_us(rng, lp, f, l)
        op = rng.randrange(2)
        r = daytime_text(x + y if op == 0 else x - y, lp, f, l)
        b.add(["ivadd", op, q, daytime_text(x, lp, f, l).strip(), q, daytime_text(y, lp, f, l).strip()],
              "-1263\t" if r is None else "0\t" + r)
        b.add(["ivcmp", q, daytime_text(x, lp, f, l).strip(), q, daytime_text(y, lp, f, l).strip()],
              str((x > y) - (x < y)))
        # Times and divided by a whole or an exactly representable number.
        n = rng.choice([rng.randint(-60, 60), 0.5, 1.5, 2.25, -0.75])
        rq = qual(max(lp, 5), f, l)
        exact = Fraction(x) * Fraction(n)
        prod = int(exact)  # toward zero
        r = daytime_text(prod, max(lp, 5), f, l)
        b.add(["ivmul", q, daytime_text(x, lp, f, l).strip(), n],
              "%d\t%d\t%s" % ((-1263, rq, "") if r is None else (0, rq, r)))
        if n != 0:
            quot = int(Fraction(x) / Fraction(n))
            r = daytime_text(quot, lp, f, l)
            b.add(["ivdiv", q, daytime_text(x, lp, f, l).strip(), n],
                  "%d\t%d\t%s" % ((-1263, q, "") if r is None else (0, q, r)))
    for _ in range(1000):
        q = qual(3, YEAR, MONTH)
        x, y = rng.randrange(-11999, 12000), rng.randrange(-11999, 12000)
        op = rng.randrange(2)
        r = yearmonth_text(x + y if op == 0 else x - y, 3, YEAR, MONTH)
        b.add(["ivadd", op, q, yearmonth_text(x, 3, YEAR, MONTH).strip(), q,
               yearmonth_text(y, 3, YEAR, MONTH).strip()], "-1263\t" if r is None else "0\t" + r)
        n = rng.choice([rng.randint(-9, 9), 0.5, 1.5, -2.5])
        r = yearmonth_text(int(Fraction(x) * Fraction(n)), 5, YEAR, MONTH)
        b.add(["ivmul", q, yearmonth_text(x, 3, YEAR, MONTH).strip(), n],
              "%d\t%d\t%s" % ((-1263, qual(5, YEAR, MONTH), "") if r is None else (0, qual(5, YEAR, MONTH), r)))


def test_units(rng, b):
    unit_us = {DAY: US_PER_DAY, HOUR: 3600 * 10**6, MINUTE: 60 * 10**6, SECOND: 10**6}
    quals = [(5, DAY, DAY), (3, DAY, SECOND), (4, HOUR, MINUTE), (9, MINUTE, 13), (6, SECOND, SECOND),
             (4, YEAR, MONTH), (5, MONTH, MONTH), (4, YEAR, YEAR), (9, DAY, FRAC5)]
    for _ in range(3000):
        lp, f, l = rng.choice(quals)
        whole = rng.choice([rng.randrange(10 ** lp), 10 ** lp - 1, 10 ** lp, rng.randrange(3 * 10**9)])
        text = "%s%d.%02d" % (rng.choice(["", "-"]), whole, rng.randrange(100))
        n = int(Fraction(text))  # the integer part, toward zero
        if f <= MONTH:
            r = yearmonth_text(n * (12 if f == YEAR else 1), lp, f, l)
        else:
            r = daytime_text(n * unit_us[f], lp, f, l)
        b.add(["units", text, qual(lp, f, l)],
              "%d\t%d\t%s" % ((-1263, qual(lp, f, l), "") if r is None else (0, qual(lp, f, l), r)))
    # FRACTION(k): the number is seconds of SECOND(8) TO FRACTION(k).
    for _ in range(1000):
        k = rng.randrange(1, 6)
        text = "%s%d.%06d" % (rng.choice(["", "-"]), rng.choice([rng.randrange(10**8), 10**8]),
                              rng.randrange(10**6))
        us = int(Fraction(text) * 10**6)
        rq = qual(8, SECOND, SECOND + k)
        r = daytime_text(us, 8, SECOND, SECOND + k)
        b.add(["units", text, qual(1, SECOND + k, SECOND + k)],
              "%d\t%d\t%s" % ((-1263, rq, "") if r is None else (0, rq, r)))


def test_datetime_compare(rng, b):
    for _ in range(4000):
        a, c = rand_datetime(rng), rand_datetime(rng)
        if rng.random() < 0.3:
            c = a + dt.timedelta(microseconds=rng.choice([0, 1, -1, 10, 1000]))
        fa, la = rng.choice([(YEAR, FRAC5), (YEAR, SECOND), (YEAR, DAY), (HOUR, FRAC5), (HOUR, MINUTE)])
        fc, lc = rng.choice([(YEAR, FRAC5), (YEAR, SECOND), (YEAR, DAY), (HOUR, SECOND)])
        ea, ec = extended(a, fa, la), extended(c, fc, lc)
        b.add(["dtcmp", qual(4 if fa == YEAR else 2, fa, la), dt_text(a, fa, la),
               qual(4 if fc == YEAR else 2, fc, lc), dt_text(c, fc, lc)], str((ea > ec) - (ea < ec)))


ZONES = ["UTC", "Asia/Kolkata", "Asia/Kathmandu", "America/St_Johns", "Australia/Adelaide",
         "Pacific/Chatham", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe"]


def test_current(rng, b):
    instants = [rng.randrange(0, 2**31 - 1) for _ in range(150)]
    instants += [PINNED + 3599, 1711846799, 1711846800, 1730595599, 1730595600]  # x:59:59, DST edges
    for tz in ZONES:
        b.add(["tz", tz], "ok")
        for sec in instants:
            ns = rng.choice([0, 999999999, rng.randrange(10**9)])
            local = dt.datetime.fromtimestamp(sec, ZoneInfo(tz)).replace(tzinfo=None, microsecond=ns // 1000)
            b.add(["clock", sec, ns], "ok")
            b.add(["current", 0], dt_text(local, YEAR, 13))
            b.add(["current", qual(2, HOUR, FRAC5)], dt_text(local, HOUR, FRAC5))
            b.add(["current", qual(2, MINUTE, SECOND)], dt_text(local, MINUTE, SECOND))


def check_real_clock(driver):
    """CURRENT on the real clock agrees with Python's local time."""
    bad = 0
    for tz in ("Asia/Kathmandu", "Asia/Kolkata", "UTC"):
        b = Batch(driver)
        b.add(["clock", "-"], "ok")
        b.add(["tz", tz], "ok")
        b.add(["current", qual(4, YEAR, 15)], None)
        before = dt.datetime.now(ZoneInfo(tz)).replace(tzinfo=None)
        bad += b.run()
        after = dt.datetime.now(ZoneInfo(tz)).replace(tzinfo=None)
        got = dt.datetime.strptime(b.out[2] + "0", "%Y-%m-%d %H:%M:%S.%f")
        if not (before - dt.timedelta(microseconds=10) <= got <= after):
            print(f"MISMATCH real clock in {tz}: {got} not within {before} .. {after}")
            bad += 1
    return bad


def main():
    driver = sys.argv[1]
    rng = random.Random(5103)
    results = {}
    for name, test in (("DATETIME text and EXTEND", test_datetime_text),
                       ("INTERVAL text", test_interval_text),
                       ("DATETIME +/- INTERVAL", test_datetime_plus_interval),
                       ("DATETIME - DATETIME", test_datetime_minus_datetime),
                       ("INTERVAL arithmetic and comparison", test_interval_arithmetic),
                       ("UNITS", test_units),
                       ("DATETIME comparison", test_datetime_compare),
                       ("CURRENT", test_current)):
        b = Batch(driver)
        b.add(["clock", PINNED, 0], "ok")
        b.add(["tz", "UTC"], "ok")
        b.add(["db", "MDY4/", "R"], None)
        test(rng, b)
        results[name] = (len(b.lines), b.run())
    t0 = time.time()
    results["CURRENT on the real clock"] = (3, check_real_clock(driver))
    assert time.time() - t0 < 60
    finish(results)


if __name__ == "__main__":
    main()
