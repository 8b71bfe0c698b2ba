#!/usr/bin/env python3
"""End-to-end runs of the staged runner on assembled programs.

usage: run_programs.py TOVASM STAGE SOURCE_DIR

Each case assembles a listing with the project's assembler, runs the
staged tovrun on it and compares the exit status, the standard output and
the standard error. Expected message texts are read from the staged
compiled message file with a decoder of its own (big-endian header and
index, texts at their offsets).
"""
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

TOVASM, STAGE, SOURCE = sys.argv[1:4]
PROGRAMS = os.path.join(SOURCE, "tests", "runtime", "programs")
TOVRUN = os.path.join(STAGE, "bin", "tovrun")
WORK = tempfile.mkdtemp(prefix="tov-e2e-")
failures = []


def messages(path):
    data = open(path, "rb").read()
    (count,) = struct.unpack_from(">H", data, 2)
    texts = {}
    for i in range(count):
        key, length, offset = struct.unpack_from(">hHI", data, 4 + 8 * i)
        texts.setdefault(key, data[offset:offset + length].decode("latin-1"))
    return texts


MSG = messages(os.path.join(STAGE, "msg", "tovrts.cmg"))


def msg(n, *args):
    text = MSG.get(n, MSG.get(-n))
    assert text is not None, "no text for message %d" % n
    return text % args if args else text


def assemble(listing):
    out = os.path.join(WORK, os.path.splitext(os.path.basename(listing))[0] + ".pzx")
    subprocess.run([TOVASM, listing, out], check=True)
    return out


def env(**extra):
    e = dict(os.environ, TOVDIR=STAGE)
    e.pop("TOVPROFILE", None)
    e.pop("TOVWINDOWID", None)
    e.update(extra)
    return e


def run(args, **extra):
    p = subprocess.run([TOVRUN] + args, capture_output=True, env=env(**extra), timeout=30, cwd=WORK)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def check(name, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, got, want))


def program(name):
    return assemble(os.path.join(PROGRAMS, name + ".lst"))


# The demo: a channel on the standard output, then EXIT PROGRAM 3.
hello = assemble(os.path.join(SOURCE, "scripts", "hello.lst"))
check("hello", run([hello]), (3, "hi\n", ""))

# An error without WHENEVER stops with -1314, the status text, exit -1.
check("error stop", run([program("errstop")]),
      (255, "", msg(-1314, "errstop.4gl", 7) + "FORMS statement error number -2004.\n" + msg(-2004)))

# RUN RETURNING gets the wait status; RUN children see TOVWINDOWID.
check("run", run([program("run")], TOVWINDOWID="42"), (0, "768|\n42\n", ""))

# Without P_main: fatal -1338 with "main".
check("no main", run([program("nomain")]), (255, "", "ERROR(-1338):" + msg(-1338, "main")))

# Unbound names: each reported (in display form), exit 1, nothing runs.
code, out, err = run([program("unbound")])
check("unbound", (code, out), (1, ""))
for shown in ("no_such_fn", "report.gone"):
    if msg(-1338, shown) not in err:
        failures.append("unbound: %r not reported in %r" % (shown, err))

# A module file run directly links against the library program.
check("library call", run([program("libcall")]), (0, "library reached|\n", ""))

# The error log: STARTLOG, ERRORLOG, and the entry of the error stop.
logstop = program("logstop")
log = os.path.join(WORK, "errors.log")
stop = msg(-1314, "logstop.4gl", 5) + "FORMS statement error number -2004.\n" + msg(-2004)
check("error log stop", run([logstop, log]), (255, "", stop))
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
check("showhelp", run([program("showhelp")]), (0, "after help|\n", ""))

# A start-up file that cannot be read is fatal.
code, out, err = run([hello], TOVPROFILE=os.path.join(WORK, "missing.res"))
check("profile missing", (code, out, err.startswith("SYS ERROR(-1904):")), (255, "", True))

# -s prints one line of sizes and does not start the run-time (a missing
# profile does not matter); -M after a run prints the object counts.
code, out, err = run(["-s", "hello.pzx"], TOVPROFILE=os.path.join(WORK, "missing.res"))
check("sizes", (code, bool(re.fullmatch(r" {0,25}\S+: g=[ \d]{5,} m=[ \d]{5,} f=[ \d]{5,} c=[ \d]{5,} t=[ \d]{5,}\n", out)), len(out.split(":")[0])),
      (0, True, 25))
# -r lists the program (its source beside it) without starting the run-time.
open(os.path.join(WORK, "hello.4gl"), "w").write("main\n  display \"hi\"\nend main\n")
code, out, err = run(["-r", "hello.pzx"], TOVPROFILE=os.path.join(WORK, "missing.res"))
check("listing", (code, out.startswith("Globals\n"), "-->P_main\n" in out, err), (0, True, True, ""))
code, out, err = run(["-M", program("libcall")])
labels = [line[:14] for line in out.splitlines()[1:]]
check("-M labels", labels, ["Form:         ", "FormField:    ", "ScreenRecord: ", "ScreenField:  ",
                            "Entry:        ", "Edit:         ", "Obj:          ", "MenuField     ",
                            "Entry         ", "Onkey         ", "TovWindow     ", "KeyLabel      ",
                            "Box           ", "Group         ", "DField        ", "Locator       ",
                            "Char[]        ", "Total         "])
check("-M format", all(re.fullmatch(r".{14}\d{4} (\d{4}|)", l) for l in out.splitlines()[1:]), True)


# Signals: not deferred, INT, QUIT, TERM and USR1 end the program with 1.
def signalled(listing, sig, **extra):
    p = subprocess.Popen([TOVRUN, listing], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env(**extra))
    time.sleep(0.3)
    p.send_signal(sig)
    try:
        out, err = p.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return "still running"
    return p.returncode, out.decode(), err.decode()


spin = program("spin")
for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1):
    check("signal %s" % sig.name, signalled(spin, sig), (1, "", ""))
# DEFER INTERRUPT: the interrupt sets int_flag and the program goes on.
check("defer interrupt", signalled(program("defer"), signal.SIGINT), (5, "", ""))

subprocess.run(["rm", "-rf", WORK])
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all runner cases passed")
