#!/usr/bin/env python3
"""A report sent to the front end (DBPRINT "TOVSERVER") shown by the
project's Tk front end for real: the staged runner on a front end over its
standard streams, wish with the front-end script under Xvfb on the other
end. The report's rows fill a window of their own that stays after the
program ended; xdotool scrolls it with the keyboard and closes it with its
Close button. A screenshot is kept under the build tree's test-artefacts/.

    report_wish.py TOVASM STAGE [CASE...]
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, HERE)
from tovtest import assemble_text, case, check, environment, fail, run_cases, start  # noqa: E402
from needtools import have  # noqa: E402
from wishrun import WishRunner  # noqa: E402
import repmodel  # noqa: E402
from repprog import EVERY_ROW, PAGE_HEADER, listing  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-rep-wish-")
PATIENCE = 60.0

DESC = dict(params=[("w", "CHAR(6)"), ("n", "INTEGER")],
            rows=[("r%d" % i, i) for i in range(40)],
            config=[(7, 10), (5, 1), (6, 1), (3, 0)],
            sections={PAGE_HEADER: [("print", [("s", "Page"), ("pageno",)])],
                      EVERY_ROW: [("print", [("p", "w"), ("p", "n")])]},
            start=("printer",))


# The state of each report window: its fields joined by the unit
# separator, the windows by the record separator.
QUERY = r"""set f [open {%(p)s.part} w]
fconfigure $f -encoding iso8859-1
foreach w [winfo children .] {
    if {[string match .report* $w]} {
        set b $w.bar.close
        set state [list [wm title $w] [winfo ismapped $w] [$w.t get 1.0 {end - 1 char}] \
            [lindex [$w.t yview] 0] [winfo class $w.ys] [winfo class $w.xs] [$w.t cget -state] \
            [winfo rootx $b] [winfo rooty $b] [winfo width $b] [winfo height $b]]
        puts -nonewline $f "[join $state \x1f]\x1e"
    }
}
close $f
file rename -force {%(p)s.part} {%(p)s}
"""


@case
def report_window():
    if not have("Xvfb", "wish", "xdotool", "xwd"):
        return
    from xvfb import ARTEFACTS, Display
    prog = assemble_text("shown", listing(DESC))
    x = Display()
    xenv = environment(DISPLAY=x.name)
    count = [0]

    def ask(wish):
        count[0] += 1
        path = os.path.join(WORK, "state%d" % count[0])
        # The front end runs each line as one command: the query goes as one.
        query = (QUERY % {"p": path}).replace("\\\n", " ")
        query = "; ".join(line.strip() for line in query.splitlines() if line.strip())
        wish.stdin.write((query + "\n").encode())
        wish.stdin.flush()
        end = time.time() + PATIENCE
        while time.time() < end and not os.path.exists(path) and wish.poll() is None:
            time.sleep(0.05)
        if not os.path.exists(path):
            return None
        with open(path, encoding="latin-1") as f:
            return [w.split("\x1f") for w in f.read().split("\x1e") if w]

    def xdo(*args):
        r = subprocess.run(["xdotool"] + list(args), env=xenv, capture_output=True, text=True,
                           timeout=PATIENCE)
        check("xdotool %s" % " ".join(args), (r.returncode, r.stderr), (0, ""))
        return r.stdout

    pair = None
    try:
        env = environment(DISPLAY=x.name, TOVGUI="2", DBPRINT="TOVSERVER", USERNAME="tester")
        pair = WishRunner(STAGE, [prog], env, WORK)
        wish = pair.wish
        for raw in pair.runner.stdout:
            pair.send(raw)
        check("runner exit status", pair.runner_ended(PATIENCE), (0, ""))

        # The program has ended; its report stays for the user to read.
        end = time.time() + PATIENCE
        state = ask(wish)
        while time.time() < end and state and state[0][1] != "1":
            time.sleep(0.05)
            state = ask(wish)
        if not state or len(state) != 1:
            fail("one report window wanted: %r" % state)
            return
        title, mapped, text, top, ys, xs, editable, bx, by, bw, bh = state[0]
        model = repmodel.Model(dict(DESC, start=("file", "x"))).output().decode("latin-1")
        pages = model.split("\n")[:-1]
        want = "".join("\n".join(pages[p:p + 10]) + "\n" + "-" * 80 + "\n"
                       for p in range(0, len(pages), 10))
        check("the report window", (title, mapped, ys, xs, editable, float(top)),
              ("Report", "1", "Scrollbar", "Scrollbar", "disabled", 0.0))
        check("the report's rows, a rule after each page", text, want)
        os.makedirs(ARTEFACTS, exist_ok=True)
        x.screenshot(os.path.join(ARTEFACTS, "report-wish.png"))

        # Scrolled by the keyboard: a page down shows later rows.
        found = xdo("search", "--onlyvisible", "--name", "^Report$").split()
        check("one report toplevel", len(found), 1)
        if found:
            xdo("windowfocus", "--sync", found[0])
            xdo("key", "--delay", "40", "Next", "Next")
            end = time.time() + PATIENCE
            while time.time() < end:
                state = ask(wish)
                if state and float(state[0][3]) > 0:
                    break
                time.sleep(0.05)
            check("scrolled down by the keyboard", bool(state) and float(state[0][3]) > 0, True)
        # Closed with its button.
        if state:
            bx, by, bw, bh = state[0][7:11]
        xdo("mousemove", "--sync", str(int(bx) + int(bw) // 2), str(int(by) + int(bh) // 2))
        xdo("click", "1")
        end = time.time() + PATIENCE
        while time.time() < end and ask(wish):
            time.sleep(0.05)
        check("closed by its button", ask(wish), [])
        # A report window given the focus closes with Escape too.
        wish.stdin.write(b'tovReportBegin 10 1 1 0 0\ntovReportRow 0 "one row"\n')
        wish.stdin.flush()
        end = time.time() + PATIENCE
        found = []
        while time.time() < end and not found:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Report$"],
                                   env=xenv, capture_output=True, text=True,
                                   timeout=PATIENCE).stdout.split()
            time.sleep(0.05)
        check("the second report window", len(found), 1)
        if found:
            xdo("windowfocus", "--sync", found[0])
            xdo("key", "Escape")
        end = time.time() + PATIENCE
        while time.time() < end and ask(wish):
            time.sleep(0.05)
        check("closed by Escape", ask(wish), [])
        code, tcl_errors = pair.wish_ended(PATIENCE)
        check("wish exit status", code, 0)
        if tcl_errors.strip():
            fail("wish: %s" % tcl_errors)
    finally:
        if pair:
            pair.stop()
        x.stop()


run_cases("the report on the Tk front end passed", sys.argv[3:])
