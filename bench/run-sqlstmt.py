#!/usr/bin/env python3
"""Statements of programs of the database runner, side by side with their
peers on byte copies of the same database file, whole processes:

  update            one UPDATE text with host variables, N times, beside a
                    Python sqlite3 loop over the same text;
  prepared-update   the same UPDATE PREPAREd once and EXECUTEd N times;
  alternate-update  two UPDATE texts with host variables taking turns,
                    beside the Python loop taking the same turns;
  select            one SELECT INTO text with a host variable, N times;
  alternate-select  two SELECT INTO texts taking turns;
  literal-insert    N INSERT texts, each made by the program with its
                    values written in it, beside the sqlite3 shell reading
                    the same statements from a script;
  literal-update    N UPDATE texts made the same way, beside the shell;
  group-by          SELECT g, SUM(x), AVG(x) ... GROUP BY g over 10 N rows
                    through a cursor, beside the shell.

Every program and peer runs its statements in one transaction. The runs
go in pairs, A B A B (after one run of each not counted); the ratio A/B is
taken per pair and printed as its median and range, beside the median
times and the peak resident sizes of one more run of each.

    bench/run-sqlstmt.py BUILD_DIR [N] [--runs R] [--base BASE_BUILD] [--keep] [CASE ...]

BUILD_DIR is a build tree with stage/bin/tovrun-sqlite and
tools/asm/tovasm; N defaults to 100000. With --base, each program is also
run against the runner of another build tree (BASE_BUILD/stage), as B."""
import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sql"))
from sqlprog import G, Program, V, push  # noqa: E402

KEYS = 1000
UPDATE_V = "update t set v = ? where k = ?"
UPDATE_NAME = "update t set name = ? where k = ?"
SELECT_V = "select v from t where k = ?"
SELECT_NAME = "select name from t where k = ?"
GROUP_BY = "select g, sum(x), avg(x) from big group by g"
PYTHON = os.path.realpath(sys.executable)

args = argparse.ArgumentParser()
args.add_argument("build")
args.add_argument("rest", nargs="*", metavar="N | CASE")
args.add_argument("--runs", type=int, default=5)
args.add_argument("--base")
args.add_argument("--keep", action="store_true", help="keep the programs and databases (to profile them)")
opts = args.parse_intermixed_args()

BUILD = os.path.abspath(opts.build)
N = int(opts.rest[0]) if opts.rest and opts.rest[0].isdigit() else 100000
CASES = [c for c in opts.rest if not c.isdigit()]
TOVASM = os.path.join(BUILD, "tools", "asm", "tovasm")
WORK = tempfile.mkdtemp(prefix="tov-benchstmt-")


def runner(build):
    stage = os.path.join(os.path.abspath(build), "stage")
    return os.path.join(stage, "bin", "tovrun-sqlite"), dict(os.environ, TOVDIR=stage)


# --- the programs ---------------------------------------------------------------------------


def loop(p, body):
    """FOR i = 1 TO N: k = i MOD KEYS + 1; body."""
    p.let(V("i"), 1)
    top = p.label()
    p.code.append(top + ":")
    p.statement("pushLoc k", "pushLoc i", push(KEYS), "oper rts_Op2Mo", "pushInt 1", "oper rts_Op2Pl",
                "assF")
    body(p)
    p.statement("pushLoc i", push(N), "oper rts_OpFor", "*jnc " + top)


def alternate(p, odd, even):
    """IF i MOD 2 THEN odd ELSE even."""
    other, done = p.label(), p.label()
    p.statement("pushLoc i", "pushInt 2", "oper rts_Op2Mo", "*jpz " + other)
    odd(p)
    p.code.append("*goto " + done)
    p.code.append(other + ":")
    even(p)
    p.code.append(done + ":")


def number(var):
    """The INTEGER var as text without blanks (var USING "<<<<<<<<<<")."""
    return ["pushLoc " + var, 'pushCon "<<<<<<<<<<"', "oper rts_Op2Using"]


def name_of_i(p):
    """name = "name ", i"""
    p.statement("pushLoc name", 'pushCon "name "', number("i"), "genList 2", "call0 rts_doCat")


def update_v(p):
    p.using(V("i"), V("k"))
    p.update(UPDATE_V)


def update_name(p):
    name_of_i(p)
    p.using(V("name"), V("k"))
    p.update(UPDATE_NAME)


def select(text, into):
    def body(p):
        p.using(V("k"))
        p.into(V(into))
        p.select(text, use=1)
    return body


def literal(*parts):
    """text = the parts joined (LET text = "...", i, "...": an INTEGER joins
    as its text in eleven places)."""
    def body(p):
        code = ["pushLoc text"]
        for part in parts:
            code += ["pushLoc " + part] if part in ("i", "k") else [push(part)]
        p.statement(*code, "genList %d" % len(parts), "call0 rts_doCat")
        p.execute(V("text"))
    return body


def program(name, body, out):
    p = Program(name)
    for var, type_ in (("i", "INTEGER"), ("k", "INTEGER"), ("v", "INTEGER"), ("name", "CHAR(20)"),
                       ("text", "VARCHAR(200)"), ("st", "ObjectP"), ("cu", "ObjectP"),
                       ("g", "INTEGER"), ("s", "DECIMAL(32,2)"), ("a", "DECIMAL(32,2)"),
                       ("rows", "INTEGER")):
        p.local(var, type_)
    p.database("run")
    p.begin()
    body(p)
    p.commit()
    p.out(*out)
    source = os.path.join(WORK, name + ".lst")
    with open(source, "w") as fh:
        fh.write(p.listing())
    path = os.path.join(WORK, name + ".pzx")
    subprocess.run([TOVASM, source, path], check=True)
    return path


def prepared_update(p):
    p.prepare("st", "st", UPDATE_V)
    loop(p, lambda q: (q.using(V("i"), V("k")), q.execute_stmt("st", use=1)))


def group_by(p):
    p.let(V("rows"), 0)
    p.declare("cu", "cu", GROUP_BY)
    p.foreach("cu", [V("g"), V("s"), V("a")],
              lambda q: q.statement("pushLoc rows", "call0 rts_incr1"))


LITERAL_INSERT = ("insert into t2 values (", "i", ", 'name ", "i", "', ", "i", ".25)")
LITERAL_UPDATE = ("update t set v = ", "i", " where k = ", "k")


def literal_script(name, parts):
    """The statements of a literal case, the texts the program makes, as a
    script of the shell."""
    lines = ["begin;"]
    for i in range(1, N + 1):
        values = {"i": "%11d" % i, "k": "%11d" % (i % KEYS + 1)}
        lines.append("".join(values.get(part, part) for part in parts) + ";")
    lines.append("commit;")
    path = os.path.join(WORK, name + ".sql")
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return path


# --- the databases --------------------------------------------------------------------------


def make_databases():
    """bench.db: t (k, v, name) with KEYS rows and an empty t2, made by
    the runner; grp.db: big (g, x) with 10 N rows."""
    path, env = runner(BUILD)
    p = Program("mk")
    p.execute("create database bench")
    p.execute("create table t (k integer, v integer, name char(20))")
    p.execute("create unique index tk on t (k)")
    p.execute("create table t2 (a integer, b char(20), c decimal(10,2))")
    p.execute("create database grp")
    p.execute("create table big (g integer, x integer)")
    source = os.path.join(WORK, "mk.lst")
    with open(source, "w") as fh:
        fh.write(p.listing())
    subprocess.run([TOVASM, source, source + ".pzx"], check=True)
    subprocess.run([path, source + ".pzx"], cwd=WORK, env=env, check=True)
    con = sqlite3.connect(os.path.join(WORK, "bench.db"))
    con.executemany("insert into t values (?, ?, ?)", ((k, 0, "key %d" % k) for k in range(1, KEYS + 1)))
    con.commit()
    con.close()
    con = sqlite3.connect(os.path.join(WORK, "grp.db"))
    rows = 10 * N
    con.executemany("insert into big values (?, ?)",
                    ((k * 7919 % max(rows // 100, 1), k % 1000) for k in range(rows)))
    con.commit()
    con.close()


def fresh(template):
    """Before each run: run.db a byte copy of the template."""
    shutil.copyfile(os.path.join(WORK, template), os.path.join(WORK, "run.db"))


# What a run leaves in each database, compared between A and B.
CHECKSUM = {
    "bench.db": "select (select sum(v) from t), (select group_concat(name, ',') from t),"
                " (select count(*) || ' ' || sum(a) || ' ' || group_concat(c, ',') from t2)",
    "grp.db": "select count(*), sum(x) from big",
}


def checksum(template):
    con = sqlite3.connect(os.path.join(WORK, "run.db"))
    row = con.execute(CHECKSUM[template]).fetchone()
    con.close()
    return row


# --- running in pairs -----------------------------------------------------------------------


class Command:
    def __init__(self, label, argv, env=None, stdin=None):
        self.label, self.argv, self.env, self.stdin = label, argv, env, stdin

    def run(self, template, prefix=()):
        """Wall time (s) of one run, its output and the database's checksum."""
        stdin = open(self.stdin) if self.stdin else subprocess.DEVNULL
        start = time.perf_counter()
        p = subprocess.run(list(prefix) + self.argv, cwd=WORK, env=self.env, stdin=stdin,
                           capture_output=True, text=True)
        t = time.perf_counter() - start
        if self.stdin:
            stdin.close()
        if p.returncode != 0 or p.stderr:
            sys.exit("%s failed (%d): %s" % (self.label, p.returncode, p.stderr))
        return t, p.stdout, checksum(template)

    def peak(self, template):
        """The peak resident size (MiB) of one more run, through GNU time
        (None without it)."""
        if not os.path.exists("/usr/bin/time"):
            return None
        report = os.path.join(WORK, "peak.txt")
        fresh(template)
        self.run(template, ["/usr/bin/time", "-f", "%M", "-o", report])
        with open(report) as f:
            return int(f.read().split()[-1]) / 1024


def pairs(a, b, template, same_output=True):
    """Runs A B A B ...; the median times of both and the ratios per pair."""
    ta, tb, ratios = [], [], []
    for k in range(opts.runs + 1):
        fresh(template)
        time_a, out_a, sum_a = a.run(template)
        fresh(template)
        time_b, out_b, sum_b = b.run(template)
        if sum_a != sum_b or (same_output and out_a != out_b):
            sys.exit("%s and %s differ: %.200r %.200r / %.200r %.200r" % (a.label, b.label, out_a, sum_a,
                                                                        out_b, sum_b))
        if k > 0:
            ta.append(time_a)
            tb.append(time_b)
            ratios.append(time_a / time_b)
    return statistics.median(ta), statistics.median(tb), ratios


def main():
    make_databases()
    exe, env = runner(BUILD)
    base = runner(opts.base) if opts.base else None
    pyargs = lambda case, db: [PYTHON, os.path.join(HERE, "sqlstmt_peer.py"), case, db, str(N), str(KEYS)]
    cases = [
        # name, program body, output, template, peer command
        ("update", lambda p: loop(p, update_v), [G("status")], "bench.db",
         Command("python loop", pyargs("update", "run.db"))),
        ("prepared-update", prepared_update, [G("status")], "bench.db",
         Command("python loop", pyargs("update", "run.db"))),
        ("alternate-update", lambda p: loop(p, lambda q: alternate(q, update_v, update_name)),
         [G("status")], "bench.db", Command("python loop", pyargs("alternate-update", "run.db"))),
        ("select", lambda p: loop(p, select(SELECT_V, "v")), [V("v")], "bench.db",
         Command("python loop", pyargs("select", "run.db"))),
        ("alternate-select",
         lambda p: loop(p, lambda q: alternate(q, select(SELECT_V, "v"), select(SELECT_NAME, "name"))),
         [V("name")], "bench.db", Command("python loop", pyargs("alternate-select", "run.db"))),
        ("literal-insert", lambda p: loop(p, literal(*LITERAL_INSERT)), [G("status")], "bench.db",
         Command("sqlite3 shell", ["sqlite3", "run.db"], stdin=literal_script("literal-insert", LITERAL_INSERT))),
        ("literal-update", lambda p: loop(p, literal(*LITERAL_UPDATE)), [G("status")], "bench.db",
         Command("sqlite3 shell", ["sqlite3", "run.db"], stdin=literal_script("literal-update", LITERAL_UPDATE))),
        ("group-by", group_by, [V("rows")], "grp.db",
         Command("sqlite3 shell", ["sqlite3", "run.db", GROUP_BY])),
    ]
    chosen = [c for c in cases if not CASES or c[0] in CASES]
    print("%d statements (%d rows for group-by), %d pairs each" % (N, 10 * N, opts.runs))
    print("%-17s %-14s %9s %9s %8s  %-11s %s" % ("case", "B", "A s", "B s", "A/B", "range",
                                               "A, B MiB"))
    for name, body, out, template, peer in chosen:
        path = program(name, body, out)
        mine = Command("tovrun-sqlite", [exe, path], env)
        rows = [(peer, False)]
        if base:
            rows.append((Command("base runner", [base[0], path], base[1]), True))
        for other, same in rows:
            a, b, ratios = pairs(mine, other, template, same_output=same)
            sizes = [mine.peak(template), other.peak(template)]
            print("%-17s %-14s %9.3f %9.3f %8.2f  %-11s %s" % (
                name, other.label, a, b, statistics.median(ratios),
                "%.2f-%.2f" % (min(ratios), max(ratios)),
                ", ".join("-" if m is None else "%.1f" % m for m in sizes)))
            sys.stdout.flush()
    if opts.keep:
        print("programs and databases kept in " + WORK)
    else:
        shutil.rmtree(WORK, ignore_errors=True)


main()
