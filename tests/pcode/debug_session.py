#!/usr/bin/env python3
"""The staged runner under its debugger (tovrun -d): sessions of commands
fed on the standard input to the shipped debugger program.

usage: debug_session.py TOVASM STAGE SOURCE_DIR [CASE...]

Each session compares the exit status and the standard output. After the
sessions with breakpoints the program files on disk must be unchanged: the
breakpoints live in the runner's private copy of the code.
"""
import hashlib
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble, case, check, run_cases, start  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE, SOURCE = sys.argv[1:4]
PROGRAMS = os.path.join(SOURCE, "tests", "pcode", "debug_programs")
WORK = start(TOVASM, STAGE, "tov-debug-")


def run(args, commands="", tovdir=STAGE):
    """The staged runner with commands on its standard input."""
    return tovtest.run(args, stdin=commands.encode(), tovdir=tovdir)


def digest(names):
    return {n: hashlib.sha256(open(os.path.join(WORK, n), "rb").read()).hexdigest() for n in names}


for name in ("main", "util", "errstop"):
    assemble(os.path.join(PROGRAMS, name + ".lst"), os.path.join(WORK, name + ".pzm"))
    shutil.copy(os.path.join(PROGRAMS, name + ".4gl"), WORK)
check("link", run(["-l", "main.pzm", "util.pzm"]), (0, "", ""))
FILES = ["main.pzx", "main.pzm", "util.pzm"]
BEFORE = digest(FILES)

# Breakpoints by line and by function, run, values, next, step into and out
# of a call, symbols, removing a breakpoint, the end and a second run.
SESSION_COMMANDS = """list
break util 4
break show
break main 99
break nothing
breaks
run
print v
print counter
print i
next
print counter
step
step
print rec.b
print rec.a
print rec
symbols g
break util 4
breaks
continue
print counter
continue
where
bogus
quit
"""
SESSION_WANT = """not started: main:3 P_main
|3|   OPEN CHANNEL out
|4|   LET i = 5  LET rec.a = 7  LET rec.b = "seven"
|5|   CALL show(i)
|6|   CALL show(rec.a)
|7| END MAIN
breakpoint at util:4
breakpoint in show
no line 99 in main
no function nothing
breakpoint at util:3 in show
breakpoint at util:4 in show
util:3 show:   LET counter = counter + v
v = 5
counter = 0
i = <no data>
util:4 show:   DISPLAY "value ", v
counter = 5
value 5
util:5 show: END FUNCTION
main:6 P_main:   CALL show(rec.a)
rec.b = seven
rec.a = 7
""" + "rec = \n" + """g.counter INTEGER = 5
""" + ("g.sqlca RECORD = \ng.sqlca.sqlcode INTEGER = 0\ng.sqlca.sqlerrm VARCHAR(71) = \n"
       "g.sqlca.sqlerrp char(8) = \ng.sqlca.sqlerrd ARRAY[6] OF INTEGER = \n"
       "g.sqlca.sqlwarn char(8) = \n") + """g.quit_flag INTEGER = 0
g.int_flag INTEGER = 0
g.status INTEGER = 0
breakpoint removed at util:4
breakpoint at util:3 in show
util:3 show:   LET counter = counter + v
counter = 5
value 7
program ended
program ended
unknown command: bogus
"""


@case
def session():
    check("session", run(["-d", "main.pzx"], SESSION_COMMANDS), (0, SESSION_WANT, ""))
    check("files unchanged", digest(FILES), BEFORE)

# "next" over calls from the start; the source listing marks breakpoints.
NEXT_COMMANDS = "next\nnext\nnext\nbreak util 4\nlist util 2\nnext\nnext\n"
NEXT_WANT = """not started: main:3 P_main
main:3 P_main:   OPEN CHANNEL out
main:4 P_main:   LET i = 5  LET rec.a = 7  LET rec.b = "seven"
main:5 P_main:   CALL show(i)
breakpoint at util:4
|2|   DEFINE v INTEGER
|3|   LET counter = counter + v
B|4|   DISPLAY "value ", v
|5| END FUNCTION
""" + "|6|  \n" + """util:4 show:   DISPLAY "value ", v
value 5
util:5 show: END FUNCTION
"""


@case
def next_and_list():
    check("next and list", run(["-d", "main.pzx"], NEXT_COMMANDS), (0, NEXT_WANT, ""))

# An error stop: the debugger shows it and the variables; the runner then
# ends with -1 whatever the debugger is told.
ERRSTOP_COMMANDS = "run\nprint x\nwhere\nquit\n"
ERRSTOP_WANT = """not started: errstop:2 P_main
errstop:3 P_main:   WRITE "lost" TO nowhere
error -2004: The channel is not open for writing.
x = 3
errstop:3 P_main:   WRITE "lost" TO nowhere
error -2004: The channel is not open for writing.
"""


@case
def error_stop():
    check("error stop", run(["-d", "errstop.pzm"], ERRSTOP_COMMANDS), (255, ERRSTOP_WANT, ""))
    # The end of the input ends the program as quit does.
    check("end of input", run(["-d", "errstop.pzm"], ""), (0, "not started: errstop:2 P_main\n", ""))

# The debugger starts only over a program that links, and only with a
# debugger program that links and has fdb_main. A debugger install of its
# own: the stage with another lib/tovdebug.pzm.
@case
def refused_starts():
    tovdir = os.path.join(WORK, "tov")
    os.makedirs(os.path.join(tovdir, "lib"))
    for entry in os.listdir(STAGE):
        if entry != "lib":
            os.symlink(os.path.join(STAGE, entry), os.path.join(tovdir, entry))
    os.symlink(os.path.join(STAGE, "lib", "libtov.pzx"), os.path.join(tovdir, "lib", "libtov.pzx"))
    unbound = os.path.join(WORK, "unbound.lst")
    open(unbound, "w").write("module nomod\n function P_main 0 0\n  call0 gone 0\n  ret\n end\nend\n")
    assemble(unbound, os.path.join(WORK, "nomod.pzm"))
    code, out, err = run(["-d", "nomod.pzm"])
    check("program that does not link", (code, out, "gone" in err), (1, "", True))

    cases = [
        ("debugger program that does not link",
         "module dbg\n function fdb_main 0 0\n  call0 missing 0\n  ret\n end\nend\n", 1, "missing"),
        ("debugger program without fdb_main", "module dbg\n function other 0 0\n  ret\n end\nend\n", 255,
         "ERROR(-1338):"),
    ]
    for what, listing, status, said in cases:
        path = os.path.join(WORK, "dbg.lst")
        open(path, "w").write(listing)
        assemble(path, os.path.join(tovdir, "lib", "tovdebug.pzm"))
        code, out, err = run(["-d", "main.pzx"], "run\n", tovdir=tovdir)
        check(what, (code, out, said in err), (status, "", True))
    os.remove(os.path.join(tovdir, "lib", "tovdebug.pzm"))
    code, out, err = run(["-d", "main.pzx"], "run\n", tovdir=tovdir)
    check("no debugger program", (code, out, err.startswith("SYS ERROR(-4448):")), (255, "", True))


run_cases("all debugger sessions passed", sys.argv[4:])
