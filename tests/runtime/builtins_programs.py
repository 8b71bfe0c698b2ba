#!/usr/bin/env python3
"""The operators and general builtins in programs run by the staged runner.

usage: builtins_programs.py TOVASM STAGE [CASE...]

Each table row is a piece of listing that leaves one value on the stack
and the text the program writes for it (a channel on the standard output,
"|" after each value). The rows of a table become one assembled program;
the run's output is compared row by row. The clock is pinned with
faketime, the time zone and DBDATE are fixed. Error stops are compared
with the texts of the staged compiled message file.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, fail, msg, run_cases, start, stop  # noqa: E402
import tovtest  # noqa: E402
from needtools import have  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
TOVRUN = os.path.join(STAGE, "bin", "tovrun")
WORK = start(TOVASM, STAGE, "tov-builtins-")

# DATETIME and INTERVAL qualifier words: digits << 8 | first << 4 | last.
YEAR_TO_SECOND = 14 << 8 | 0 << 4 | 10
YEAR_TO_DAY = 8 << 8 | 0 << 4 | 4
DAY_TO_HOUR = 5 << 8 | 4 << 4 | 6
DAY3 = 3 << 8 | 4 << 4 | 4

TEXT = [
    ('pushCon "abc"\n pushCon "a*"\n call1 rts_matches', "1"),
    ('pushCon "abc"\n pushCon "b*"\n call1 rts_notMatches', "1"),
    ('pushCon "a*"\n pushCon "a!*"\n pushCon "!"\n call1 rts_matchesEsc', "1"),
    ('pushCon "ab"\n pushCon "a!*"\n pushCon "!"\n call1 rts_notMatchesEsc', "1"),
    ('pushCon ""\n pushCon "*"\n call1 rts_matches', ""),
    ('pushCon "abc"\n pushCon "a%"\n call1 rts_like', "1"),
    ('pushCon "a"\n pushCon "a_"\n call1 rts_notLike', "1"),
    ('pushCon "a%"\n pushCon "a#%"\n pushCon "#"\n call1 rts_likeEsc', "1"),
    ('pushCon "ax"\n pushCon "a#%"\n pushCon "#"\n call1 rts_notLikeEsc', "1"),
    ("pushInt 65\n call1 rts_ascii", "A"),
    ("pushInt 0\n call1 rts_ascii", " "),
    ('pushCon "abc  "\n call1 length', "3"),
    ('pushCon "MiXeD"\n call1 upshift', "MIXED"),
    ('pushCon "MiXeD"\n call1 downshift', "mixed"),
]

OPERATORS = [
    ("pushInt 32767\n pushInt 1\n oper rts_Op2Pl", "32768"),
    ("pushCon int 2147483647\n pushInt 1\n oper rts_Op2Pl", "2147483648.00"),
    ("pushInt 7\n pushInt 2\n oper rts_Op2Di", "3.50"),
    ("pushInt -7\n pushInt 2\n oper rts_Op2Mo", "-1"),
    ("pushInt 2\n pushInt 10\n oper rts_Op2Po", "1024.00"),
    ("pushNull\n pushNull\n oper rts_Op2Eq\n oper rts_Op1IsNull", "1"),
    ("pushNull\n pushInt 0\n oper rts_Op2And", "0"),
    ("pushNull\n pushInt 1\n oper rts_Op2Or", "1"),
    ('pushCon "10"\n pushInt 9\n oper rts_Op2Gt', "1"),
    ('pushCon "abc  "\n oper rts_Op1Clipp\n pushCon "d"\n oper rts_Op2Ne', "1"),
    ('pushInt 5\n pushCon "<<<&.&&"\n oper rts_Op2Using', "5.00"),
    ("pushInt 3\n oper rts_Op1Spaces\n call1 length", "0"),
    ('pushCon "2024-03-01"\n call1 rts_date\n pushCon "2024-02-01"\n call1 rts_date\n oper rts_Op2Mi', "29"),
]

DATES = [
    ("call1 rts_today", "2024-03-07"),
    ("call1 rts_time", "10:30:00"),
    ("call1 rts_getDate", "Thu Mar 07 2024"),
    ("pushInt %d\n call1 rts_current" % YEAR_TO_SECOND, "2024-03-07 10:30:00"),
    ("pushInt 2\n pushInt 29\n pushInt 2024\n call1 rts_mdy", "2024-02-29"),
    ("pushInt 2\n pushInt 30\n pushInt 2024\n call1 rts_mdy", ""),
    ('pushCon "2024-03-07"\n call1 rts_weekday', "4"),
    ('pushCon "2024-03-07"\n call1 rts_day', "7"),
    ('pushCon "2024-03-07"\n call1 rts_month', "3"),
    ('pushCon "2024-03-07"\n call1 rts_year', "2024"),
    ('call1 rts_today\n pushInt %d\n call1 rts_extend' % YEAR_TO_SECOND, "2024-03-07 00:00:00"),
    ('pushCon "1999-12-31 23:59:59"\n pushInt %d\n call1 rts_datetime' % YEAR_TO_SECOND, "1999-12-31 23:59:59"),
    ('pushCon "5 03"\n pushInt %d\n call1 rts_interval' % DAY_TO_HOUR, "   5 03"),
    ("pushInt 10\n pushInt %d\n call1 rts_units" % DAY3, "  10"),
    ('pushCon "1999-12-31 23:59:59"\n pushInt %d\n call1 rts_datetime\n'
     ' pushInt 1\n pushInt %d\n call1 rts_units\n oper rts_Op2Pl' % (YEAR_TO_SECOND, DAY3),
     "2000-01-01 23:59:59"),
]

SYSTEM = [
    ("call1 num_args", "2"),
    ("pushInt 1\n call1 arg_val", "first"),
    ("pushInt 2\n call1 arg_val", "second arg"),
    ("pushInt 3\n call1 arg_val", " "),
    ("pushInt 0\n call1 arg_val", "system.pzx"),
    ('pushCon "TOV_E2E_VALUE"\n call1 tov_getenv', "from the environment"),
    ('pushCon "TOV_E2E_UNSET"\n call1 tov_getenv', ""),
]


def listing(name, rows):
    lines = ["version 5", "module %s" % name, "  function P_main 0 0",
             '    pushCon "out"', '    pushCon ""', '    pushCon "w"', "    call0 channel_F_open_file"]
    for i, (code, _) in enumerate(rows):
        lines.append("    line %d" % (i + 1))
        lines.append('    pushCon "out"')
        lines += ["    " + part.strip() for part in code.split("\n")]
        lines += ["    genList 1", "    call0 channel_F_write"]
    lines += ["    ret", "  end", "end", ""]
    return "\n".join(lines)


def run(args, clock=None, timeout=60, **extra):
    """The staged runner with the time zone and DBDATE fixed, its clock
    pinned to clock when given."""
    env = dict(TZ="UTC", DBDATE="Y4MD-")
    runner = None
    if clock:
        # -f: the clock stands still at that time instead of running on from
        # it, so that a run slowed down by a loaded machine reads the same.
        runner = ["faketime", "-f", clock, TOVRUN]
        # A sanitizer build accepts the preloaded clock library too.
        env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    env.update(extra)
    return tovtest.run(args, runner=runner, timeout=timeout, **env)


def table(name, rows, args=(), **kw):
    prog = os.path.basename(assemble_text(name, listing(name, rows)))
    code, out, err = run([prog] + list(args), **kw)
    if (code, err) != (0, ""):
        fail("%s: exit %d, stderr %r" % (name, code, err))
    got = out.split("\n")
    for i, (src, want) in enumerate(rows):
        line = got[i] if i < len(got) else "<missing>"
        if line != want + "|":
            fail("%s row %d (%s): got %r, want %r" % (name, i + 1, src.replace("\n", ";"), line, want + "|"))


@case
def text():
    table("text", TEXT)


@case
def operators():
    table("operators", OPERATORS)


@case
def dates():
    if have("faketime"):  # the clock pinned
        table("dates", DATES, clock="2024-03-07 10:30:00")


@case
def system():
    table("system", SYSTEM, args=["first", "second arg"], TOV_E2E_VALUE="from the environment")


# Runtime errors stop with the line, the status and its text.
STOPS = [
    ("substring", 'pushCon "abc"\n oper rts_Op1Clipp\n pushInt 2\n pushInt 4\n oper rts_OpSubStr2', -1332),
    ("notatext", 'pushCon "abc"\n pushInt 2\n oper rts_OpSubStr1', -5010),
    ("types", "pushInt 1\n pushInt %d\n call1 rts_current\n oper rts_Op2Pl" % YEAR_TO_DAY, -1260),
    ("divide", "pushInt 1\n pushInt 0\n oper rts_Op2IntDi", -1202),
    ("notadate", 'pushCon "hello"\n call1 rts_date', -1218),
]


@case
def error_stops():
    for name, code, status in STOPS:
        prog = assemble_text(name, listing(name, [(code, "")]))
        check("stop " + name, run([prog]), (255, "", stop(name + ".4gl", 1, status)))


# ERR_QUIT: the message on the standard error, exit -1.
@case
def err_quit():
    prog = assemble_text("quit", listing("quit", [("pushInt -1332\n call0 err_quit\n pushInt 0", "")]))
    check("err_quit", run([prog]), (255, "", msg(-1332)))


# INITIALIZE LIKE, VALIDATE LIKE and INITIALIZE TO NULL on locals, with
# WHENEVER ERROR CONTINUE so that the VALIDATE error shows in status.
init = """version 5
module init
  global status INTEGER
  function P_main 0 0
    local i INTEGER
    local d DATE
    local c CHAR(3)
    whenever ERROR CONTINUE
    pushCon "out"
    pushCon ""
    pushCon "w"
    call0 channel_F_open_file
    pushCon "5^^x"
    pushLoc i
    pushLoc d
    pushLoc c
    genList 3
    call0 rts_initLike
    pushCon "out"
    pushLoc i
    pushLoc d
    pushLoc c
    genList 3
    call0 channel_F_write
    pushCon "1|3|4:6^^"
    pushLoc i
    pushLoc d
    pushLoc c
    genList 3
    call0 rts_validateLike
    pushCon "out"
    pushGlb status
    genList 1
    call0 channel_F_write
    pushCon "1|3^^"
    pushLoc i
    pushLoc d
    pushLoc c
    genList 3
    call0 rts_validateLike
    pushCon "out"
    pushGlb status
    genList 1
    call0 channel_F_write
    pushLoc i
    pushLoc c
    genList 2
    call0 rts_initNull
    pushCon "out"
    pushLoc i
    pushLoc c
    genList 2
    call0 channel_F_write
    ret
  end
end
"""


@case
def initialize_and_validate():
    check("initialize and validate", run([assemble_text("init", init)]), (0, "5||x|\n0|\n-1321|\n||\n", ""))


# SLEEP 1 takes a second; a loop to the largest INTEGER ends.
sleep_loop = """version 5
module sleeploop
  function P_main 0 0
    local i INTEGER
    local n INTEGER
    pushInt 1
    call0 rts_sleep
    pushLoc i
    pushCon int 2147483640
    pushInt 1
    pushCon int 2147483647
    call0 rts_forInit
    *jpc done
  body:
    pushLoc n
    call0 rts_incr1
    pushLoc i
    pushCon int 2147483647
    oper rts_OpFor
    *jnc body
  done:
    pushCon "out"
    pushCon ""
    pushCon "w"
    call0 channel_F_open_file
    pushCon "out"
    pushLoc n
    pushLoc i
    genList 2
    call0 channel_F_write
    ret
  end
end
"""


@case
def sleep_and_loop():
    began = time.monotonic()
    got = run([assemble_text("sleeploop", sleep_loop)], timeout=10)
    elapsed = time.monotonic() - began
    check("sleep and loop (result, at least a second)", (got, elapsed >= 1.0), ((0, "8|2147483647|\n", ""), True))


run_cases("all builtin program cases passed", sys.argv[3:])
