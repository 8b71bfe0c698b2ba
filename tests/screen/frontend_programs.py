#!/usr/bin/env python3
"""Windows and forms of staged programs on the front end: a program run by
the staged tovrun with a front end on its standard streams (TOVGUI=2, this
script reading the command lines), the lines checked one by one and parsed
by tclsh into the words their templates promise; and tov_strtosend's
quoting of every byte decoded by tclsh.

    frontend_programs.py TOVASM STAGE [CASE...]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, environment, fail, run_cases, start  # noqa: E402
from needtools import need  # noqa: E402

need("tclsh")  # every case reads the lines back as Tcl does
TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-screen-fe-")
TOVRUN = os.path.join(STAGE, "bin", "tovrun")

FORM = r"""DATABASE formonly
SCREEN
{
\gp--------------q\g
\g|\g Name [f1    ]\g|\g
\gb--------------d\g
a --- b   list [l1]
               [l1]
}
END
ATTRIBUTES
f1 = formonly.name TYPE CHAR;
l1 = formonly.l TYPE CHAR;
END
"""

PROGRAM = r"""version 5
module fe
  function P_main 0 0
    line 1
    pushCon "cust"
    pushCon "cust"
    call0 rts_formOpen
    pushCon "cust"
    genList 0
    call0 rts_formDisplay
    line 2
    pushCon "w"
    pushInt 3
    pushInt 30
    pushCon "cust"
    pushInt 8
    pushInt 0
    pushInt 7
    pushInt 0x14
    genList 4
    call0 window_F_openwithform
    line 3
    pushCon "at \"3,2\""
    genList 1
    pushInt 3
    pushInt 2
    genList 0
    call0 rts_displayAt
    pushCon "msg"
    genList 1
    pushInt 3
    pushInt 0x20
    genList 2
    call0 rts_message
    pushCon "err; [x]"
    genList 1
    genList 0
    call0 rts_error
    line 4
    pushCon "w"
    call0 window_F_close
    pushCon "w"
    call0 window_F_current
    ret
  end
end
"""

EXPECTED = [
    "WindowOpen screen 0 0 25 80 0 White 0 0 0 0",
    'FormDisplay cust 0 2 19 5 0 ""',
    "DisplayLine 2 0 15",
    "DisplayLabel 2 15 \" \"       ",
    "DisplayLabel 3 2 \"Name\"       ",
    "DisplayLine 4 0 15",
    "DisplayLabel 4 15 \" \"       ",
    "DisplayLabel 5 0 \"a \"       ",
    "DisplayLine 5 2 3",
    "DisplayLabel 5 5 \" b\"       ",
    "DisplayLabel 5 10 \"list\"       ",
    "DisplayBox 2 15 2 0 White",
    "DisplayBox 2 0 2 0 White",
    "EntryCreate f1_3 3 8 6 Entry White 0 0 0 0 0 0 \\  \\  \\ ",
    "EntryCreate l1_5 5 16 2 Entry White 0 0 0 0 0 0 \\  \\  \\ ",
    "EntryCreate l1_6 6 16 2 Entry White 0 0 0 0 0 0 \\  \\  \\ ",
    "WindowOpen w 2 29 8 19 1 Cyan 1 7 24 2",
    'FormDisplay w 0 2 19 5 0 ""',
    "DisplayLine 2 0 15",
    "DisplayLabel 2 15 \" \" Cyan 0 1 0 0 0 1",
    "DisplayLabel 3 2 \"Name\" Cyan 0 1 0 0 0 1",
    "DisplayLine 4 0 15",
    "DisplayLabel 4 15 \" \" Cyan 0 1 0 0 0 1",
    "DisplayLabel 5 0 \"a \" Cyan 0 1 0 0 0 1",
    "DisplayLine 5 2 3",
    "DisplayLabel 5 5 \" b\" Cyan 0 1 0 0 0 1",
    "DisplayLabel 5 10 \"list\" Cyan 0 1 0 0 0 1",
    "DisplayBox 2 15 2 0 White",
    "DisplayBox 2 0 2 0 White",
    "EntryCreate f1_3 3 8 6 Entry Cyan 0 1 0 0 0 1 \\  \\  \\ ",
    "EntryCreate l1_5 5 16 2 Entry Cyan 0 1 0 0 0 1 \\  \\  \\ ",
    "EntryCreate l1_6 6 16 2 Entry Cyan 0 1 0 0 0 1 \\  \\  \\ ",
    'DisplayAt 2 1 "at \\"3\\,2\\""       ',
    'DisplayMessage 1 "msg" White 0 0 1 0 0 1',
    'DisplayError 24 0 "err\\; \\[x\\]" White 0 1 0 0 0 1',
    "WindowClose w",
    "WindowSelect screen",
]

# Words of each command's line as its template gives them (the word count
# that tclsh must find).
TEMPLATE_WORDS = {}
with open(os.path.join(STAGE, "etc", "quant.res")) as f:
    for line in f:
        name, sep, value = line.partition("=")
        value = value.strip()
        if sep and value.startswith('"') and name.strip()[:1].isupper():
            TEMPLATE_WORDS[name.strip()] = len(value.strip('"').split())


def tclsh(name, script, data):
    """tclsh run on the Tcl script (written as name.tcl) with the bytes
    data as its standard input."""
    path = os.path.join(WORK, name + ".tcl")
    with open(path, "w") as f:
        f.write(script)
    return subprocess.run(["tclsh", path], input=data, capture_output=True)


def tcl_words(lines):
    """The word count of each line as Tcl parses it (-1 for a line that is
    not one complete command)."""
    script = ("fconfigure stdin -encoding iso8859-1\n"
              "while {[gets stdin line] >= 0} {\n"
              "  if {![info complete $line]} { puts -1; continue }\n"
              "  if {[catch {llength $line} n]} { puts -1 } else { puts $n }\n"
              "}\n")
    p = tclsh("words", script, ("\n".join(lines) + "\n").encode("latin-1"))
    p.check_returncode()
    return [int(x) for x in p.stdout.decode().split()]


def front_end_road(instructions="", what="front end"):
    forms = os.path.join(WORK, "forms")
    os.makedirs(forms, exist_ok=True)
    with open(os.path.join(forms, "cust.per"), "w") as f:
        f.write(FORM + instructions)
    subprocess.run([os.path.join(STAGE, "bin", "tovform"), "-s", "cust.per"], cwd=forms,
                   env=environment(), check=True, capture_output=True)
    prog = assemble_text("fe", PROGRAM)
    p = subprocess.run([TOVRUN, prog], input=b"", capture_output=True, cwd=WORK, timeout=30,
                       env=environment(TOVGUI="2", DBPATH=forms, TOVWINDOWID="5"))
    out = p.stdout.decode("latin-1").splitlines()
    err = p.stderr.decode("latin-1")
    check("front end: exit status", p.returncode, 255)
    check("front end: the error stop", "The window w is not open." in err, True)
    check("front end: the connection", [l.split()[0] for l in out[:3]],
          ["GuiConfig", "ScreenSize", "TaskOpen"])
    got = out[3:-2]
    # The error stop's message goes to the front end too, before the end.
    check("front end: the end", [l.split(" ", 2)[0::2] if l.startswith("tovErrorStop") else
                                 l.split()[:1] for l in out[-2:]],
          [["tovErrorStop", '"Program stopped at \\"fe.4gl\\"\\, line number 4." '
            '"FORMS statement error number -1147." "The window w is not open."'], ["TaskClose"]])
    out = out[:-2] + out[-1:]
    for i in range(max(len(got), len(EXPECTED))):
        g = got[i] if i < len(got) else None
        w = EXPECTED[i] if i < len(EXPECTED) else None
        if g != w:
            fail("%s line %d:\n  got  %r\n  want %r" % (what, i, g, w))
            break
    # A text without an attribute of its own leaves the seven attribute
    # codes of its template out.
    words = tcl_words(out)
    for line, n in zip(out, words):
        want = TEMPLATE_WORDS.get(line.split()[0])
        if n != want and not (line.startswith("Display") and n == want - 7):
            fail("tclsh reads %d words, the template has %s: %r" % (n, want, line))


@case
def strtosend_oracle():
    """Every byte from 1 to 255 (a trailing blank aside) through
    tov_strtosend, written to a file, read back as a quoted Tcl word."""
    texts = [bytes(range(b, min(b + 32, 256))) for b in range(1, 256, 32)]
    texts.append(b"a\nb$c")
    body = ["version 5", "module q", "  function P_main 0 0"]
    for t in texts:
        lit = "".join("\\x%02x" % c for c in t)
        body += ['    pushCon "%s"' % lit, "    call1 tov_strtosend", "    genList 1",
                 "    call0 rts_display"]
    body += ["    ret", "  end", "end", ""]
    prog = assemble_text("quote", "\n".join(body))
    p = subprocess.run([TOVRUN, prog], capture_output=True, cwd=WORK, env=environment(),
                       timeout=30)
    check("strtosend: exit status", (p.returncode, p.stderr.decode("latin-1")), (0, ""))
    quoted = p.stdout.split(b"\n")[:-1]
    check("strtosend: one line per text", len(quoted), len(texts))
    # Each line as the double-quoted word of a Tcl command.
    decode = ("fconfigure stdin -translation binary -eofchar {}\n"
              "fconfigure stdout -translation binary\n"
              "while {[gets stdin line] >= 0} {\n"
              "  if {[catch {eval \"string cat \\\"$line\\\"\"} v]} { puts ERROR; continue }\n"
              "  puts [binary encode hex [encoding convertto iso8859-1 $v]]\n"
              "}\n")
    p = tclsh("decode", decode, b"\n".join(quoted) + b"\n")
    check("strtosend: tclsh", p.stderr.decode("latin-1"), "")
    decoded = [bytes.fromhex(x) for x in p.stdout.decode().split()]
    # Byte 25 is the dialogs' fill character, a blank by default.
    check("strtosend: decoded", decoded, [t.replace(b"\x19", b" ") for t in texts])


@case
def front_end_lines():
    front_end_road()


# The front end draws fields as entries without delimiters: a form with
# any DELIMITERS text gives the same lines.
@case
def delimiters():
    for text in ("", " ", "|", "<<>>"):
        front_end_road('INSTRUCTIONS\nDELIMITERS "%s"\n' % text, "front end with DELIMITERS %r" % text)


run_cases("screen front-end programs passed", sys.argv[3:])

