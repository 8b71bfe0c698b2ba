#!/usr/bin/env python3
"""Report destinations and statement errors, run by the staged runner:
pipes through real commands (cat, sort), the printer command of DBPRINT,
the screen with PAUSE (standard input at its end, and a tmux terminal),
the report viewer of the library program, two reports in one program, a
report started again, FINISH without rows; and every error of START,
OUTPUT and FINISH. Outputs come from the independent layout model of
tests/report/repmodel.py.

usage: report_destinations.py TOVASM STAGE [CASE...]
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from frontpeer import FrontEndPeer  # noqa: E402
from tovtest import assemble_text, case, check, environment, fail, msg, run, run_cases, start, stop  # noqa: E402
import repmodel  # noqa: E402
from needtools import have  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from repprog import (EVERY_ROW, PAGE_HEADER, TRAILER, finish_code, listing, loop_code,  # noqa: E402
                     main_code, row_code, start_code)

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-rpd-")


def path(name):
    return os.path.join(WORK, name)


def read(name):
    return open(path(name), "rb").read() if os.path.exists(path(name)) else None


def model(desc, **kw):
    return repmodel.Model(desc).output(**kw)


HEADER = [("print", [("s", "Page"), ("pageno",)])]
ROW = [("print", [("p", "w"), ("p", "n")])]
BASE = dict(params=[("w", "CHAR(6)"), ("n", "INTEGER")],
            rows=[("pear", 3), ("apple", 1), ("fig", 2), ("kiwi", 5), ("date", 4)],
            config=[(7, 10), (5, 1), (6, 1), (3, 0)],
            sections={PAGE_HEADER: HEADER, EVERY_ROW: ROW})


# --- pipes and the printer ----------------------------------------------------


# Through sort: the command's output is the runner's standard output.
@case
def pipe_to_sort():
    desc = dict(BASE, start=("pipe", "sort"))
    code, out, err = run([assemble_text("sorted", listing(desc))], text=False)
    want = b"".join(sorted(model(dict(desc, start=("file", "x"))).splitlines(keepends=True)))
    check("pipe to sort", (code, out, err), (0, want, ""))


# Through cat into a file; the printer command of DBPRINT; the OUTPUT
# section's pipe (option 1) and file (option 0) for a plain START.
@case
def pipes_and_printer():
    for name, desc, extra in (
            ("pipe to cat", dict(BASE, start=("pipe", "cat > " + path("cat.out"))), {}),
            ("printer", dict(BASE, start=("printer",)), {"DBPRINT": "cat > " + path("printer.out")}),
            ("configured pipe", dict(BASE, config=BASE["config"] + [(1, "cat > " + path("cfgpipe.out"))]), {}),
            ("configured file", dict(BASE, config=BASE["config"] + [(0, path("cfgfile.out"))]), {})):
        target = {"pipe to cat": "cat.out", "printer": "printer.out", "configured pipe": "cfgpipe.out",
                  "configured file": "cfgfile.out"}[name]
        code, out, err = run([assemble_text(name.replace(" ", "_"), listing(desc))], **extra)
        check(name + ": run", (code, out, err), (0, "", ""))
        check(name, read(target), model(dict(desc, start=("file", "x"))))


# FINISH without rows closes the pipe: its command has ended when FINISH
# returns (it wrote "done"); nothing was printed.
@case
def finish_without_rows():
    desc = dict(BASE, rows=[], start=("pipe", "cat > " + path("empty.out") + "; echo done > " + path("done.txt")))
    main = main_code(desc) + ["pushCon " + '"cat %s"' % path("done.txt"), "call0 rts_run"]
    check("finish without rows", run([assemble_text("norows", listing(desc, main=main))]), (0, "done\n", ""))
    check("finish without rows: empty", read("empty.out"), b"")


# --- the screen ----------------------------------------------------------------


# A report without an OUTPUT section goes to the standard output; PAUSE
# writes its text and reads a line; at the end of the input it returns.
@case
def screen():
    screen = dict(BASE, start=("configured",), config=[(7, 8), (5, 0), (6, 1), (3, 2)],
                  rows=[("w%d" % i, i) for i in range(12)],
                  sections={**BASE["sections"], TRAILER: [("pause", "more?")]})
    program = assemble_text("screen", listing(screen))
    want = model(screen).decode("latin-1")
    check("screen, input at its end", run([program]), (0, want, ""))
    check("screen, lines typed", run([program], stdin=b"\n\r\n\n"), (0, want, ""))

    # The same in a terminal: the report stops at PAUSE until Return is typed.
    if have("tmux"):
        sock = "tovrep%d" % os.getpid()
        env = environment()
        shell = "cd %s && %s %s; echo EXIT=$?; sleep 60" % (WORK, os.path.join(STAGE, "bin", "tovrun"), program)
        tmux = ["tmux", "-L", sock]
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "50", shell], env=env, check=True)

        def screen_text():
            p = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True)
            return p.stdout

        def wait_for(predicate, what):
            for _ in range(200):
                text = screen_text()
                if predicate(text):
                    return text
                time.sleep(0.05)
            fail("tmux: %s never came; screen:\n%s" % (what, text))
            return text

        try:
            first = wait_for(lambda t: "more?" in t, "the first PAUSE")
            check("tmux: stops at the first page", ("Page          2" in first, "EXIT" in first), (False, False))
            subprocess.run(tmux + ["send-keys", "Enter"], check=True)
            wait_for(lambda t: t.count("more?") >= 2, "the second PAUSE")
            subprocess.run(tmux + ["send-keys", "Enter"], check=True)
            done = wait_for(lambda t: "EXIT=0" in t, "the end of the program")
            shown = [line.rstrip() for line in done.split("\n")]
            want_lines = [line.rstrip() for line in want.replace("more?", "more?\n").split("\n")]
            check("tmux: the whole report", shown[:len(want_lines) - 1], want_lines[:-1])
        finally:
            subprocess.run(tmux + ["kill-server"], capture_output=True)


# --- the report viewer ------------------------------------------------------------

# With the front end on, a report without an OUTPUT section goes page by
# page to the library program's viewer; a page longer than its 100 lines
# is shown in parts, none lost. The viewer here is a test library that
# writes what it gets into a file.
VIEWER = """version 5
module libtov
  function helpsession 1 0
    arg n INTEGER
    popArg n
    ret
  end
  function tov_report_start 5 0
    arg length INTEGER
    arg top INTEGER
    arg bottom INTEGER
    arg left INTEGER
    arg right INTEGER
    popArg right
    popArg left
    popArg bottom
    popArg top
    popArg length
    pushCon "v"
    pushCon "viewer.txt"
    pushCon "a"
    call0 channel_F_open_file
    pushCon "v"
    pushCon "start"
    pushLoc length
    pushLoc top
    pushLoc bottom
    pushLoc left
    pushLoc right
    genList 6
    call0 channel_F_write
    ret
  end
  function tov_report_show_page 2 0
    arg lines INTEGER
    arg page ARRAY[100] OF VARCHAR(256)
    local i INTEGER
    popArg page
    popArg lines
    pushCon "v"
    pushCon "show"
    pushLoc lines
    genList 2
    call0 channel_F_write
    pushLoc i
    pushInt 1
    assF
  next:
    pushLoc i
    pushLoc lines
    oper rts_Op2Gt
    *jnz done
    pushCon "v"
    pushLoc page
    pushLoc i
    arrSub
    genList 1
    call0 channel_F_write
    pushLoc i
    pushLoc i
    pushInt 1
    oper rts_Op2Pl
    assF
    *goto next
  done:
    ret
  end
  function tov_report_finish 0 0
    pushCon "v"
    pushCon "finish"
    genList 1
    call0 channel_F_write
    pushCon "v"
    call0 channel_F_close
    ret
  end
end
"""


def viewer_stage():
    """A copy of the stage with the test viewer as its library program."""
    stage = path("stage")
    if not os.path.exists(stage):
        shutil.copytree(STAGE, stage, symlinks=True)
        assemble_text("libtov", VIEWER, into=path("stage/lib"))
    return stage


def viewer_expected(desc):
    """What the viewer gets: the model's pages (left margin 0) as lines."""
    m = repmodel.Model(dict(desc, start=("file", "x")))
    lines = m.output().decode("latin-1").split("\n")[:-1]
    out = ["start|%d|%d|%d|%d|%d|" % (m.L, m.T, m.B, m.left, m.right)]
    for p in range(0, len(lines), m.L):
        page = lines[p:p + m.L]
        for q in range(0, len(page), 100):
            part = page[q:q + 100]
            out.append("show|%d|" % len(part))
            out += [text + "|" for text in part]
    return "\n".join(out + ["finish|", ""])


@case
def viewer():
    for name, L in (("viewer", 12), ("viewer long page", 150)):
        desc = dict(BASE, rows=[("r%d" % i, i) for i in range(1, 40 if L < 100 else 300)],
                    config=[(7, L), (5, 2), (6, 1), (3, 0), (4, 60), (10, 1)], start=("configured",),
                    sections={**BASE["sections"], TRAILER: [("print", [("s", "trailer"), ("pageno",)])]})
        if os.path.exists(path("viewer.txt")):
            os.remove(path("viewer.txt"))
        code, out, err = run([assemble_text(name.replace(" ", "_"), listing(desc))], tovdir=viewer_stage(),
                             TOVGUI="1")
        check(name + ": run", (code, out, err), (0, "", ""))
        check(name, (read("viewer.txt") or b"").decode("latin-1"), viewer_expected(desc))


# --- the front end -----------------------------------------------------------------


def tcl_words(line):
    """The words of a command line as Tcl reads them: a quoted word's
    backslashes dropped before the byte they escape."""
    words, i = [], 0
    while i < len(line):
        if line[i] == " ":
            i += 1
            continue
        word = ""
        quoted = line[i] == '"'
        i += quoted
        while i < len(line) and (line[i] != '"' if quoted else line[i] != " "):
            if line[i] == "\\":
                i += 1
            word += line[i]
            i += 1
        words.append(word)
        i += quoted
    return words


def templates():
    """The command word of each report command in the staged interface file."""
    words = {}
    for line in open(os.path.join(STAGE, "etc", "quant.res"), encoding="latin-1"):
        name, _, value = line.partition("=")
        if name.strip().startswith("Report"):
            words[name.strip()] = value.strip().strip('"').split(" ")[0]
    return words


# DBPRINT "TOVSERVER" with the front end on (here a peer on the runner's
# standard streams): the report goes to the front end as ReportBegin with
# the page length and margins, per page ReportPageBegin, a ReportRow per
# line with its text (quoted as every front-end text) and ReportPageEnd,
# then ReportEnd. Without the front end, "TOVSERVER" is a command.
WORD = templates()
COMMANDS = {w: n for n, w in WORD.items()}
odd = [("a\"b$c", 1), ("{x}[y]", 2), ("d;e,f\\", 3)]


@case
def front_end():
    for name, rows in (("front end", BASE["rows"] * 3), ("front end, special bytes", odd)):
        desc = dict(BASE, rows=rows, start=("printer",))
        prog = assemble_text(name.replace(" ", "_").replace(",", ""), listing(desc))
        peer = FrontEndPeer([os.path.join(STAGE, "bin", "tovrun"), prog],
                            environment(DBPRINT="TOVSERVER", USERNAME="tester"), cwd=WORK)
        try:
            lines, code, err = peer.serve(lambda line: None, 60)
        finally:
            peer.kill()
        check(name + ": run", (code, err), (0, ""))
        sent = [tcl_words(line) for line in lines if line.split(" ")[0] in COMMANDS]
        got = [[COMMANDS[w[0]]] + w[1:] for w in sent]
        pages = model(dict(desc, start=("file", "x"))).decode("latin-1").split("\n")[:-1]
        L = 10
        want = [["ReportBegin", "10", "1", "1", "0", "0"]]
        for p in range(0, len(pages), L):
            want.append(["ReportPageBegin", str(p // L + 1)])
            want += [["ReportRow", str(i), text] for i, text in enumerate(pages[p:p + L])]
            want.append(["ReportPageEnd", str(p // L + 1)])
        want.append(["ReportEnd"])
        check(name, got, want)
        check(name + ": the task ends last", lines[-1:] and lines[-1].split(" ")[0], "TaskClose")


def waiting_for(fifo, timeout=30):
    """Waits until a process reads fifo (the command of a RUN)."""
    end = time.time() + timeout
    while time.time() < end:
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if fifo.encode() in f.read():
                        return True
            except OSError:
                pass
        time.sleep(0.01)
    return False


# The front end shows each page as it ends and the whole report once
# FINISH ends, while the program goes on: here it waits in RUN for a FIFO
# after the first page and after FINISH, and what the front end has got
# by then is read.
@case
def front_end_pages_leave_as_they_end():
    desc = dict(BASE, rows=BASE["rows"] * 3, start=("printer",))
    fifos = [path("page.fifo"), path("finished.fifo")]
    for f in fifos:
        if os.path.exists(f):
            os.unlink(f)
        os.mkfifo(f)
    main = start_code(desc["start"])
    for i, row in enumerate(desc["rows"]):
        main += row_code(row)
        if i == 9:  # the first page (10 lines) has ended
            main += ["pushCon " + '"cat %s >/dev/null"' % fifos[0], "call0 rts_run"]
    main += finish_code() + ["pushCon " + '"cat %s >/dev/null"' % fifos[1], "call0 rts_run"]
    prog = assemble_text("pages_leave", listing(desc, main))
    peer = FrontEndPeer([os.path.join(STAGE, "bin", "tovrun"), prog],
                        environment(DBPRINT="TOVSERVER", USERNAME="tester"), cwd=WORK)
    try:
        seen = []
        for fifo, last in zip(fifos, ("ReportPageEnd", "ReportEnd")):
            check("the runner waits in RUN for " + os.path.basename(fifo),
                  waiting_for(fifo) and wait_syscall(peer.pid, ("wait",), 30), True)
            seen += [COMMANDS.get(line.split(" ")[0]) for line in peer.pending()]
            reported = [w for w in seen if w]
            check("what the front end has while the program waits, up to " + last,
                  reported[-1:], [last])
            with open(fifo, "w"):
                pass
        lines, code, err = peer.serve(lambda line: None, 60)
        check("the program ends", (code, err), (0, ""))
    finally:
        peer.kill()


# Without the front end, "TOVSERVER" is a command.
@case
def tovserver_as_command():
    code, out, err = run([assemble_text("tovserver_term", listing(dict(BASE, start=("printer",))))],
                         DBPRINT="TOVSERVER")
    check("TOVSERVER without the front end is a command", (code, "TOVSERVER" in err, "-1323" in err),
          (255, True, True))


# --- two reports, and a report started again --------------------------------------


# Report rep prints its rows and passes each on to report sub (OUTPUT inside
# a section); both files are complete.
@case
def two_reports():
    sub = dict(params=[("sw", "CHAR(6)")], config=[(7, 6), (5, 1), (6, 1), (3, 1)],
               sections={PAGE_HEADER: [("print", [("s", "sub page"), ("pageno",)])],
                         EVERY_ROW: [("print", [("p", "sw"), ("lineno",)])]})
    outer = dict(BASE, sections={**BASE["sections"], EVERY_ROW: ROW + [("output", "sub", [("p", "w")])]})
    main = (start_code(("file", path("outer.out"))) + start_code(("file", path("sub.out")), "sub")
            + sum((row_code(r) for r in outer["rows"]), []) + finish_code() + finish_code("sub"))
    code, out, err = run([assemble_text("two", listing(outer, main=main, others=[(sub, "sub", "rv2")]))])
    check("two reports: run", (code, out, err), (0, "", ""))
    check("two reports: outer", read("outer.out"), model(outer))
    check("two reports: inner", read("sub.out"), model(dict(sub, rows=[(r[0],) for r in outer["rows"]])))


# START on a started report closes the first destination (its output so
# far is kept, nothing leaks) and starts afresh.
@case
def started_again():
    rows = BASE["rows"]
    main = (start_code(("file", path("first.out"))) + sum((row_code(r) for r in rows[:3]), [])
            + start_code(("pipe", "cat > " + path("second.out"))) + sum((row_code(r) for r in rows[3:]), [])
            + finish_code())
    check("started again: run", run([assemble_text("again", listing(BASE, main=main))]), (0, "", ""))
    check("started again: first", read("first.out"), model(dict(BASE, rows=rows[:3]), finish=False))
    check("started again: second", read("second.out"), model(dict(BASE, rows=rows[3:])))


# The objects balance: after a run with -M every report, group and value
# cell made was destroyed.
@case
def object_counts():
    code, out, err = run(["-M", assemble_text("counts", listing(dict(
        BASE, external=[(1, "w")], after={"w": 1}, aggregates=2, start=("file", path("counts.out")))))])
    counts = {line[:14].strip(): line[14:].split() for line in out.splitlines()}
    check("-M counts", [counts[k][0] == counts[k][1] != "0000" for k in ("Obj:", "Group", "DField")],
          [True, True, True])


# --- errors --------------------------------------------------------------------------


def error(name, desc, status, *args, main=None, env=None):
    """The program stops with status (its text formatted with args)."""
    code, out, err = run([assemble_text(name.replace(" ", "_"), listing(desc, main=main))], **(env or {}))
    # A shell may have said first that it found no command.
    want = stop("m.4gl", 0, status, *args)
    check(name, (code, err[-len(want):], err[:-len(want)].count("\n") <= 1), (255, want, True))
    return out


@case
def errors():
    rows = BASE["rows"]
    error("output before start", BASE, -1335, main=row_code(rows[0]))
    error("finish before start", BASE, -1335, main=finish_code())
    error("finish twice", dict(BASE, start=("file", path("twice.out")), finish=2), -1335)
    check("finish twice: the report is whole", read("twice.out"), model(BASE))
    error("one value too few", BASE, -1318, main=start_code(("file", path("few.out"))) + ["pushInt 0",
          "pushCon \"x\"", "callRep rep 2"])
    error("unwritable file", dict(BASE, start=("file", "/nonexistent-dir/r.out")), -1322, "/nonexistent-dir/r.out")
    error("missing pipe command", dict(BASE, start=("pipe", "no_such_command_tov")), -1323, "no_such_command_tov")
    error("missing pipe command, no rows", dict(BASE, rows=[], start=("pipe", "no_such_command_tov")), -1323,
          "no_such_command_tov")
    error("missing printer command", dict(BASE, start=("printer",)), -1323, "no_such_printer_tov",
          env={"DBPRINT": "no_such_printer_tov"})
    if os.path.exists("/dev/full"):
        error("full disk", dict(BASE, start=("file", "/dev/full")), -1324)


# A reader that goes away early: a write error, not the end of the runner.
@case
def reader_gone():
    many = dict(BASE, start=("pipe", "head -1"))
    out = error("reader gone", many, -1324, main=start_code(many["start"])
                + loop_code(20000, ["pushLoc i", "pushLoc i"]) + finish_code())
    check("reader gone: what it read", out, model(dict(many, rows=[("0", 0)])).decode().split("\n")[0] + "\n")


@case
def print_file_missing():
    error("print file missing", dict(BASE, start=("file", path("pf.out")),
                                     sections={EVERY_ROW: [("printfile", path("none.txt"))]}), -1325, path("none.txt"))


# A report to the screen whose standard output cannot be written.
@case
def screen_write_error():
    code, out, err = run(["-c", "exec %s %s > /dev/full" % (os.path.join(STAGE, "bin", "tovrun"),
                                                             assemble_text("full_screen", listing(BASE)))],
                         runner=["sh"])
    check("screen write error", (code, err), (255, stop("m.4gl", 0, -1324)))


# Parameters must outlive the event that registers them: a local variable
# of the report function is refused.
@case
def local_parameter():
    local = listing(BASE).replace("    pushMod w\n    pushMod n\n    genList 2\n    call0 rts_reportRegisterParameter",
                                  "    pushLoc t\n    genList 1\n    call0 rts_reportRegisterParameter")
    local = local.replace("  function rep -1 0\n", "  function rep -1 0\n    local t INTEGER\n")
    assert "pushLoc t" in local and "local t INTEGER" in local
    code, out, err = run([assemble_text("local_param", local)])
    check("local parameter", (code, "-1910" in err), (255, True))


# ORDER BY sorts through a database table; the shipped runner has none.
@case
def order_by_without_database():
    error("order by without a database", dict(BASE, order=[(1, "w")], start=("file", path("sorted.out"))), -1328)


run_cases("all report destination cases passed", sys.argv[3:])
