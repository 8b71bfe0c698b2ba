"""Helpers of the end-to-end test scripts that run the staged programs.

A script calls start() once with the assembler and the staged install tree,
then assembles listings, runs the staged runner on them, compares with
check() and ends with finish(). A script of several cases writes each as a
function marked @case (or registers a row of a table of cases with
add_case; a step that goes on from what earlier steps left is marked
@case_after(those steps)) and ends with run_cases(): each case runs and is
reported on its own, and cases can be picked by name. A case that cannot
run here asks tests/lib/needtools.py (have, skip): it is reported as
skipped, and the script ends as a skip (or, under CI, as a failure). Expected message
texts come from the staged compiled message file, read by messages() with
a decoder of its own (big-endian header and index, texts at their
offsets).

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback

import needtools

TOVASM = None   # the test assembler
STAGE = None    # the staged install tree (TOVDIR)
TOVRUN = None   # the staged runner
WORK = None     # the scratch directory of this run, removed by finish()
failures = []
_texts = None

# Variables of the user's environment that would change what a staged
# program does; a run starts without them unless it sets them itself.
USER_VARIABLES = ("TOVPROFILE", "TOVLDPATH", "TOVSOURCEPATH", "TOVWINDOWID")


def start(tovasm, stage, prefix):
    """Sets the assembler and the stage, makes the scratch directory (its
    name starts with prefix) and returns it."""
    global TOVASM, STAGE, TOVRUN, WORK
    TOVASM, STAGE = tovasm, stage
    TOVRUN = os.path.join(stage, "bin", "tovrun")
    WORK = tempfile.mkdtemp(prefix=prefix)
    return WORK


def messages(path):
    """{number: text} of a compiled message file; the first text of a
    number wins."""
    with open(path, "rb") as f:
        data = f.read()
    (count,) = struct.unpack_from(">H", data, 2)
    texts = {}
    for i in range(count):
        key, length, offset = struct.unpack_from(">hHI", data, 4 + 8 * i)
        texts.setdefault(key, data[offset:offset + length].decode("latin-1"))
    return texts


def msg(n, *args):
    """The staged text of message n (or of -n), formatted with args."""
    global _texts
    if _texts is None:
        _texts = messages(os.path.join(STAGE, "msg", "tovrts.cmg"))
    text = _texts.get(n, _texts.get(-n))
    assert text is not None, "no text for message %d" % n
    return text % args if args else text


def stop(source, line, status, *args):
    """What an error stop writes on the standard error: -1314 with the
    source file and line, the status, then its text."""
    return (msg(-1314, source, line) + "FORMS statement error number %d.\n" % status
            + msg(status, *args))


def assemble(source, out):
    """Assembles the listing file source into the p-code file out."""
    subprocess.run([TOVASM, source, out], check=True)
    return out


def assemble_text(name, text, ext=".pzx", into=None):
    """Writes text as name.lst into the scratch directory (or into) and
    assembles it into name + ext there."""
    into = into or WORK
    source = os.path.join(into, name + ".lst")
    with open(source, "w") as f:
        f.write(text)
    return assemble(source, os.path.join(into, name + ext))


def environment(tovdir=None, **extra):
    """The environment of a staged program: TOVDIR at the stage (or
    tovdir), none of USER_VARIABLES, then extra."""
    env = dict(os.environ, TOVDIR=tovdir or STAGE)
    for name in USER_VARIABLES:
        env.pop(name, None)
    env.update(extra)
    return env


def run(args, runner=None, stdin=b"", cwd=None, timeout=60, tovdir=None, text=True, **extra):
    """Runs the staged runner (or the command list runner) with args in the
    scratch directory (or cwd), stdin as its standard input; returns the
    exit status, the standard output and the standard error, both decoded
    as Latin-1 unless text is false (then the output stays bytes)."""
    cmd = (runner or [TOVRUN]) + list(args)
    p = subprocess.run(cmd, input=stdin, capture_output=True, env=environment(tovdir, **extra),
                       cwd=cwd or WORK, timeout=timeout)
    out = p.stdout.decode("latin-1") if text else p.stdout
    return p.returncode, out, p.stderr.decode("latin-1")


def _shown(value):
    # Long byte strings are shown by their start only.
    return value[:400] if isinstance(value, bytes) else value


def check(name, got, want):
    """Notes a failure when got differs from want."""
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (name, _shown(got), _shown(want)))


def fail(text):
    """Notes a failure described by text."""
    failures.append(text)


_cases = []


def case(fn):
    """Registers fn (no arguments) as a case of the script, for run_cases."""
    _cases.append(fn)
    return fn


_ran = set()


def case_after(*before):
    """Marks a case (like @case) that goes on from what the cases before
    (themselves marked so) left, such as a database: when it runs alone,
    they run first. Each runs at most once."""
    def mark(fn):
        def once():
            if fn.__name__ in _ran:
                return
            _ran.add(fn.__name__)
            for earlier in before:
                earlier()
            fn()
        once.__name__ = fn.__name__
        return case(once)
    return mark


def add_case(name, fn, *args, **kw):
    """Registers fn(*args, **kw) as a case for run_cases, named by the
    words of name joined by "_" (a row of a table of cases)."""
    def row():
        return fn(*args, **kw)
    row.__name__ = re.sub(r"\W+", "_", name).strip("_")
    _cases.append(row)


def run_cases(passed, names=()):
    """Runs each case registered with @case on its own, in order: an
    exception ends only that case and counts as its failure. Given names
    (the script's extra command-line arguments), only the cases of those
    names run. Prints each case's outcome, then ends as finish does."""
    known = [fn.__name__ for fn in _cases]
    twice = sorted({name for name in known if known.count(name) > 1})
    if twice:
        fail("more than one case of the name: %s" % " ".join(twice))
    for name in names:
        if name not in known:
            fail("no case %s; the cases: %s" % (name, " ".join(known)))
    for fn in _cases:
        if names and fn.__name__ not in names:
            continue
        before = len(failures), len(needtools.failed_under_ci())
        skips = len(needtools.skipped())
        try:
            fn()
        except Exception:
            failures.append("%s raised:\n%s" % (fn.__name__, traceback.format_exc()))
        outcome = ("FAILED" if (len(failures), len(needtools.failed_under_ci())) != before
                   else "skipped" if len(needtools.skipped()) != skips else "ok")
        print("%s: %s" % (fn.__name__, outcome))
    finish(passed)


def finish(passed):
    """Removes the scratch directory and ends the script: the failures and
    status 1, or what was skipped and the skip status of
    tests/lib/needtools.py (a failure under CI), or passed and 0."""
    shutil.rmtree(WORK, ignore_errors=True)
    code = needtools.status(bool(failures))
    if failures or needtools.failed_under_ci():
        print("\n".join(failures + ["%s: a failure under CI" % reason
                                     for reason in needtools.failed_under_ci()]))
    elif code == needtools.SKIPPED:
        print("not all of it ran: %s" % "; ".join(needtools.skipped()))
    elif code == 0:
        print(passed)
    if code:
        sys.exit(code)
