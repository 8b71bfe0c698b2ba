#!/usr/bin/env python3
"""The server's words inside statements, run by the database runner on a
SQLite file: MDY, DAY, MONTH, YEAR and WEEKDAY over generated dates,
n UNITS q added to and taken from dates, + and - of DATE, DATETIME and
INTERVAL values (stored, compared, ordered, described and fetched),
CURRENT and USER where a value
stands, EXTEND, substrings, NVL and DECODE, RAW and STANDARD tables,
IF [NOT] EXISTS, TRUNCATE, INSERT, UPDATE and DELETE through views, and
synonyms.
What the program stored is read back with the sqlite3 shell, and the dates
are checked against Python's own calendar.

usage: sql_words.py TOVASM STAGE [CASE...]
"""
import datetime
import decimal
import os
import pwd
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import case, check, run_cases  # noqa: E402
from sqlprog import G, Program, V  # noqa: E402
from sqlrun import cases, run, shell, start  # noqa: E402

WORK = start("tov-sqlwords-")
DATES = random.Random(4711)


def program(name, tables):
    """A program on a new database name.db that has the tables."""
    p = Program(name)
    p.local("n", "INTEGER")
    p.local("c", "CHAR(40)")
    p.execute("create database " + name)
    for table in tables:
        p.execute(table)
    p.whenever("ERROR", "CONTINUE")
    return p


def add_months(day, months):
    """The day that many months on, as the server counts; None when the
    month has no such day."""
    m = day.month - 1 + months
    try:
        return datetime.date(day.year + m // 12, m % 12 + 1, day.day)
    except ValueError:
        return None


# --- MDY and the parts of a date ----------------------------------------------------------------
@case
def date_parts():
    days = [datetime.date(2024, 2, 29), datetime.date(1900, 1, 1), datetime.date(1899, 12, 31),
            datetime.date(9999, 12, 31)]
    days += [datetime.date(1, 1, 1) + datetime.timedelta(days=DATES.randrange(3652058))
             for _ in range(40)]
    p = program("parts", ["create table d (k integer, day date)"])
    for k, day in enumerate(days):
        p.execute("insert into d values (%d, mdy(%d, %d, %d))" % (k, day.month, day.day, day.year))
    for month, day, year, status in ((2, 29, 2023, -1206), (13, 1, 2024, -1205), (0, 1, 2024, -1205),
                                     (4, 31, 2024, -1206)):
        p.execute("insert into d values (-1, mdy(%d, %d, %d))" % (month, day, year))
        p.out(G("status"))
    # A date text of DBDATE, a DATETIME, NULL; a text that is no date.
    p.into(V("n"))
    p.select("select day('03/07/2024') + month(datetime (2024-05-06 10:00) year to minute)"
             " + ifnull(weekday(null), 100) from d where k = 0")
    p.out(V("n"))
    p.into(V("n"))
    p.select("select day('yesterday') from d where k = 0")
    p.out(G("status"), G("sqlca.sqlcode"))
    code, out, err = run(p, DBDATE="MDY4/")
    check("parts run", (code, err), (0, ""))
    lines = out.split("\n")
    check("parts stored", shell("parts.db", "select day from d order by k"),
          "".join("%s\n" % day for day in days))
    check("parts refused", lines[0:4], ["-1206|", "-1205|", "-1205|", "-1206|"])
    check("parts of texts", lines[4:6], ["112|", "-1218|-1218|"])
    check("parts nothing refused stored", shell("parts.db", "select count(*) from d where k = -1"), "0\n")
    # Every date's parts, read by a cursor of the program.
    p = Program("partsread")
    p.local("d", "INTEGER")
    p.local("m", "INTEGER")
    p.local("y", "INTEGER")
    p.local("w", "INTEGER")
    p.local("cu", "ObjectP")
    p.database("parts")
    p.declare("cu", "cu", "select day(day), month(day), year(day), weekday(day) from d order by k")
    p.foreach("cu", [V("d"), V("m"), V("y"), V("w")], lambda q: q.out(V("d"), V("m"), V("y"), V("w")))
    code, out, err = run(p)
    check("parts read", (code, err), (0, ""))
    check("parts against Python", out, "".join("%d|%d|%d|%d|\n" % (day.day, day.month, day.year,
                                                                    (day.weekday() + 1) % 7)
                                               for day in days))


# --- n UNITS q added to and taken from dates ---------------------------------------------------
@case
def units():
    rows = [(datetime.date(2024, 1, 31), 1, "month"), (datetime.date(2024, 2, 29), 1, "year"),
            (datetime.date(2023, 12, 31), 2, "month"), (datetime.date(2024, 3, 1), -1, "day")]
    rows += [(datetime.date(1950, 1, 1) + datetime.timedelta(days=DATES.randrange(40000)),
              DATES.randrange(1, 400), DATES.choice(["day", "month", "year"])) for _ in range(30)]
    p = program("units", ["create table u (k integer, day date, plus date, minus date)"])
    for k, (day, n, unit) in enumerate(rows):
        p.execute("insert into u (k, day) values (%d, '%s')" % (k, day))
        p.execute("update u set plus = day + %d units %s where k = %d" % (n, unit, k))
        p.out(G("status"))
        p.execute("update u set minus = day - (%d) units %s where k = %d" % (n, unit, k))
        p.out(G("status"))
    code, out, err = run(p)
    check("units run", (code, err), (0, ""))
    want, stored = [], []
    for day, n, unit in rows:
        if unit == "day":
            plus, minus = day + datetime.timedelta(days=n), day - datetime.timedelta(days=n)
        else:
            months = n * (12 if unit == "year" else 1)
            plus, minus = add_months(day, months), add_months(day, -months)
        want += ["0|" if plus else "-1267|", "0|" if minus else "-1267|"]
        stored.append("%s|%s|%s\n" % (day, plus or "", minus or ""))
    check("units statuses", out.split("\n")[:-1], want)
    check("units against Python", shell("units.db", "select day, plus, minus from u order by k"),
          "".join(stored))
    # Alone, after TODAY and CURRENT, one after the other, in a condition. A
    # DATE is fetched into CHAR in the format of DBDATE, as a DATE column is.
    p = Program("units2")
    p.local("c", "CHAR(40)")
    p.local("n", "INTEGER")
    p.database("units")
    for text in ("select 5 units day from u where k = 0",
                 "select today + 1 units day from u where k = 0",
                 "select extend(day, year to hour) + 1 units day + 2 units hour from u where k = 0"):
        p.into(V("c"))
        p.select(text)
        p.out(V("c"))
    p.into(V("n"))
    p.select("select count(*) from u where day <= today - 1 units day")
    p.out(V("n"))
    before = datetime.date.today()
    code, out, err = run(p)
    check("units alone run", (code, err), (0, ""))
    check("units alone", out.split("\n")[:-1],
          ["         5|", "%s|" % (before + datetime.timedelta(days=1)).strftime("%m/%d/%Y"),
           "%s|" % (datetime.datetime.combine(rows[0][0], datetime.time(2)) +
                    datetime.timedelta(days=1)).strftime("%Y-%m-%d %H"),
           "%d|" % sum(1 for day, _, _ in rows if day <= before - datetime.timedelta(days=1))])


# --- arithmetic on DATE, DATETIME and INTERVAL values --------------------------------------------
def day_number(day):
    """The 4GL day number of a date: 1 January 1900 is day 1."""
    return day.toordinal() - 693595


def interval_text(delta):
    """A timedelta as the text of an INTERVAL DAY(5) TO SECOND."""
    sign = "-" if delta < datetime.timedelta(0) else ""
    whole = abs(delta)
    hours, rest = divmod(whole.seconds, 3600)
    return "%s%d %02d:%02d:%02d" % (sign, whole.days, hours, rest // 60, rest % 60)


@case
def date_arithmetic():
    first = datetime.date(1900, 1, 1)
    days = [datetime.date(2000, 2, 29), datetime.date(1900, 1, 1), datetime.date(2099, 12, 31)]
    days += [first + datetime.timedelta(days=DATES.randrange(73000)) for _ in range(37)]
    rows = []
    for k, d in enumerate(days):
        e = first + datetime.timedelta(days=DATES.randrange(73000))
        n = DATES.randrange(-5000, 5001)
        f = decimal.Decimal(DATES.randrange(-99999, 100000)).scaleb(-2)
        dt = datetime.datetime.combine(first + datetime.timedelta(days=DATES.randrange(1000, 72000)),
                                       datetime.time(DATES.randrange(24), DATES.randrange(60),
                                                     DATES.randrange(60)))
        iv = datetime.timedelta(seconds=DATES.randrange(-10 ** 9, 10 ** 9))
        rows.append((k, d, e, n, f, dt, iv))
    p = program("darith", ["create table d (k integer, d date, e date, n integer, f decimal(8,2),"
                           " dt datetime year to second, iv interval day(5) to second, plus date,"
                           " minus date, days integer, moved datetime year to second,"
                           " back interval day(5) to second)"])
    p.local("m", "INTEGER")
    p.local("j", "INTEGER")
    p.local("x", "CHAR(10)")
    p.local("cd", "ObjectP")
    p.local("cu", "ObjectP")
    for k, d, e, n, f, dt, iv in rows:
        p.execute("insert into d (k, d, e, n, f, dt, iv) values (%d, '%s', '%s', %d, %s, '%s',"
                  " interval (%s) day(5) to second)" % (k, d, e, n, f, dt, interval_text(iv)))
    # Computed inside SQL and stored; a pair the operators refuse changes nothing.
    p.execute("update d set plus = d + n, minus = d - f, days = d - e, moved = dt + iv,"
              " back = moved - dt")
    p.out(G("status"), G("sqlca.sqlerrd[3]"))
    p.execute("update d set back = dt - datetime (1900-01-01 00:00:00) year to second - iv")
    p.out(G("status"))
    for text in ("update d set dt = dt + n", "update d set plus = -d",
                 "update d set dt = dt + moved where k = 1"):
        p.execute(text)
        p.out(G("status"), G("sqlca.sqlerrm"))
    # Read back by a condition and an order on such expressions, into CHAR
    # (the DBDATE format) and INTEGER (the day number of a DATE).
    p.declare("cu", "cu", "select k, d - e, d + 1, d + 1 from d where d - 30 > e"
                          " order by d - e desc, k")
    p.foreach("cu", [V("n"), V("m"), V("x"), V("j")], lambda q: q.out(V("n"), V("m"), V("x"), V("j")))
    p.declare("cd", "cd", "select k from d order by d + n, k")
    p.foreach("cd", [V("n")], lambda q: q.out(V("n")))
    # Described by what they are (a DATETIME plus an INTERVAL keeps its own
    # qualifier: YEAR TO HOUR).
    p.declare_dynamic("cx", "cx", "select d + 1, d - e, dt + iv, moved - dt, extend(d, year to hour)"
                                  " + 30 units minute from d where k = 0")
    p.local("cx", "ObjectP")
    p.open("cx")
    p.fetch("cx", into=0)
    for k in range(1, 6):
        p.statement('pushCon "out"', "pushInt %d" % k, "call1 sql_F_getsqltype", "pushInt %d" % k,
                    "call1 sql_F_getsqlvalue", "genList 2", "call0 channel_F_write")
    # TODAY, MDY, EXTEND and UNITS with them.
    p.into(V("n"), V("m"), V("x"), V("c"))
    p.select("select today - d, d + 1 units day - e, mdy(1, 1, year(d)) - 1,"
             " extend(d, year to day) - extend(e, year to day) from d where k = 3")
    p.out(V("n"), V("m"), V("x"), V("c"))
    before = datetime.date.today()
    code, out, err = run(p, DBDATE="DMY4.")
    after = datetime.date.today()
    check("date arithmetic run", (code, err), (0, ""))
    lines = out.split("\n")[:-1]
    dbdate = lambda day: day.strftime("%d.%m.%Y")  # noqa: E731
    check("date arithmetic statuses", lines[:5],
          ["0|%d|" % len(rows), "0|",
           "-1260|DATETIME YEAR TO SECOND + INTEGER|", "-5010|- DATE|",
           "-1260|DATETIME YEAR TO SECOND + DATETIME YEAR TO SECOND|"])
    stored = []
    for k, d, e, n, f, dt, iv in rows:
        stored.append("%d|%s|%s|%d|%s|%s|%s\n" % (
            k, d + datetime.timedelta(days=n), d - datetime.timedelta(days=int(f)), (d - e).days,
            (dt + iv).strftime("%Y-%m-%d %H:%M:%S"), dt,
            interval_text(dt - datetime.datetime(1900, 1, 1) - iv)))
    check("date arithmetic against Python",
          shell("darith.db", "select k, plus, minus, days, moved, dt, trim(back) from d order by k"),
          "".join(stored))
    late = sorted((r for r in rows if r[1] - datetime.timedelta(days=30) > r[2]),
                  key=lambda r: (-(r[1] - r[2]).days, r[0]))
    want = ["%d|%d|%s|%s|" % (k, (d - e).days, dbdate(d + datetime.timedelta(days=1)),
                              day_number(d + datetime.timedelta(days=1)))
            for k, d, e, n, f, dt, iv in late]
    at = 5 + len(want)
    check("date arithmetic where and order", [line.rstrip() for line in lines[5:at]], want)
    order = sorted(rows, key=lambda r: (r[1] + datetime.timedelta(days=r[3]), r[0]))
    check("date arithmetic order by a date", lines[at:at + len(rows)], ["%d|" % r[0] for r in order])
    at += len(rows)
    k, d, e, n, f, dt, iv = rows[0]
    check("date arithmetic described", lines[at:at + 5],
          ["DATE|%s|" % dbdate(d + datetime.timedelta(days=1)), "INTEGER|%d|" % (d - e).days,
           "DATETIME|%s|" % (dt + iv).strftime("%Y-%m-%d %H:%M:%S"),
           "INTERVAL|%s|" % interval_text(iv).rjust(18),
           "DATETIME|%s 00|" % d])
    k, d, e, n, f, dt, iv = rows[3]
    today = lines[at + 5].split("|")
    check("date arithmetic with TODAY, MDY, EXTEND and UNITS",
          (int(today[0]) in ((before - d).days, (after - d).days), today[1:]),
          (True, ["%d" % ((d - e).days + 1), dbdate(datetime.date(d.year - 1, 12, 31)),
                  "%s" % ("%d" % (d - e).days).rjust(9), ""]))


# --- CURRENT and USER where a value stands, EXTEND --------------------------------------------
@case
def current_and_user():
    p = program("now", ["create table t (k integer, ts datetime year to second,"
                        " f datetime year to fraction(3), hm datetime hour to minute,"
                        " who char(20), by char(20) default user, day date)"])
    p.execute("insert into t (k, ts, f, hm, who, day) values (1, current, current, current, user,"
              " current)")
    p.execute("insert into t (k) values (2)")
    p.execute("update t set ts = current, who = user where k = 2")
    p.into(V("n"))
    p.select("select count(*) from t where ts <= current and f <= current and who = user")
    p.out(V("n"))
    for text in ("select extend(ts, year to day) from t where k = 1",
                 "select extend(ts, hour to second) from t where k = 1",
                 "select extend(day, year to minute) from t where k = 1",
                 "select extend(hm, hour to hour) from t where k = 1"):
        p.into(V("c"))
        p.select(text)
        p.out(V("c"))
    before = datetime.datetime.now().replace(microsecond=0)
    code, out, err = run(p, USERNAME="tester")
    after = datetime.datetime.now()
    check("now run", (code, err), (0, ""))
    row = shell("now.db", "select ts, f, hm, who, by, day from t where k = 1").strip().split("|")
    ts = datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S")
    f = datetime.datetime.strptime(row[1], "%Y-%m-%d %H:%M:%S.%f")
    check("now stamped", (before <= ts <= after, before <= f <= after, row[3:],
                          row[2] == f.strftime("%H:%M")),
          (True, True, ["tester", "tester", str(ts.date())], True))
    check("now updated", shell("now.db", "select who, by, ts >= '%s' from t where k = 2" % before),
          "tester|tester|1\n")
    check("now read", out.split("\n")[:-1],
          ["1|", "%s|" % ts.date(), "%s|" % ts.strftime("%H:%M:%S"), "%s 00:00|" % ts.date(),
           "%s|" % f.strftime("%H")])
    # Without USERNAME and LOGNAME, the user of the process.
    p = Program("who")
    p.database("now")
    p.execute("insert into t (k, who) values (3, user)")
    env = dict(os.environ)
    env.pop("USERNAME", None)
    env.pop("LOGNAME", None)
    os.environ.pop("USERNAME", None)
    os.environ.pop("LOGNAME", None)
    try:
        check("who", run(p), (0, "", ""))
    finally:
        os.environ.clear()
        os.environ.update(env)
    user = pwd.getpwuid(os.geteuid()).pw_name
    check("who stored", shell("now.db", "select who, by from t where k = 3"), "%s|%s\n" % (user, user))


# --- substrings, NVL, DECODE ------------------------------------------------------------------
@case
def text_words():
    p = program("text", ["create table t (k integer, name char(12), code varchar(10))"])
    p.execute("insert into t values (1, 'Ana Lima', 'AB-1')")
    p.execute("insert into t values (2, 'Bruno Dias', null)")
    p.execute("insert into t values (3, null, 'CD-22')")
    for text in ("select group_concat(name[1,3], ',') from t",
                 "select group_concat(t.code[4], ',') from t",
                 "select count(*) from t where name[5, 8] = 'Lima'",
                 "select group_concat(nvl(code, '-') || nvl(name, '?'), ',') from t",
                 "select group_concat(decode(k, 1, 'one', 2, 'two', 'many'), ',') from t",
                 "select group_concat(decode(code, 'AB-1', 'first'), ',') from t"):
        p.into(V("c"))
        p.select(text)
        p.out(G("status"), V("c"))
    code, out, err = run(p)
    check("text words run", (code, err), (0, ""))
    check("text words", [line.rstrip() for line in out.split("\n")[:-1]],
          ["0|Ana,Bru|", "0|1,2|", "0|1|",
           "0|AB-1Ana Lima,-Bruno Dias,CD-22?|", "0|one,two,many|", "0|first|"])


# --- RAW and STANDARD tables, IF [NOT] EXISTS, TRUNCATE -------------------------------------
@case
def tables():
    p = program("tables", [])
    for text in ("create raw table r (id serial, a integer)",
                 "create standard table s (a integer) in dbs1 extent size 16",
                 "create table if not exists r (x char(1))",
                 "create table if not exists n (id serial(50), a integer)",
                 "create table if not exists n (id serial(50), a integer)",
                 "create index if not exists i on r (a)",
                 "create index if not exists i on r (id)",
                 "create index i on r (id)",
                 "insert into r (a) values (1)", "insert into r (a) values (2)",
                 "insert into n (a) values (1)",
                 "truncate table r", "truncate s drop storage",
                 "insert into r (a) values (3)",
                 "drop index if exists i", "drop index if exists i",
                 "drop table if exists s", "drop table if exists s"):
        p.execute(text)
        p.out(G("status"), G("sqlca.sqlerrd[3]"))
    code, out, err = run(p)
    check("tables run", (code, err), (0, ""))
    check("tables statuses", out.split("\n")[:-1],
          ["0|0|"] * 7 + ["-316|0|"] + ["0|1|"] * 3 + ["0|2|", "0|0|", "0|1|"] + ["0|0|"] * 4)
    check("tables stored", shell("tables.db", "select name from sqlite_master where name not like 'sqlite%'"
                                              " order by name; select id, a from r; select id from n"),
          "n\nr\n3|3\n50\n")


# --- INSERT, UPDATE and DELETE through views ----------------------------------------------------
@case
def views():
    p = program("views", [
        "create table cust (id serial, name char(20), city char(20), active char(1),"
        " amount decimal(10,2))",
        "create view active_cust (num, who, town) as select id, name, city from cust"
        " where active = 'Y'",
        "create view cx as select c.id, c.name nm, c.amount * 2 as dbl from cust c"
        " where c.city <> 'Faro'",
        "create view everyone as select * from cust",
        "create view totals as select city, sum(amount) s from cust group by city"])
    p.execute("insert into cust (name, city, active, amount) values ('Ana', 'Lisbon', 'Y', 10)")
    p.execute("insert into cust (name, city, active, amount) values ('Bruno', 'Porto', 'N', 20)")
    for text in ("insert into active_cust (who, town) values ('Carla', 'Faro')",
                 "insert into active_cust values (0, 'Dora', 'Braga')",
                 "update active_cust set town = 'Coimbra' where who = 'Ana'",
                 "update active_cust set town = 'Nowhere' where who = 'Bruno'",
                 "delete from active_cust where town = 'Porto'",
                 "update cx set nm = 'Anna' where dbl = 20",
                 "update everyone set amount = amount + 1.5 where name = 'Anna'",
                 "update cx set dbl = 5",
                 "insert into cx (nosuch) values (1)",
                 "insert into totals values ('x', 1)",
                 "delete from cx where nm = 'Carla'",
                 "delete from everyone where city = 'Braga'"):
        p.execute(text)
        p.out(G("status"), G("sqlca.sqlerrd[3]"), G("sqlca.sqlerrm"))
    code, out, err = run(p)
    check("views run", (code, err), (0, ""))
    check("views statuses", out.split("\n")[:-1], [
        "0|1||", "0|1||", "0|1||", "0|0||", "0|0||", "0|1||", "0|1||",
        "-6370|0|the column dbl of the view cx is an expression|",
        "-217|0|nosuch|",
        "-6370|0|cannot modify totals because it is a view|",
        "0|0||", "0|1||"])
    check("views stored", shell("views.db", "select id, name, city, active, amount from cust order by id"),
          "1|Anna|Coimbra|Y|11.5\n2|Bruno|Porto|N|20\n3|Carla|Faro||\n")



# --- synonyms: another name for a table, written and read through ----------------------------------
@case
def synonyms():
    p = program("syn", [
        "create table cust (id serial, name char(20), amount decimal(10,2))",
        "create view big as select * from cust where amount > 100"])
    p.execute("insert into cust (name, amount) values ('Ana', 10)")
    # (the statement, status, rows, SQLCA.SQLERRM)
    steps = [
        ("create public synonym clients for informix.cust", "0|0||"),
        ("create private synonym 'tov'.acct for syn:cust", "0|0||"),
        ("create synonym bigones for syn@srv:informix.big", "0|0||"),
        ("insert into clients (name, amount) values ('Bruno', 20)", "0|1||"),
        ("insert into clients values (0, 'Carla', 300)", "0|1||"),
        ("update acct set amount = amount * 2 where name = 'Ana'", "0|1||"),
        ("delete from clients where name = 'Bruno'", "0|1||"),
        ("update bigones set name = 'Carla B'", "0|1||"),
        ("create synonym other for stock:cust",
         "-201|0|only tables and their indexes reach another database (stock:cust)|"),
        ("create synonym ghost for nosuch", "-206|0|nosuch|"),
        ("create synonym for cust", "-201|0|a synonym is written CREATE SYNONYM name FOR table|"),
        ("drop synonym cust", "-201|0|cust is a table, not a synonym|"),
        ("drop synonym big", "-201|0|big is a view, not a synonym|"),
        ("drop synonym ghost", "-206|0|ghost|"),
        ("drop synonym if exists ghost", "0|0||"),
        ("drop synonym tov.acct", "0|0||"),
        ("drop synonym clients", "0|0||"),
    ]
    for text, _ in steps:
        p.execute(text)
        p.out(G("status"), G("sqlca.sqlerrd[3]"), G("sqlca.sqlerrm"))
    # What remains reads the table: the synonym of the view, after the
    # others have gone.
    p.into(V("n"))
    p.select("select count(*) from bigones")
    p.out(G("status"), V("n"))
    p.execute("select count(*) from clients")
    p.out(G("status"))
    code, out, err = run(p)
    check("synonyms run", (code, err), (0, ""))
    check("synonyms statuses", out.split("\n")[:-1],
          [status for _, status in steps] + ["0|1|", "-206|"])
    # The rows went into the table; DROP SYNONYM left the table and the view.
    check("synonyms stored", shell("syn.db", "select id, name, amount from cust order by id;"
                                             " select type, name from sqlite_master"
                                             " where name not like 'sqlite%' order by name"),
          "1|Ana|20\n3|Carla B|300\nview|big\nview|bigones\ntable|cust\n")


run_cases("the server's words inside statements work as they should", cases())
