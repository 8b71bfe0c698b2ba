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

import procwait
import tovtest

RUNNER = None  # the staged database runner


def start(prefix):
    """Starts tovtest with the assembler and the stage of the command line;
    returns the scratch directory (its name starts with prefix)."""
    global RUNNER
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



def run_peak(program):
    """Runs the program (a sqlprog.Program) with the database runner, ending
    it with a wait for a line: while it waits its peak resident size is read
    (VmHWM, KB). Its exit status, output and error (bytes) and that size,
    None for a runner built with the address sanitizer (which keeps freed
    memory a while: its sizes say nothing of the runner's)."""
    program.out("waiting")
    program.wait()
    path = tovtest.assemble_text(program.name, program.listing())
    proc = subprocess.Popen([RUNNER, path], cwd=tovtest.WORK, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=tovtest.environment())
    out = b""
    while not out.endswith(b"waiting|\n"):
        line = proc.stdout.readline()
        if not line:
            break
        out += line
    peak = 0
    with open(RUNNER, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if out.endswith(b"waiting|\n") and procwait.wait_syscall(proc.pid, ("read",)):
        with open("/proc/%d/status" % proc.pid) as f:
            peak = int(next(l for l in f if l.startswith("VmHWM:")).split()[1])
        out = out[:-len(b"waiting|\n")]
    rest, err = proc.communicate(b"go\n", timeout=120)
    return proc.returncode, out + rest, err, None if sanitized else peak
