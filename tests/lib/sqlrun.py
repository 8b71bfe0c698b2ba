"""The set-up of the scripts that run SQL programs (written with
tests/sql/sqlprog.py) with the staged database runner and read the
database files back with the sqlite3 shell.

A script is called as `script.py TOVASM STAGE [CASE...]`; start() takes
the first two, makes the scratch directory and returns it.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import subprocess
import sys

import needtools
import tovtest

RUNNER = None  # the staged database runner


def start(prefix, shell=True):
    """Starts tovtest with the assembler and the stage of the command line;
    returns the scratch directory (its name starts with prefix). A script
    that reads its databases back with the sqlite3 shell (shell) needs it."""
    global RUNNER
    if shell:
        needtools.need("sqlite3")
    tovasm, stage = sys.argv[1:3]
    RUNNER = os.path.join(stage, "bin", "tovrun-sqlite")
    return tovtest.start(tovasm, stage, prefix)


def cases():
    """The names of the cases to run: the arguments after the fixed two."""
    return sys.argv[3:]


def run(program, *args, **env):
    """Assembles the program (a sqlprog.Program) and runs it with the
    database runner and args; exit status, output and error as tovtest.run."""
    path = tovtest.assemble_text(program.name, program.listing())
    return tovtest.run([path] + list(args), runner=[RUNNER], **env)


def sqlite(db, sql, timeout=60):
    """The sqlite3 shell run on the database file db (in the scratch
    directory unless a whole path): its exit status, output and error."""
    p = subprocess.run(["sqlite3", os.path.join(tovtest.WORK, db), sql], capture_output=True, text=True,
                       timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def shell(db, sql):
    """The sqlite3 shell's answer on db (list mode, "|" between columns);
    an error of the shell raises."""
    code, out, err = sqlite(db, sql)
    if code != 0:
        raise RuntimeError("sqlite3 failed on %r: %s" % (sql, err))
    return out
