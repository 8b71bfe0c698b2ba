#!/usr/bin/env python3
"""A staged program that opens windows, shows a form and texts, run with
the project's Tk front end for real: the runner on a front end over its
standard streams (TOVGUI=2), wish with the front-end script under Xvfb on
the other end. This script relays the runner's lines to wish and, before
the runner's last line, has the script dump its widget tree, which shows
what the windows and the form became.

    wish_programs.py TOVASM STAGE [CASE...]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, environment, fail, run_cases, start  # noqa: E402
from wishrun import wish_on_xvfb  # noqa: E402
from needtools import have  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-screen-wish-")

FORM = r"""DATABASE formonly
SCREEN
{
 Name [f1          ]
 City [f2      ]
 ----------------
 Rows [r1  ]
      [r1  ]
}
END
ATTRIBUTES
f1 = formonly.name TYPE CHAR;
f2 = formonly.city TYPE CHAR;
r1 = formonly.qty TYPE INTEGER;
END
"""

PROGRAM = r"""version 5
module shown
  function P_main 0 0
    pushCon "cust"
    pushCon "cust"
    call0 rts_formOpen
    pushCon "cust"
    genList 0
    call0 rts_formDisplay
    pushCon "Customers"
    genList 1
    pushInt 1
    pushInt 2
    genList 0
    call0 rts_displayAt
    pushCon "w"
    pushInt 12
    pushInt 10
    pushInt 6
    pushInt 40
    pushInt 8
    pushInt 0
    genList 2
    call0 window_F_open
    pushCon "inside the window"
    genList 1
    pushInt 2
    pushInt 3
    genList 0
    call0 rts_displayAt
    pushCon "a message"
    genList 1
    genList 0
    call0 rts_message
    pushCon "an error"
    genList 1
    genList 0
    call0 rts_error
    ret
  end
end
"""


@case
def windows_and_form():
    if not have("Xvfb", "wish"):
        return
    forms = os.path.join(WORK, "forms")
    os.mkdir(forms)
    with open(os.path.join(forms, "cust.per"), "w") as f:
        f.write(FORM)
    subprocess.run([os.path.join(STAGE, "bin", "tovform"), "-s", "cust.per"], cwd=forms,
                   env=environment(), check=True, capture_output=True)
    prog = assemble_text("shown", PROGRAM)
    shown = None
    with wish_on_xvfb(STAGE, [prog], WORK, TOVGUI="2", DBPATH=forms, USERNAME="tester") as pair:
        sent = []
        for raw in pair.runner.stdout:
            line = raw.decode("latin-1")
            if line.startswith("TaskClose"):
                shown = pair.dump_tree(os.path.join(WORK, "tree"))
            sent.append(line)
            pair.send(raw)
        check("runner exit status", pair.runner_ended(), (0, ""))
        code, tcl_errors = pair.wish_ended()
        check("wish exit status", code, 0)
        for text in ("invalid command name", "wrong # args", "can't read", "bad window", "error"):
            if text in tcl_errors:
                fail("wish: %s" % tcl_errors)
                break
    if shown is None:
        fail("no widget tree; the runner sent:\n" + "".join(sent))
        return
    for want in [
        "    w_screen Frame at=0,0,25,80",
        "      form Frame at=2,0,5,20",
        "      t2_0 Label at=2,0,, text={ Name}",
        "      t3_0 Label at=3,0,, text={ City}",
        "      line4_1 Frame at=4,1,0,16",
        "      f_f1_2 Entry at=2,7,,",
        "      f_r1_6 Entry at=6,7,,",
        "      t0_1 Label at=0,1,, text=Customers",
        "    w_w Frame at=11,9,6,40",
        "      t1_2 Label at=1,2,, text={inside the window}",
        "      message Label at=1,0,, text={a message}",
        "  err Label text={an error}",
    ]:
        if want not in shown:
            fail("not in the widget tree: %r\n%s" % (want, shown))


run_cases("screen programs on the Tk front end passed", sys.argv[3:])
