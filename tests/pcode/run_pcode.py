#!/usr/bin/env python3
"""The p-code machine through the staged runner: linking failures, shared
globals, modules loaded on demand along the load path, damaged files,
WHENEVER against real runtime errors, deep recursion and the -r listing.

usage: run_pcode.py TOVASM STAGE [CASE...]

Expected message texts are read from the staged compiled message file with
the tests' own decoder (tests/lib/tovtest.py).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, msg, run, run_cases, start  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE = sys.argv[1:3]
WORK = start(TOVASM, STAGE, "tov-pcode-")


def stop(module, line, status, *args):
    """What an error stop writes: -1314 with the place, then the status."""
    return tovtest.stop(module + ".4gl", line, status, *args)


def put(name, listing, subdir=""):
    d = os.path.join(WORK, subdir)
    os.makedirs(d, exist_ok=True)
    ext = ".pzx" if listing.lstrip().startswith("directory") else ".pzm"
    return assemble_text(name, listing, ext, into=d)


# Writing a value on the standard output: a record per value, no delimiter.
OPEN = """    pushCon "out"
    pushCon ""
    pushCon "w"
    call0 channel_F_open_file
    pushCon "out"
    pushCon ""
    call0 channel_F_set_delimiter
"""


def out(push):
    return "    pushCon \"out\"\n%s    genList 1\n    call0 channel_F_write\n" % push


# A call whose counts differ from the function's declaration.
@case
def call_counts():
    prog = put("counts", """module b
      function P_main 0 0
        pushInt 1
        call1 f 1 1
        ret
      end
    end
    module a
      function f 2 1
        retAll 1
      end
    end
    """)
    check("count mismatch", run([prog]), (255, "", "ERROR(-5000):" + msg(-5000, "b", "a.f(2,1)", "f(1,1)")))
    prog = put("ccounts", """module c
      function P_main 0 0
        call0 length 2 0
        ret
      end
    end
    """)
    check("builtin count mismatch", run([prog]),
          (255, "", "ERROR(-5000):" + msg(-5000, "c", "<extern C>.length(1,1)", "length(2,0)")))


# Globals: shared by name across modules; another type is fatal.
@case
def shared_globals():
    prog = put("globals", """module a
      global g INTEGER
      function seta 0 0
        pushGlb g
        pushInt 41
        assF
        ret
      end
    end
    module b
      global g INTEGER
      function P_main 0 0
    %s    call0 seta
        pushGlb g
        pushGlb g
        pushInt 1
        oper rts_Op2Pl
        assF
    %s    ret
      end
    end
    """ % (OPEN, out("    pushGlb g\n")))
    check("shared global", run([prog]), (0, "42\n", ""))
    prog = put("clash", "module a\n global g INTEGER\nend\nmodule b\n global g CHAR(10)\nend\n")
    check("global of another type", run([prog]),
          (255, "", "d1:0 d2:0 s1:4 s2:11\n" + "ERROR(-1337):" + msg(-1337, "g")))


# A program file: its modules come on demand, the program's directory
# first, then the directories of TOVLDPATH.
@case
def program_file():
    put("main", """module main
      function P_main 0 0
    %s    call0 greet 0 0
    %s    ret
      end
    end
    """ % (OPEN, out("    pushCon \"main done\"\n")), "prog")
    put("greet", """module greet
      function greet 0 0
    %s    ret
      end
    end
    """ % out("    pushCon \"from the load path\"\n"), "lib")
    put("greet", """module greet
      function greet 0 0
    %s    ret
      end
    end
    """ % out("    pushCon \"from the program's directory\"\n"), "prog2")
    prog = put("prog", "directory\n P_main main 0 0\n greet greet 0 0\nend\n", "prog")
    check("on demand along TOVLDPATH", run([prog], TOVLDPATH="/nonexistent:" + os.path.join(WORK, "lib")),
          (0, "from the load path\nmain done\n", ""))
    check("module not found", run([prog])[0::2], (255, "ERROR(-5006):" + msg(-5006, "greet.pzm")))
    subprocess.run(["cp", os.path.join(WORK, "prog", "main.pzm"), os.path.join(WORK, "prog", "prog.pzx"),
                    os.path.join(WORK, "prog2")], check=True)
    check("program's directory before TOVLDPATH",
          run([os.path.join(WORK, "prog2", "prog.pzx")], TOVLDPATH=os.path.join(WORK, "lib")),
          (0, "from the program's directory\nmain done\n", ""))


# Damaged files end with a loader error, never a crash.
@case
def damaged_files():
    good = open(put("good", "module good\n function P_main 0 0\n  ret\n end\nend\n"), "rb").read()
    cut = os.path.join(WORK, "cut.pzm")
    with open(cut, "wb") as f:
        f.write(good[:-1])  # without the module's end section
    check("truncated file", run([cut]), (255, "", "ERROR(-5004):" + msg(-5004, cut)))
    badjump = os.path.join(WORK, "badjump.pzm")
    with open(badjump, "wb") as f:
        f.write(good.replace(b"\x02\x01\x00\x1d", b"\x02\x01\x00\x1e"))  # ret becomes a jump off the end
    code, o, err = run([badjump])
    check("code check", (code, err.startswith("ERROR(-5012):")), (255, True))


# WHENEVER against real runtime errors: a channel that is not open (error,
# class 4) and a division by zero (expression error, class 16).
WRITE_BAD = "    pushCon \"nowhere\"\n    pushCon \"x\"\n    genList 1\n    call0 channel_F_write\n"
DIVIDE = "    pushInt 1\n    pushInt 0\n    oper rts_Op2Di\n    call0 rts_OpPop\n"


def whenever(name, rows, failing):
    body = OPEN + rows + "    line 5\n" + failing + "    line 6\n" + out("    pushGlb status\n") + "    ret\n"
    body += "  lab:\n" + out("    pushCon \"label\"\n") + "    ret\n"
    return put(name, "module %s\n  global status INTEGER\n  function P_main 0 0\n%s  end\nend\n" % (name, body))


@case
def whenever_rows():
    check("ERROR CONTINUE", run([whenever("w1", "    whenever ERROR CONTINUE\n", WRITE_BAD)]), (0, "-2004\n", ""))
    check("ANY ERROR GOTO", run([whenever("w2", "    whenever ANYERROR GOTO lab\n", DIVIDE)]), (0, "label\n", ""))
    check("expression error is no ERROR", run([whenever("w3", "    whenever ERROR CONTINUE\n", DIVIDE)]),
          (255, "", stop("w3", 5, -1202)))
    check("ANY ERROR CONTINUE", run([whenever("w4", "    whenever ANYERROR CONTINUE\n", DIVIDE)]), (0, "-1202\n", ""))
    check("error without WHENEVER", run([whenever("w5", "", WRITE_BAD)]), (255, "", stop("w5", 5, -2004)))


# Endless recursion: a runtime error, not a crash.
@case
def deep_recursion():
    prog = put("deep", """module deep
      function r 0 0
        line 3
        call0 r
        ret
      end
      function P_main 0 0
        call0 r
        ret
      end
    end
    """)
    check("deep recursion", run([prog]), (255, "", stop("deep", 3, -5013)))


def row(label, mnemonic, operand, code):
    head = "%-7s%-10s%s" % (label, mnemonic, operand)
    return "%-60s%s\n" % (head, "".join(" %02x" % b for b in code))


# The listing of -r: module tables, then each function.
@case
def listing_of_r():
    prog = put("lst", """module lst
      data total INTEGER
      function f 1 1
        arg n SMALLINT
        whenever ERROR STOP
        popArg n
      top:
        pushLoc n
        pushCon "ab"
        oper rts_Op2Lt
        *jpz top
        pushLoc n
        retAll 1
      end
    end
    """)
    with open(os.path.join(WORK, "lst.4gl"), "w") as f:
        f.write("function f(n)\nend function\n")
    code, listing, err = run(["-r", prog])
    want = ("Module lst\nNumber of types:\t2\n\t0\tINTEGER\ts:4\n\t1\tSMALLINT\ts:2\n"
            "Number of constants:\t1\nNumber of modul/local data:\t1\n\ttotal\tINTEGER\n"
            "Number of functions:\t0\n"
            "-->f\nNumber of modul/local data:\t1\n\tn\tSMALLINT\n"
            "  -ExeptionTable: 1\n\tip from:0000 cl:2 arg:0 STOP\n"
            + row("", "popArg", "0000", [0x0b, 0, 0]) + row("l_3", "pushLoc", "??", [1, 0])
            + row("", "pushCon", "`ab'", [7, 0]) + row("", "oper", "rts_Op2Lt(2)", [0x1a, 17])
            + row("", "*jpz", "l_3", [0x22, 0xf8]) + row("", "pushLoc", "??", [1, 0])
            + row("", "retAll", "01", [0x1b, 1]))
    check("listing", (code, listing.startswith("Globals\n"), listing[listing.index("Module lst"):], err),
          (0, True, want, ""))


run_cases("all p-code runner cases passed", sys.argv[3:])
