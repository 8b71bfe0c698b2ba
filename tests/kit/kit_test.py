#!/usr/bin/env python3
"""The link kit of the staged install tree, used as a site would use it.

usage: kit_test.py TOVASM STAGE CC CXX LINKFLAGS [CASE...]

A custom runner is built from the kit with a user C function table
written in C (tests/kit/site/usertab.c) and runs an assembled program that
calls those functions (also with only one of the site's two tables
defined); a program translated to C by hand
(tests/kit/site/translated.cpp) is linked with wen0 instead of the runner's
main object. Expected message texts come from the staged compiled message
file, read with the tests' own decoder (tests/lib/tovtest.py).
"""
import datetime
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, msg, run_cases, start, stop  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE, CC, CXX = sys.argv[1:5]
FLAGS = shlex.split(sys.argv[5]) if len(sys.argv) > 5 else []
CASES = sys.argv[6:]
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
LIB = os.path.join(STAGE, "lib")
INCLUDE = os.path.join(STAGE, "include")
WORK = start(TOVASM, STAGE, "tov-kit-")


def sh(cmd):
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError("failed: %s\n%s%s" % (" ".join(cmd), p.stdout, p.stderr))
    return p.stdout


def run(cmd):
    """A program of the kit (cmd[0]) run with its arguments."""
    return tovtest.run(cmd[1:], runner=cmd[:1], ASAN_OPTIONS="detect_leaks=0")


def defined(path):
    """Global symbols that an object or archive defines."""
    out = sh(["nm", "-g", "--defined-only", "--format=posix", path])
    return {line.split()[0] for line in out.splitlines() if len(line.split()) >= 2}


kit = {n: os.path.join(LIB, n) for n in ("libtovrt.a", "tovrun.o", "wen0.o")}


# What the kit holds: the run-time library without any process entry and
# without a definition of the C library's mmap, the runner's main object,
# wen0 and the interface header.
@case
def kit_contents():
    for path in list(kit.values()) + [os.path.join(INCLUDE, "runtime", "cfunc.h")]:
        check("kit holds " + os.path.relpath(path, STAGE), os.path.exists(path), True)
    library = defined(kit["libtovrt.a"])
    check("library defines neither main nor mmap", sorted({"main", "mmap", "mmap64"} & library), [])
    check("entries", ("main" in defined(kit["tovrun.o"]), "main" in defined(kit["wen0.o"])), (True, True))


# --- a custom runner with the site's C functions ---------------------------------
def custom_runner(name, source, defines=()):
    """A runner linked from the kit with the site's tables in the C file source."""
    obj = os.path.join(WORK, name + ".o")
    sh([CC, "-std=c11", "-Wall", "-Wextra", "-Werror", "-I", INCLUDE] + list(defines)
       + ["-c", source, "-o", obj] + FLAGS)
    exe = os.path.join(WORK, name)
    sh([CXX, obj, kit["tovrun.o"], kit["libtovrt.a"], "-o", exe, "-ldl"] + FLAGS)
    return exe


usertab = os.path.join(HERE, "usertab.c")
day = (datetime.date(1899, 12, 31) + datetime.timedelta(days=45001)).strftime("%m/%d/%Y")
user_output = "42|\n[ab     ]|abcd|1003|0|%d|\n42|2.50|2.50|12.34|%s|\n" % (-1214, day)


def myrun():
    """The runner with both of the site's tables, built once."""
    exe = os.path.join(WORK, "myrun")
    return exe if os.path.exists(exe) else custom_runner("myrun", usertab)


def usercall():
    """The program that calls the site's functions."""
    return assemble_text("usercall", open(os.path.join(HERE, "usercall.lst")).read())


@case
def user_functions():
    program = usercall()
    check("user functions", run([myrun(), program]), (0, user_output, ""))
    # The shipped runner has no such functions: the program does not link.
    code, out, err = run([os.path.join(STAGE, "bin", "tovrun"), program])
    check("shipped runner", (code, out, msg(-1338, "c_sum") in err), (1, "", True))


# A site may define either table alone: the kit's empty one stands in for
# the other, without a second definition at link time.
@case
def one_table_alone():
    program = usercall()
    check("site functions alone", run([custom_runner("funcrun", usertab, ["-DSITE_FUNCTIONS_ONLY"]), program]),
          (0, user_output, ""))
    data_only = os.path.join(WORK, "dataonly.c")
    with open(data_only, "w") as f:
        f.write('#include "runtime/cfunc.h"\n\nUsrData usrData[] = {{0, 0}};\n')
    code, out, err = run([custom_runner("datarun", data_only), program])
    check("site globals alone", (code, out, msg(-1338, "c_sum") in err), (1, "", True))


# A C function that pops more than it was given: the stack's internal
# error, turned by the runner into runtime error -1910 at the 4GL line.
@case
def pop_underflow():
    under = assemble_text("under", """version 5
    builtin c_underflow -1 0
    module under
      function P_main 0 0
        line 2
        pushInt 5
        call0 c_underflow 1 0
        ret
      end
    end
    """)
    check("pop underflow", run([myrun(), under]),
          (255, "", stop("under.4gl", 2, -1910, "r_stack(124)")))


# tov_fatal from a C function: the error stop at the C function's place.
@case
def tov_fatal():
    fatal = assemble_text("fatal", """version 5
    builtin c_fatal 1 0
    module fatal
      function P_main 0 0
        pushInt -2004
        call0 c_fatal
        ret
      end
    end
    """)
    check("tov_fatal", run([myrun(), fatal]),
          (255, "", "usertab.c(42):-2004\n" + msg(-1312, -2004) + msg(-1314, "usertab.c", 42) + msg(-2004)))


# --- a program translated to C, linked with wen0 ----------------------------------------
@case
def translated():
    obj = os.path.join(WORK, "translated.o")
    sh([CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I", INCLUDE, "-c",
        os.path.join(HERE, "translated.cpp"), "-o", obj] + FLAGS)
    translated = os.path.join(WORK, "translated")
    sh([CXX, obj, kit["wen0.o"], kit["libtovrt.a"], "-o", translated, "-ldl"] + FLAGS)

    common = ("after a warning: 7|\nafter an error: -2004|\n"
              "back from nest(10) at translated.4gl(1)|\nreport callback: nest|\n")
    check("translated", run([translated]),
          (0, common + "back in main at translated.4gl(1)|\nleft main at ??(0)|\n", ""))
    # 300 nested calls: the error names the innermost call's file and line.
    check("translated error", run([translated, "deep"]),
          (255, common, stop("nest.4gl", 300, -2004)))
    check("translated 1320", run([translated, "count"]),
          (255, common, stop("nest.4gl", 3, -1320)))
    # Only the newest 256 positions are kept; leaving every call brings the
    # ring back to its first frame, which call 255 of nest overwrote.
    check("translated ring", run([translated, "wrap"]),
          (0, common + "back in main at nest.4gl(256)|\nleft main at nest.4gl(255)|\n", ""))


run_cases("all kit cases passed", CASES)
