"""The set-up of the scripts that run SQL programs (written with
tests/sql/sqlprog.py) with the staged database runner and read the
database files back with the sqlite3 shell.

A script is called as `script.py TOVASM STAGE [CASE...]`; start() takes
the first two, makes the scratch directory and returns it.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import select
import subprocess
import sys
import time

import needtools
import procwait
import tovtest

RUNNER = None  # the staged database runner
BOUND = 30  # seconds a runner of a test may take for a line: only a failure waits this long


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


class Runner:
    """A runner of a program (a sqlprog.Program) moved on line by line: it
    waits for a line on its standard input where the program waits, and
    its lines are read one at a time. runner and tovdir name another staged
    runner and install tree; the rest goes to subprocess.Popen."""

    def __init__(self, program, runner=None, tovdir=None, **kwargs):
        self.name = program.name
        pzx = tovtest.assemble_text(program.name, program.listing())
        self.proc = subprocess.Popen([runner or RUNNER, pzx], cwd=tovtest.WORK, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=tovtest.environment(tovdir), **kwargs)
        self.buffer = b""

    def line(self):
        """The next line the program writes (without the newline)."""
        deadline = time.monotonic() + BOUND
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.proc.stdout], [], [], max(left, 0))
            chunk = os.read(self.proc.stdout.fileno(), 4096) if ready else b""
            if not chunk:
                self.buffer += b"<no line: %s>\n" % (b"ended" if ready else b"timeout")
                break
            self.buffer += chunk
        text, _, self.buffer = self.buffer.partition(b"\n")
        return text.decode("latin-1")

    def lines(self, n):
        """The next n lines."""
        return [self.line() for _ in range(n)]

    def go(self):
        """Lets the program past its next wait."""
        self.proc.stdin.write(b"go\n")
        self.proc.stdin.flush()

    def waiting_for_lock(self):
        """Waits until the program sleeps in the lock wait (it sleeps only
        there); False when it does not within the bound."""
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/wchan" % self.proc.pid) as f:
                    if "nanosleep" in f.read():
                        return True
            except OSError:
                return False
            select.select([], [], [], 0.01)
        return False

    def end(self):
        """Ends the program's input; its exit status and standard error.
        Anything more it wrote is a failure."""
        self.proc.stdin.close()
        rest = self.proc.stdout.read()
        err = self.proc.stderr.read().decode("latin-1")
        code = self.proc.wait(timeout=BOUND)
        if rest:
            tovtest.fail("%s wrote more: %r" % (self.name, rest))
        return code, err


def run_peak(program):
    """Runs the program (a sqlprog.Program) with the database runner, ending
    it with a wait for a line: while it waits its peak resident size is read
    (VmHWM, KB). Its exit status, output and error and that size, None for
    a runner built with the address sanitizer (which keeps freed memory a
    while: its sizes say nothing of the runner's)."""
    program.out("waiting")
    program.wait()
    runner = Runner(program)
    out = ""
    line = runner.line()
    while line != "waiting|" and not line.startswith("<no line"):
        out += line + "\n"
        line = runner.line()
    peak = None
    with open(RUNNER, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if line == "waiting|" and procwait.wait_syscall(runner.proc.pid, ("read",)) and not sanitized:
        with open("/proc/%d/status" % runner.proc.pid) as f:
            peak = int(next(l for l in f if l.startswith("VmHWM:")).split()[1])
    runner.go()
    code, err = runner.end()
    return code, out, err, peak
