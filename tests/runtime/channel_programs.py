#!/usr/bin/env python3
"""Channels in programs run by the staged runner, against files made and
read independently by Python.

usage: channel_programs.py TOVASM STAGE SOURCE_DIR [CASE...]

A program copies records (a CHAR(20000), a VARCHAR(255), a CHAR(20000))
from one channel to another. Python writes the input in the record format
(every value followed by the delimiter, backslash before backslash,
newline and delimiter) and predicts the output from its own reading of the
input and the rules of the variables' types; the runner's output must match
byte for byte. Inputs and outputs are files, the standard output and pipes
to and from real commands (cat, sort, wc).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble, assemble_text, case, check, run_cases, start  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE, SOURCE = sys.argv[1:4]
HERE = os.path.join(SOURCE, "tests", "runtime", "channel_programs")
WORK = start(TOVASM, STAGE, "tov-cha-")


def encode(values, delim):
    """One record: each value escaped and followed by the delimiter."""
    out = bytearray()
    for v in values:
        for ch in v:
            if ch in b"\\\n" or (delim and ch == delim[0]):
                out += b"\\"
            out.append(ch)
        out += delim
    return bytes(out) + b"\n"


def decode(data, delim):
    """The records of a text: lists of fields."""
    records, fields, field, raw = [], [], bytearray(), 0
    i, started = 0, False
    while i < len(data):
        ch = data[i]
        i += 1
        started = True
        if ch == 0x5C and i < len(data):          # backslash: next one literally
            field.append(data[i])
            raw += 2
            i += 1
        elif ch == 0x0A:                          # end of the record
            if raw:
                fields.append(bytes(field))
            records.append(fields)
            fields, field, raw, started = [], bytearray(), 0, False
        elif delim and ch == delim[0]:
            fields.append(bytes(field))
            field, raw = bytearray(), 0
        else:
            field.append(ch)
            raw += 1
    if started:                                   # a last line without newline
        if raw:
            fields.append(bytes(field))
        records.append(fields)
    return records


def as_char(v, size):
    """A text in a CHAR(size) and written back: cut, trailing blanks
    dropped (one blank left of an all-blank text), empty when NULL."""
    if not v:
        return b""
    v = v[:size]
    clipped = v.rstrip(b" ")
    return clipped if clipped else b" "


def as_varchar(v, size):
    return v[:size] if v else b""


def expected(data, in_delim, out_delim):
    out = b""
    for fields in decode(data, in_delim):
        a, b, c = (fields + [None] * 3)[:3]
        out += encode([as_char(a, 20000), as_varchar(b, 255), as_char(c, 20000)], out_delim)
    return out


def run(args, program=None, **extra):
    """The copying program (or program) run by the staged runner; its
    output as bytes."""
    return tovtest.run([program or copy_program()] + args, text=False, LC_ALL="C", **extra)


def path(name):
    return os.path.join(WORK, name)


def copy_program():
    return assemble(os.path.join(HERE, "copy.lst"), path("copy.pzx"))


# Values that exercise every rule: escapes, values with newlines (written
# as continuation lines), long values far beyond 4096 bytes, blanks.
long_a, long_b = b"L" * 5000, bytes(range(33, 127)) * 160
records = [
    [b"plain", b"two", b"three"],
    [b"a|b", b"back\\slash", b"end\\"],
    [b"multi\nline", b"x\n\ny", b"\n"],
    [long_a, b"short", long_b],
    [b"   ", b"  kept  ", b"trailing   "],
    [b"", b"", b""],
    [b"only one"],
    [b"four", b"of", b"them", b"extra"],
    [long_a + b"|" + long_a, b"v" * 300, b"cut"],
]
text = b"".join(encode(r, b"|") for r in records)
# Hand-made lines: an empty line, a continuation with nothing before it,
# and a last line without a newline.
text += b"\n" + b"\\\nstarts with newline|\n" + b"no|newline|at end"
open(path("in.txt"), "wb").write(text)


# File to file, the delimiter kept.
@case
def file_to_file():
    check("file to file: exit", run(["file", path("in.txt"), "file", path("out.txt"), "|", "|"]), (0, b"", ""))
    check("file to file", open(path("out.txt"), "rb").read(), expected(text, b"|", b"|"))


# File to the standard output with another delimiter, and with none.
@case
def to_stdout():
    for delim in (b",", b" ", b""):
        code, out, err = run(["file", path("in.txt"), "file", "", "|", delim.decode()])
        check("to stdout with %r" % delim, (code, out, err), (0, expected(text, b"|", delim), ""))


# Records without newlines, for commands that see physical lines.
flat = [r for r in records if not any(b"\n" in v for v in r)]
flat_text = b"".join(encode(r, b"^") for r in flat)
open(path("flat.txt"), "wb").write(flat_text)


# Read through a pipe from cat, written through a pipe into sort (only
# records without newlines: sort orders physical lines).
@case
def cat_to_sort():
    check("cat to sort: exit", run(["pipe", "cat " + path("flat.txt"), "pipe", "sort > " + path("sorted.txt"), "^", "|"]),
          (0, b"", ""))
    want_lines = sorted(expected(flat_text, b"^", b"|").splitlines(keepends=True))
    check("cat to sort", open(path("sorted.txt"), "rb").read(), b"".join(want_lines))


# Into wc: the count of physical lines, continuation lines included.
@case
def into_wc():
    check("into wc", run(["file", path("in.txt"), "pipe", "wc -l", "|", "|"]),
          (0, b"%d\n" % expected(text, b"|", b"|").count(b"\n"), ""))


# A runner started with its standard input and output closed: the
# commands of its pipes still get their pipes as their standard input and
# output (read from cat, written into cat).
@case
def closed_streams():
    closed = ["sh", "-c", 'exec "$@" <&- >&-', "sh", tovtest.TOVRUN]
    check("closed streams: exit",
          tovtest.run([copy_program(), "pipe", "cat " + path("flat.txt"), "pipe", "cat > " + path("copied.txt"),
                       "^", "|"], runner=closed, text=False, LC_ALL="C"), (0, b"", ""))
    check("closed streams: through both pipes", open(path("copied.txt"), "rb").read(),
          expected(flat_text, b"^", b"|"))


# A runner started with some of 0, 1 and 2 closed, whose program opens a
# file channel and DISPLAYs around its write: the file gets only what the
# program wrote into it, DISPLAY goes to the standard output when there is
# one, and nothing fails. Both the runner and one linked from the kit.
SHOWN = "shown", """version 5
module shown
  function P_main 0 0
    line 1
    pushCon "out"
    pushInt 1
    call1 arg_val
    pushCon "w"
    call0 channel_F_open_file
    pushCon "before"
    genList 1
    call0 rts_display
    pushCon "out"
    pushCon "kept"
    genList 1
    call0 channel_F_write
    pushCon "after"
    genList 1
    call0 rts_display
    pushCon "out"
    call0 channel_F_close
    ret
  end
end
"""


@case
def some_standard_streams_closed():
    shown = assemble_text(*SHOWN)
    for runner in (tovtest.TOVRUN, os.path.join(STAGE, "bin", "tovrun-sqlite")):
        for closing in ("<&- >&-", "<&- >&- 2>&-", ">&-", "<&-", "2>&-", ">&- 2>&-"):
            name = "%s %s" % (os.path.basename(runner), closing)
            if os.path.exists(path("shown.txt")):
                os.remove(path("shown.txt"))
            wrapped = ["sh", "-c", 'exec "$@" ' + closing, "sh", runner]
            code, out, err = tovtest.run([shown, path("shown.txt")], runner=wrapped, text=False)
            display = b"" if ">&-" in closing.split() else b"before\nafter\n"
            check(name + ": exit and output", (code, out, err), (0, display, ""))
            check(name + ": the file", open(path("shown.txt"), "rb").read(), b"kept|\n")
    # Sizes, whose output is their result, still say that a closed standard
    # output could not be written, although nothing else writes into it.
    code, out, err = tovtest.run(["-s", shown], runner=["sh", "-c", 'exec "$@" >&-', "sh", tovtest.TOVRUN])
    check("sizes to a closed output", (code, err.startswith("SYS ERROR(-5101):Bad file descriptor")),
          (255, True))


# A command that is not there: the shell's complaint, no records, no stop.
@case
def missing_command():
    code, out, err = run(["pipe", "no_such_command_here", "file", path("none.txt"), "|", "|"])
    check("missing command", (code, open(path("none.txt"), "rb").read(), "not found" in err), (0, b"", True))


# A read that fails still leaves its one result, so that WHENEVER sees the
# error instead of a wrong result count.
@case
def read_error():
    program = assemble_text("readerr", """version 5
    module readerr
      global status INTEGER
      function P_main 0 0
        local v INTEGER
        local r INTEGER
        local s INTEGER
        whenever ERROR CONTINUE
        line 3
        pushLoc r
        pushCon "never opened"
        pushLoc v
        genList 1
        call1 channel_F_read
        assF
        pushLoc s
        pushGlb status
        assF
        pushCon "out"
        pushCon ""
        pushCon "w"
        call0 channel_F_open_file
        pushCon "out"
        pushLoc r
        pushLoc s
        genList 2
        call0 channel_F_write
        ret
      end
    end
    """)
    check("read error under WHENEVER", run([], program), (0, b"0|-2006|\n", ""))


run_cases("all channel program cases passed", sys.argv[4:])
