#!/usr/bin/env python3
"""The front-end extension builtins in a staged program whose front end
is this script on the runner's standard streams (TOVGUI=2). The peer
keeps the Tcl variables that the program sets, answers Retrieve from
them, and sends a key answer whenever the program says it waits for one;
the program sends every result back with tov_uisendcommand, so each
arrives as "catch { value }".

    febuiltins_peer.py TOVASM STAGE [CASE...]
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from frontpeer import FrontEndPeer  # noqa: E402
from listing import quote  # noqa: E402
from tovtest import assemble_text, case, check, environment, run_cases, start  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-febuiltins-")
TOVRUN = os.path.join(STAGE, "bin", "tovrun")

SCRIPT = "# extra procedures\nproc hello {} {\n  return hi\n}\n"

# The key answers, one per "wait" of the program, and what the program
# sends back after each: tov_getkey's code, then the last events.
KEYS = ["key F1", "nextfield f_name_3_12 5", "arraygoto 7"]


def call(name, *args, results=0):
    out = []
    for a in args:
        out.append("pushInt %d" % a if isinstance(a, int) else "pushCon " + quote(a))
    return out + ["call%d %s" % (results, name)]


def send_back(name, *args):
    """A builtin's result sent to the front end as a command."""
    return call(name, *args, results=1) + ["call0 tov_uisendcommand"]


def wait_key(n):
    return call("tov_uisendcommand", "wait %d" % n) + send_back("tov_getkey")


STEPS = [
    call("tov_uisendsource", "ext.tcl"),
    call("tov_uisendsource", os.path.join(WORK, "ext.tcl")),  # the same name: not again
    call("tov_uisendcommand", "puts {a $b [c]}"),
    call("button_F_init") + call("button_F_create", "Help me", "f1"),
    send_back("tov_uiretrieve", "greeting"),
    send_back("tov_uiretrieve", "nosuch"),
    call("tov_setsize", 100, 30) + call("tov_settitle", "Orders $1"),
    wait_key(0),
    wait_key(1) + send_back("tov_button_x") + send_back("tov_button_y")
    + send_back("tov_button_field"),
    wait_key(2) + send_back("tov_scrollbarcurr"),
    call("tov_uisendsource", "nosuch.tcl"),
]


def program():
    body = ["version 5", "module fe", "  function P_main 0 0"]
    for n, step in enumerate(STEPS):
        body.append("    line %d" % (n + 1))
        body += ["    " + s for s in step]
    return "\n".join(body + ["    ret", "  end", "end", ""])


@case
def builtins_on_the_peer():
    with open(os.path.join(WORK, "ext.tcl"), "w") as f:
        f.write(SCRIPT)
    prog = assemble_text("fe", program())
    variables = {"greeting": "hello world"}

    def reply(line):
        m = re.match(r"set (\S+) (.*)$", line)
        if m:
            variables[m.group(1)] = m.group(2)
        m = re.match(r"Retrieve \d+ (\S+)$", line)
        if m:
            value = variables.get(m.group(1))
            return "error\n" if value is None else "retrieve %s\n" % value
        m = re.match(r"catch \{ wait (\d+) \}$", line)
        if m:
            return KEYS[int(m.group(1))] + "\n"
        return None

    peer = FrontEndPeer([TOVRUN, prog], environment(), cwd=WORK)
    try:
        lines, rc, err = peer.serve(reply)
    finally:
        peer.kill()
    pid = peer.pid
    check("the connection", [l.split()[0] for l in lines[:3]], ["GuiConfig", "ScreenSize",
                                                                 "TaskOpen"])
    got = [l for l in lines[3:] if not l.startswith(("WindowOpen", "TaskClose"))]
    check("the lines", got, [
        # The script once: asked, marked, sent as one command.
        "Retrieve %d ext.tcl_loaded" % pid,
        "set ext.tcl_loaded 1",
        "proc hello {} {;  return hi;}",
        "Retrieve %d ext.tcl_loaded" % pid,
        "catch { puts {a $b [c]} }",
        "ButtonFrameCreate",
        'ButtonCreate F1 "Help me"',
        "Retrieve %d greeting" % pid,
        "catch { hello world }",
        "Retrieve %d nosuch" % pid,
        "catch {  }",
        "ScreenSize 30 100",
        "TaskOpen %d %d fe" % (pid, pid),  # the screen drawn again at its new size
        'ScreenTitle "Orders \\$1"',
        "catch { wait 0 }",
        "catch { 3000 }",
        "catch { wait 1 }",
        "catch { 4001 }",
        "catch { 5 }",
        "catch { 13 }",
        "catch { f_name }",
        "catch { wait 2 }",
        "catch { 4004 }",
        "catch { 7 }",
        "Retrieve %d nosuch.tcl_loaded" % pid,
        # The missing file fails the link: what was buffered is dropped
        # and the runner says goodbye past the buffer.
        "set dummy 0",
    ])
    # A script that cannot be read stops the program with its error.
    check("exit status", rc, 255)
    check("the stop's number", "FORMS statement error number -1406." in err, True)


run_cases("front-end builtins with a peer passed", sys.argv[3:])
