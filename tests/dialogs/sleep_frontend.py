#!/usr/bin/env python3
"""SLEEP on the graphical front end, run by the staged runner: from the
resource "Sleep.minTime" on, the labels of "Sleep.defKeys" reach the front
end before the wait (refreshed under "gui.local.edit") and stay for its
whole length; a shorter SLEEP shows none. First with a front end played by
Python on the runner's standard streams, then with the project's Tk front
end under Xvfb, whose buttons are read from its widget tree while the
runner sleeps.

    sleep_frontend.py TOVASM STAGE [CASE...]
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from frontpeer import FrontEndPeer  # noqa: E402
from needtools import have  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from tovtest import assemble_text, case, check, environment, fail, run_cases, start  # noqa: E402
from wishrun import wish_on_xvfb  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-sleep-")
TOVRUN = os.path.join(STAGE, "bin", "tovrun")

# The screen is shown first (SLEEP shows labels only in window mode); a
# SLEEP below the least time, then one of it.
PROGRAM = """version 5
module sleeping
  function P_main 0 0
    pushCon "before"
    genList 1
    pushInt 1
    pushInt 1
    genList 0
    call0 rts_displayAt
    pushInt 1
    call0 rts_sleep
    pushInt 2
    call0 rts_sleep
    pushCon "after"
    genList 1
    pushInt 2
    pushInt 1
    genList 0
    call0 rts_displayAt
    ret
  end
end
"""

PROFILE = os.path.join(WORK, "profile")
with open(PROFILE, "w") as f:
    f.write('Sleep.defKeys = "F1, nosuch, F2"\nkey.f1.text = "Help"\nSleep.minTime = 2\n'
            'gui.local.edit = 1\n')
PROG = assemble_text("sleeping", PROGRAM)
LABELS = ["ButtonFrameCreate", 'ButtonCreate F2 ""', 'ButtonCreate F1 "Help"']


@case
def on_the_peer():
    env = environment(TOVPROFILE=PROFILE, USERNAME="tester")
    peer = FrontEndPeer([TOVRUN, PROG], env, cwd=WORK)
    began = time.monotonic()
    seen = []
    asleep = None
    try:
        while True:
            line = peer.line(30)
            if line is None:
                break
            seen.append((time.monotonic() - began, line))
            if line == LABELS[-1]:
                # All labels are there: the runner is now in the long wait
                # (it sends nothing while it sleeps, so they came before it).
                asleep = wait_syscall(peer.pid, ("sleep",))
        err = peer.proc.stderr.read().decode("latin-1")
        code = peer.proc.wait(timeout=30)
    finally:
        peer.kill()
    ended = time.monotonic() - began
    check("peer: run", (code, err), (0, ""))
    lines = [line for _, line in seen]
    buttons = [line for line in lines if line.startswith("Button")]
    check("peer: the labels of the one long SLEEP", buttons, LABELS)
    if not buttons:
        return
    check("peer: the runner sleeps once the labels are there", asleep, True)
    # SLEEP's length is the behaviour here; both times are lower bounds
    # (the first wait before the labels, both waits in all), which a slow
    # machine only makes longer.
    shown = next(t for t, line in seen if line == LABELS[-1])
    check("peer: the labels came after the one-second wait", shown >= 0.9, True)
    check("peer: both waits took their time", ended >= 2.9, True)
    after = [line for line in lines if '"after"' in line]
    check("peer: the program goes on after it", len(after), 1)


@case
def in_wish():
    if not have("Xvfb", "wish"):
        return
    shown = None
    with wish_on_xvfb(STAGE, [PROG], WORK, TOVGUI="2", TOVPROFILE=PROFILE, USERNAME="tester") as pair:
        dumped = False
        for raw in pair.runner.stdout:
            pair.send(raw)
            if raw.decode("latin-1").startswith(LABELS[-1]) and not dumped:
                # While the runner sleeps: the tree as the user sees it.
                dumped = True
                shown = pair.dump_tree(os.path.join(WORK, "tree"))
                check("wish: the tree came while the runner slept", pair.runner.poll(), None)
        check("wish: runner exit status", pair.runner_ended(), (0, ""))
        code, tcl_errors = pair.wish_ended()
        check("wish: exit status", code, 0)
        if tcl_errors.strip():
            fail("wish: %s" % tcl_errors)
    if shown is None:
        fail("wish: no widget tree")
        return
    for want in ("k_F1 Button text=Help", "k_F2 Button text={}"):
        if want not in shown:
            fail("wish: not in the widget tree: %r\n%s" % (want, shown))


run_cases("SLEEP on the front end passed", sys.argv[3:])
