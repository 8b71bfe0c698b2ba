#!/usr/bin/env python3
"""The database back-end of the link kit: lib/tovix.o defines every symbol
of the null back-end in lib/libtovrt.a, so a runner linked with tovix.o
before the library never takes a piece of the null back-end; and the
staged bin/tovrun-sqlite, linked that way, holds none of it.

usage: kit_backend.py STAGE
"""
import os
import subprocess
import sys
import tempfile

STAGE = os.path.abspath(sys.argv[1])
LIB = os.path.join(STAGE, "lib")
failures = []


def defined(path, member=None):
    """Global symbols an object (or one member of an archive) defines."""
    if member:
        work = tempfile.mkdtemp(prefix="tov-kitbe-")
        subprocess.run(["ar", "x", path, member], cwd=work, check=True)
        path = os.path.join(work, member)
    out = subprocess.run(["nm", "-g", "--defined-only", "--format=posix", path], check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if len(line.split()) >= 2}


members = subprocess.run(["ar", "t", os.path.join(LIB, "libtovrt.a")], check=True, capture_output=True,
                         text=True).stdout.split()
null_members = [m for m in members if m.startswith("nodb.")]
if len(null_members) != 1:
    failures.append("the library holds the null back-end as one object: %r" % null_members)
else:
    null_symbols = defined(os.path.join(LIB, "libtovrt.a"), null_members[0])
    ix_symbols = defined(os.path.join(LIB, "tovix.o"))
    missing = sorted(null_symbols - ix_symbols)
    if missing:
        failures.append("tovix.o lacks symbols of the null back-end: %s" % missing[:10])
    runner = subprocess.run(["nm", os.path.join(STAGE, "bin", "tovrun-sqlite")], capture_output=True,
                            text=True).stdout
    if "nodbInternal" in runner or "<nodb>" in open(os.path.join(STAGE, "bin", "tovrun-sqlite"), "rb").read().decode("latin-1"):
        failures.append("tovrun-sqlite holds a piece of the null back-end")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the kit's back-end object replaces the null back-end whole")
