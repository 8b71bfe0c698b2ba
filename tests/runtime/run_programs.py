#!/usr/bin/env python3
"""End-to-end runs of the staged runner on assembled programs.

usage: run_programs.py TOVASM STAGE SOURCE_DIR [CASE...]

Each case assembles a listing with the project's assembler, runs the
staged tovrun on it and compares the exit status, the standard output and
the standard error. Expected message texts are read from the staged
compiled message file with the tests' own decoder (tests/lib/tovtest.py).
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import case, check, environment, fail, msg, run, run_cases, start, stop  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE, SOURCE = sys.argv[1:4]
PROGRAMS = os.path.join(SOURCE, "tests", "runtime", "programs")
TOVRUN = os.path.join(STAGE, "bin", "tovrun")
WORK = start(TOVASM, STAGE, "tov-e2e-")


def assemble(listing):
    out = os.path.join(WORK, os.path.splitext(os.path.basename(listing))[0] + ".pzx")
    return tovtest.assemble(listing, out)


def program(name):
    return assemble(os.path.join(PROGRAMS, name + ".lst"))


def hello():
    return assemble(os.path.join(SOURCE, "scripts", "hello.lst"))


# The demo: a channel on the standard output, then EXIT PROGRAM 3.
@case
def demo():
    check("hello", run([hello()]), (3, "hi\n", ""))


# An error without WHENEVER stops with -1314, the status text, exit -1.
@case
def error_stop():
    check("error stop", run([program("errstop")]),
          (255, "", stop("errstop.4gl", 7, -2004)))


# RUN RETURNING gets the wait status; RUN children see TOVWINDOWID.
@case
def run_child():
    check("run", run([program("run")], TOVWINDOWID="42"), (0, "768|\n42\n", ""))


# Without P_main: fatal -1338 with "main".
@case
def no_main():
    check("no main", run([program("nomain")]), (255, "", "ERROR(-1338):" + msg(-1338, "main")))


# Unbound names: each reported (in display form), exit 1, nothing runs.
@case
def unbound():
    code, out, err = run([program("unbound")])
    check("unbound", (code, out), (1, ""))
    for shown in ("no_such_fn", "report.gone"):
        if msg(-1338, shown) not in err:
            fail("unbound: %r not reported in %r" % (shown, err))


# A module file run directly links against the library program.
@case
def library_call():
    check("library call", run([program("libcall")]), (0, "library reached|\n", ""))


# The error log: STARTLOG, ERRORLOG, and the entry of the error stop.
@case
def error_log():
    logstop = program("logstop")
    log = os.path.join(WORK, "errors.log")
    check("error log stop", run([logstop, log]), (255, "", stop("logstop.4gl", 5, -2004)))
    stamp = re.escape(msg(-1311, "DATEX", "TIMEX"))
    stamp = stamp.replace("DATEX", r"\d\d/\d\d/\d{4}").replace("TIMEX", r"\d\d:\d\d:\d\d")
    entry = msg(-1310, "logstop.4gl", 5) + "FORMS statement error number -2004.\n" + msg(-2004)
    text = open(log).read() if os.path.exists(log) else ""
    check("error log", bool(re.fullmatch(stamp + "first entry\n" + stamp + re.escape(entry), text)), True)
    # A log that cannot be opened is an error, not silence.
    bad = os.path.join(WORK, "no", "such", "dir", "errors.log")
    code, out, err = run([logstop, bad])
    check("error log unopenable", (code, "FORMS statement error number -1341.\n" + msg(-1341, bad) in err), (255, True))


# SHOWHELP runs the library program's help session.
@case
def showhelp():
    check("showhelp", run([program("showhelp")]), (0, "after help|\n", ""))


# A start-up file that cannot be read is fatal.
@case
def profile_missing():
    code, out, err = run([hello()], TOVPROFILE=os.path.join(WORK, "missing.res"))
    check("profile missing", (code, out, err.startswith("SYS ERROR(-1904):")), (255, "", True))


# -s prints one line of sizes and does not start the run-time (a missing
# profile does not matter).
@case
def sizes():
    hello()
    code, out, err = run(["-s", "hello.pzx"], TOVPROFILE=os.path.join(WORK, "missing.res"))
    check("sizes", (code, bool(re.fullmatch(r" {0,25}\S+: g=[ \d]{5,} m=[ \d]{5,} f=[ \d]{5,} c=[ \d]{5,} t=[ \d]{5,}\n", out)), len(out.split(":")[0])),
          (0, True, 25))


# -r lists the program (its source beside it) without starting the run-time.
@case
def source_listing():
    hello()
    open(os.path.join(WORK, "hello.4gl"), "w").write("main\n  display \"hi\"\nend main\n")
    code, out, err = run(["-r", "hello.pzx"], TOVPROFILE=os.path.join(WORK, "missing.res"))
    check("listing", (code, out.startswith("Globals\n"), "-->P_main\n" in out, err), (0, True, True, ""))


# -M after a run prints the object counts.
@case
def object_counts():
    code, out, err = run(["-M", program("libcall")])
    labels = [line[:14] for line in out.splitlines()[1:]]
    check("-M labels", labels, ["Form:         ", "FormField:    ", "ScreenRecord: ", "ScreenField:  ",
                                "Entry:        ", "Edit:         ", "Obj:          ", "MenuField     ",
                                "Entry         ", "Onkey         ", "TovWindow     ", "KeyLabel      ",
                                "Box           ", "Group         ", "DField        ", "Locator       ",
                                "Char[]        ", "Total         "])
    check("-M format", all(re.fullmatch(r".{14}\d{4} (\d{4}|)", l) for l in out.splitlines()[1:]), True)


# Signals: not deferred, INT, QUIT, TERM and USR1 end the program with 1.
# The program creates the file named by its argument once it is ready for
# the signal; it is sent only then, however slowly the program starts.
def signalled(listing, sig, **extra):
    ready = os.path.join(WORK, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    p = subprocess.Popen([TOVRUN, listing, ready], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=environment(**extra))
    deadline = time.monotonic() + 60
    while not os.path.exists(ready) and p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    p.send_signal(sig)
    try:
        out, err = p.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return "still running"
    return p.returncode, out.decode(), err.decode()


@case
def signals():
    spin = program("spin")
    for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1):
        check("signal %s" % sig.name, signalled(spin, sig), (1, "", ""))
    # DEFER INTERRUPT: the interrupt sets int_flag and the program goes on.
    check("defer interrupt", signalled(program("defer"), signal.SIGINT), (5, "", ""))


run_cases("all runner cases passed", sys.argv[4:])
