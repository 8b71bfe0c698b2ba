#!/usr/bin/env python3
"""The database back-end of the link kit: lib/tovix.o defines every symbol
of the null back-end in lib/libtovrt.a, so a runner linked with tovix.o
before the library never takes a piece of the null back-end; and the
staged bin/tovrun-sqlite, linked that way, holds none of it.

usage: kit_backend.py STAGE [CASE...]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import case, check, fail, run_cases, start  # noqa: E402

STAGE = os.path.abspath(sys.argv[1])
LIB = os.path.join(STAGE, "lib")
WORK = start(None, STAGE, "tov-kitbe-")


def defined(path, member=None):
    """Global symbols an object (or one member of an archive) defines."""
    if member:
        subprocess.run(["ar", "x", path, member], cwd=WORK, check=True)
        path = os.path.join(WORK, member)
    out = subprocess.run(["nm", "-g", "--defined-only", "--format=posix", path], check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if len(line.split()) >= 2}


@case
def null_backend_replaced_whole():
    members = subprocess.run(["ar", "t", os.path.join(LIB, "libtovrt.a")], check=True, capture_output=True,
                             text=True).stdout.split()
    null_members = [m for m in members if m.startswith("nodb.")]
    if len(null_members) != 1:
        fail("the library holds the null back-end as one object: %r" % null_members)
        return
    null_symbols = defined(os.path.join(LIB, "libtovrt.a"), null_members[0])
    ix_symbols = defined(os.path.join(LIB, "tovix.o"))
    missing = sorted(null_symbols - ix_symbols)
    if missing:
        fail("tovix.o lacks symbols of the null back-end: %s" % missing[:10])


@case
def database_runner_without_null_backend():
    runner = os.path.join(STAGE, "bin", "tovrun-sqlite")
    symbols = subprocess.run(["nm", runner], capture_output=True, text=True).stdout
    with open(runner, "rb") as f:
        text = f.read().decode("latin-1")
    check("tovrun-sqlite holds a piece of the null back-end", "nodbInternal" in symbols or "<nodb>" in text,
          False)


run_cases("the kit's back-end object replaces the null back-end whole", sys.argv[2:])
