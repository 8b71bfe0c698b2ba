#!/usr/bin/env python3
"""The staged runner's linker (tovrun -l, -o) on assembled modules.

usage: plink_check.py TOVASM STAGE SOURCE_DIR [CASE...]

The program files written are decoded with a reader of its own, written
from the file layout alone: "Q&V", the directory tag 2, a 16-bit count,
then per function its name, its module's name (each a 16-bit length that
counts a final NUL, the bytes, the NUL) and the argument and result counts
as 16-bit words, all little-endian.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, run, run_cases, start  # noqa: E402
import tovtest  # noqa: E402

TOVASM, STAGE, SOURCE = sys.argv[1:4]
PROGRAMS = os.path.join(SOURCE, "tests", "pcode", "debug_programs")
WORK = start(TOVASM, STAGE, "tov-plink-")


def decode(path):
    data = open(path, "rb").read()
    if data[:4] != b"Q&V\x02":
        return "bad head %r" % data[:4]
    (count,) = struct.unpack_from("<H", data, 4)
    p = 6
    rows = []

    def name():
        nonlocal p
        (n,) = struct.unpack_from("<H", data, p)
        raw = data[p + 2:p + 2 + n]
        p += 2 + n
        assert n >= 1 and len(raw) == n and raw[-1] == 0, "name without its NUL"
        return raw[:-1].decode("latin-1")

    for _ in range(count):
        f = name()
        m = name()
        args, rets = struct.unpack_from("<hh", data, p)
        p += 4
        rows.append((f, m, args, rets))
    if p != len(data):
        return "%d bytes after the directory" % (len(data) - p)
    return rows


def assemble(name):
    return tovtest.assemble(os.path.join(PROGRAMS, name + ".lst"), os.path.join(WORK, name + ".pzm"))


for name in ("main", "util", "errstop"):
    assemble(name)


# From P_main, no -o: "main.pzx" (P_main's module) in the current
# directory; the module "extra", loaded but unreachable, contributes nothing
# (its unbound call does not matter); the library program is not written.
@case
def link_from_main():
    check("link", run(["-l", "main.pzm", "util.pzm"]), (0, "", ""))
    check("directory", sorted(decode(os.path.join(WORK, "main.pzx"))),
          [("P_main", "main", 0, 0), ("show", "util", 1, 0), ("unused", "util", 0, 0)])
    check("linked program runs", run(["main.pzx"]), (0, "value 5\nvalue 7\n", ""))
    # From another directory the modules are found beside the program file.
    check("run from elsewhere", run([os.path.join(WORK, "main.pzx")], cwd="/"),
          (0, "value 5\nvalue 7\n", ""))


# -o without P_main: every function, unbound names allowed, -1 as 0xFFFF.
@case
def link_library():
    check("link library", run(["-o", "lib.pzr", "-l", "util.pzm"]), (0, "", ""))
    check("library directory", sorted(decode(os.path.join(WORK, "lib.pzr"))),
          [("lonely", "extra", 0, 0), ("show", "util", 1, 0), ("unused", "util", 0, 0)])
    assemble_text("anymod", "module anymod\n function any_fn -1 -1\n  ret\n end\nend\n", ".pzm")
    check("any count", run(["-o", "any.pzx", "-l", "anymod.pzm"]), (0, "", ""))
    check("any count bytes", open(os.path.join(WORK, "any.pzx"), "rb").read(),
          b"Q&V\x02\x01\x00\x07\x00any_fn\x00\x07\x00anymod\x00\xff\xff\xff\xff")


# Relinking replaces the file by name: a runner holding the old file keeps
# reading the old bytes.
@case
def relink():
    check("first link", run(["-o", "held.pzx", "-l", "main.pzm", "util.pzm"]), (0, "", ""))
    with open(os.path.join(WORK, "held.pzx"), "rb") as held:
        old_bytes = held.read()
        old_inode = os.fstat(held.fileno()).st_ino
        check("relink", run(["-o", "held.pzx", "-l", "errstop.pzm"]), (0, "", ""))
        held.seek(0)
        check("old file kept by its reader", held.read(), old_bytes)
    check("new inode", os.stat(os.path.join(WORK, "held.pzx")).st_ino != old_inode, True)
    check("relinked directory", decode(os.path.join(WORK, "held.pzx")), [("P_main", "errstop", 0, 0)])


# Failures: no P_main without -o; a reachable name found nowhere (each
# reported); an unwritable output. None leaves a file.
@case
def failures():
    assemble_text("nomod",
                  "module nomod\n function P_main 0 0\n  call0 gone_X_fn 0\n  call0 other 1\n  ret\n end\nend\n",
                  ".pzm")
    before = sorted(os.listdir(WORK))
    code, out, err = run(["-l", "util.pzm"])
    check("no main", (code, err.startswith("ERROR(-1338):")), (255, True))
    code, out, err = run(["-l", "nomod.pzm"])
    check("unbound", (code, "gone.fn" in err, "other" in err, "ERROR(-1339):" in err), (255, True, True, True))
    code, out, err = run(["-o", os.path.join(WORK, "no", "dir", "x.pzx"), "-l", "main.pzm", "util.pzm"])
    check("unwritable", (code, err.startswith("SYS ERROR(-4448):")), (255, True))
    check("nothing left behind", sorted(os.listdir(WORK)), before)

@case
def without_the_library():
    # Linking starts nothing of the run-time: an install tree without the
    # library program links a program that does not call into it.
    for name in ("main", "util"):
        assemble(name)
    bare = os.path.join(WORK, "bare")
    os.makedirs(os.path.join(bare, "msg"), exist_ok=True)
    for name in os.listdir(os.path.join(STAGE, "msg")):
        if not os.path.exists(os.path.join(bare, "msg", name)):
            os.symlink(os.path.join(STAGE, "msg", name), os.path.join(bare, "msg", name))
    code, out, err = run(["-o", "bare.pzx", "-l", "main.pzm", "util.pzm"], tovdir=bare)
    check("link without the library", (code, out, err), (0, "", ""))
    check("link with the library", run(["-o", "full.pzx", "-l", "main.pzm", "util.pzm"]), (0, "", ""))
    check("the same directory either way", decode(os.path.join(WORK, "bare.pzx")),
          decode(os.path.join(WORK, "full.pzx")))


run_cases("all linker cases passed", sys.argv[4:])
