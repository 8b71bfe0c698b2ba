"""Staged programs run as another user (nobody): as root, permissions would
not stop a write, so a test of a refusal runs its program as nobody. A
checkout that nobody cannot reach (under a home of mode 0700) keeps nobody
from the staged tree too; the program then runs from a copy of what it
needs, in a directory that every user can read.

    runner, tovdir = staged_for_nobody(stage, "tovrun-sqlite")   (None: nobody cannot run it)
    subprocess.Popen([runner, ...], env=dict(..., TOVDIR=tovdir), preexec_fn=become_nobody)

A script that gets None skips what needs it through tests/lib/needtools.py.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import atexit
import glob
import os
import shutil
import subprocess
import tempfile

NOBODY = 65534  # uid and gid of user nobody

# What a staged program needs besides itself: messages, resources, the
# library and debugger programs.
NEEDED = ("msg/*", "etc/*", "lib/*.pzx", "lib/*.pzm", "lib/*.pzr")

_staged = {}


def become_nobody():
    """For preexec_fn: as root, the child becomes nobody, without root's
    groups; another user stays itself (permissions bind it already)."""
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)


def runs_as_nobody(program, tovdir):
    """Whether nobody can run `program -V` with the install tree tovdir."""
    try:
        return subprocess.run([program, "-V"], capture_output=True, timeout=60,
                              env=dict(os.environ, TOVDIR=tovdir),
                              preexec_fn=become_nobody).returncode == 0
    except (OSError, subprocess.SubprocessError):
        return False


def _readable_copy(stage, name, under):
    """Copies bin/name and NEEDED of stage into a fresh directory under
    under, readable (and its programs runnable) by every user; its path."""
    top = tempfile.mkdtemp(prefix="tov-nobody-", dir=under)
    atexit.register(shutil.rmtree, top, True)
    for rel in [os.path.join("bin", name)] + [p for pattern in NEEDED for p in
                                             glob.glob(pattern, root_dir=stage)]:
        target = os.path.join(top, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(stage, rel), target)
    for at, dirs, files in os.walk(top):
        os.chmod(at, 0o755)
        for f in files:
            path = os.path.join(at, f)
            os.chmod(path, 0o755 if os.access(path, os.X_OK) else 0o644)
    return top


def staged_for_nobody(stage, name):
    """(program, TOVDIR) of the staged program bin/name that user nobody
    can run: the staged tree itself when nobody reaches it, else a copy in
    the first of the temporary directory, /tmp and /var/tmp where nobody
    can run it (removed when the script ends); None when nowhere."""
    key = (stage, name)
    if key not in _staged:
        _staged[key] = None
        program = os.path.join(stage, "bin", name)
        if runs_as_nobody(program, stage):
            _staged[key] = (program, stage)
        else:
            for under in dict.fromkeys((tempfile.gettempdir(), "/tmp", "/var/tmp")):
                if not os.path.isdir(under):
                    continue
                top = _readable_copy(stage, name, under)
                copy = os.path.join(top, "bin", name)
                if runs_as_nobody(copy, top):
                    _staged[key] = (copy, top)
                    break
    return _staged[key]
