#!/usr/bin/env python3
"""The staged runner in hostile surroundings: its p-code files changed
while it runs, a file-size limit, signals while it waits in a read, a RUN
or a pipe, files that are no regular files, a standard output that cannot
be written, a link whose output is one of its inputs.

usage: runner_surroundings.py TOVASM STAGE SOURCE_DIR [CASE...]

Every case must end in the sound behaviour or a clear error, within
seconds, never in a signal of its own or a hang.
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tovtest import assemble_text, case, check, environment, msg, run_cases, start, stop  # noqa: E402
import tovtest  # noqa: E402
from procwait import wait_cpu, wait_syscall  # noqa: E402

TOVASM, STAGE, SOURCE = sys.argv[1:4]
TOVRUN = os.path.join(STAGE, "bin", "tovrun")
WORK = start(TOVASM, STAGE, "tov-surroundings-")
HELLO = assemble_text("hello", open(os.path.join(SOURCE, "scripts", "hello.lst")).read())


def run(args, **kw):
    """tovtest.run, with "hangs" when the runner does not end in time."""
    try:
        return tovtest.run(args, **kw)
    except subprocess.TimeoutExpired:
        return "hangs"


def program(name, body):
    """A program that first creates the file named by its first argument
    (the run-time's signal handlers are in place by then), then runs body."""
    return assemble_text(name, """version 5
module %s
  function P_main 0 0
    local v CHAR(100)
    pushCon "ready"
    pushInt 1
    call1 arg_val
    pushCon "w"
    call0 channel_F_open_file
%s
    ret
  end
end
""" % (name, body), ext=".pzm")


def started(listing, calls, **popen):
    """Starts the runner on the program and waits until it is ready and then
    in one of the system calls calls ("running" for a loop of its own), so
    that it is where the case wants it. Its own process group, so that what
    it started can be ended with it."""
    ready = os.path.join(WORK, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    p = subprocess.Popen([TOVRUN, listing, ready], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=environment(), cwd=WORK, start_new_session=True, **popen)
    deadline = time.monotonic() + 60
    while not os.path.exists(ready) and p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    check("%s: the runner waits in %s" % (os.path.basename(listing), "/".join(calls)),
          wait_syscall(p.pid, calls, timeout=60), True)
    return p


def ended(p, timeout=10):
    """(status, output, errors) once p ends, "still running" when it does
    not within the timeout; whatever it started is ended too."""
    try:
        out, err = p.communicate(timeout=timeout)
        result = (p.returncode, out.decode("latin-1"), err.decode("latin-1"))
    except subprocess.TimeoutExpired:
        result = "still running"
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if result == "still running":
        p.communicate()
    return result


# --- p-code files changed while the program runs ---------------------------------
# The program's code was read into the runner's own memory: cutting the file
# short or writing other bytes over it changes nothing for the running
# program (a mapping would fault or run the new bytes).
@case
def changed_while_running():
    spin = program("spin", "  top:\n    *goto top")
    original = open(spin, "rb").read()
    for what, change in (("cut to nothing", lambda f: f.truncate(0)),
                         ("bytes written over it", lambda f: f.write(b"\xff" * len(original)))):
        with open(spin, "wb") as f:
            f.write(original)
        p = started(spin, ("running",))
        with open(spin, "r+b") as f:
            change(f)
        # Still in its loop after running on for a while (ten clock ticks
        # of processor time, many thousand rounds) past the change.
        check("changed under the program: %s: runs on" % what, wait_cpu(p.pid, 10, timeout=60),
              True)
        check("changed under the program: %s: still running" % what, p.poll(), None)
        p.send_signal(signal.SIGTERM)
        check("changed under the program: %s" % what, ended(p), (1, "", ""))


# --- a file-size limit -------------------------------------------------------------
# The limit's signal is ignored: the write fails and is reported.
def limited():
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


@case
def file_size_limit():
    with open(os.path.join(WORK, "o.txt"), "wb") as out:
        r = subprocess.run([TOVRUN, HELLO], stdout=out, stderr=subprocess.PIPE, env=environment(), cwd=WORK,
                           preexec_fn=limited, timeout=60)
    check("file-size limit on the standard output", (r.returncode, r.stderr.decode()),
          (255, stop("hello.4gl", 3, -2005)))
    module = assemble_text("mod", "module mod\n function P_main 0 0\n  ret\n end\nend\n", ext=".pzm")
    r = subprocess.run([TOVRUN, "-l", "-o", "prog.pzx", module], capture_output=True, env=environment(),
                       cwd=WORK, preexec_fn=limited, timeout=60)
    check("file-size limit on a linked program", (r.returncode, r.stderr.decode()),
          (255, "SYS ERROR(-5032):File too large\n" + msg(-5032, "prog.pzx")))
    check("no temporary file left", [n for n in os.listdir(WORK) if n.startswith("prog.pzx")], [])


# --- signals while the program waits ---------------------------------------------
def read_from(channel_open):
    return channel_open + """
    pushCon "in"
    pushLoc v
    genList 1
    call1 channel_F_read
    call0 rts_OpPop"""


STDIN = read_from('    pushCon "in"\n    pushCon ""\n    pushCon "r"\n    call0 channel_F_open_file')


@case
def signals_while_waiting():
    # The standard input: a pipe held open here, so that the read waits.
    held_read, held_write = os.pipe()
    waits = [
        ("a read of the standard input", program("rdin", STDIN), ("read",), {"stdin": held_read}),
        ("RUN", program("run", '    pushCon "exec sleep 20 >/dev/null 2>&1"\n    call0 rts_run'), ("wait",), {}),
        ("the close of a pipe", program("pclose", """    pushCon "p"
        pushCon "exec sleep 20 >/dev/null 2>&1"
        pushCon "w"
        call0 channel_F_open_pipe
        pushCon "p"
        call0 channel_F_close"""), ("wait",), {}),
        ("a read of a pipe", program("pread", read_from(
            '    pushCon "in"\n    pushCon "exec sleep 20 2>/dev/null"\n    pushCon "r"\n'
            '    call0 channel_F_open_pipe')), ("read",), {}),
        ("a write to a pipe nobody reads", program("pwrite", """    pushCon "p"
        pushCon "exec sleep 20 >/dev/null 2>&1"
        pushCon "w"
        call0 channel_F_open_pipe
      again:
        pushCon "p"
        pushCon "%s"
        genList 1
        call0 channel_F_write
        *goto again""" % ("x" * 1000)), ("write",), {}),
        ("reads of an endless line under WHENEVER ERROR CONTINUE", program("zeros", read_from(
            '    whenever ERROR CONTINUE\n  again:\n    pushCon "in"\n    pushCon "/dev/zero"\n'
            '    pushCon "r"\n    call0 channel_F_open_file') + "\n    *goto again"), ("running", "read"), {}),
    ]
    try:
        for what, listing, calls, popen in waits:
            for sig in (signal.SIGTERM, signal.SIGINT):
                if listing.endswith("run.pzm") and sig == signal.SIGINT:
                    continue  # RUN waits as system() does: the interrupt is the command's
                p = started(listing, calls, **popen)
                p.send_signal(sig)
                check("%s while the program waits in %s" % (sig.name, what), ended(p), (1, "", ""))
    finally:
        os.close(held_read)
        os.close(held_write)


# An endless line is bounded by the record limit: the read ends with -2007.
@case
def endless_line():
    zero = program("zero", read_from('    pushCon "in"\n    pushCon "/dev/zero"\n    pushCon "r"\n'
                                     '    call0 channel_F_open_file'))
    check("a read of an endless line", ended(subprocess.Popen(
        [TOVRUN, zero, os.path.join(WORK, "ready")], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        env=environment(), cwd=WORK, start_new_session=True), timeout=30), (255, "", stop("zero.4gl", 0, -2007)))


# --- files that are no regular files ---------------------------------------------
@case
def not_regular_files():
    fifo = os.path.join(WORK, "fifo")
    os.mkfifo(fifo)
    for what, path in (("a FIFO", fifo), ("a directory", WORK), ("a device", "/dev/zero")):
        check("%s as the program" % what, run([path], timeout=20), (255, "", "ERROR(-5017):" + msg(-5017, path)))
    for what, path in (("a device", "/dev/zero"), ("a FIFO", fifo)):
        check("%s as TOVPROFILE" % what, run([HELLO], TOVPROFILE=path, timeout=20),
              (255, "", "SYS ERROR(-1904):Invalid argument\n" + msg(-1904, path)))
    # The install tree's own files: a copy with a FIFO in place of each.
    for name, want in (("etc/tovprofile", lambda p: "SYS ERROR(-1903):Invalid argument\n" + msg(-1903, p)),
                       ("msg/tovrts.cmg", lambda p: "Cannot read message file:%s\n" % p)):
        tree = os.path.join(WORK, "tree")
        shutil.copytree(STAGE, tree, symlinks=True)
        path = os.path.join(tree, name)
        os.remove(path)
        os.mkfifo(path)
        check("a FIFO as %s" % name, run([HELLO], tovdir=tree, timeout=20), (255, "", want(path)))
        shutil.rmtree(tree)


# --- a standard output that cannot be written ------------------------------------
def to_full(args):
    with open("/dev/full", "wb") as full:
        r = subprocess.run([TOVRUN] + args, stdout=full, stderr=subprocess.PIPE, env=environment(), cwd=WORK,
                           timeout=60)
    return r.returncode, r.stderr.decode()


@case
def full_output():
    failed = (255, "SYS ERROR(-5101):No space left on device\n" + msg(-5101))
    check("-V to a full disk", to_full(["-V"]), failed)
    check("-s to a full disk", to_full(["-s", HELLO]), failed)
    listed = assemble_text("listed", "module listed\n function P_main 0 0\n  ret\n end\nend\n", ext=".pzm")
    open(os.path.join(WORK, "listed.4gl"), "w").write("main\nend main\n")
    check("-r to a full disk", to_full(["-r", listed]), failed)


# --- memory that runs out ---------------------------------------------------------
# Said as such, with what was being done (not under the address sanitizer,
# which needs far more address space than the limit leaves).
@case
def out_of_memory():
    if b"__asan_init" not in open(TOVRUN, "rb").read():
        profile = os.path.join(WORK, "big.res")
        with open(profile, "w") as f:
            f.write("".join("k%d = %d\n" % (i, i) for i in range(400000)))

        def small():
            resource.setrlimit(resource.RLIMIT_AS, (60 << 20, 60 << 20))
        r = subprocess.run([TOVRUN, HELLO], capture_output=True, env=environment(TOVPROFILE=profile), cwd=WORK,
                           preexec_fn=small, timeout=60)
        check("out of memory", (r.returncode, r.stderr.decode().startswith("ERROR(-5102):Out of memory while ")),
              (255, True))
        os.remove(profile)


# --- a link whose output is one of its inputs -------------------------------------
@case
def output_is_input():
    util = assemble_text("util", "module util\n function u 0 0\n  ret\n end\nend\n", ext=".pzm")
    kept = open(util, "rb").read()
    check("the output is the input", run(["-l", "-o", util, util]), (255, "", "ERROR(-5033):" + msg(-5033, util)))
    os.symlink(util, os.path.join(WORK, "alias.pzm"))
    check("the output is the input by another name", run(["-l", "-o", "alias.pzm", util]),
          (255, "", "ERROR(-5033):" + msg(-5033, "alias.pzm")))
    check("the input stays as it was", open(util, "rb").read(), kept)


run_cases("the runner held in every surrounding", sys.argv[4:])
