"""The one decision on a tool a test needs (tmux, Xvfb, xdotool, wish), or
on another means it needs (to mount a file system, to run as another user).

On a developer's machine a missing tool skips the test that needs it. Under
CI (the variable CI set, as .ci/run does) a missing tool is a failure: a
partly failed package install must not leave CI green without the tests
that need it.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import shutil
import sys


def have(*tools):
    """True when every tool is on PATH. Otherwise it says which are missing
    and returns False (skip), or under CI ends the script with status 1."""
    missing = [t for t in tools if not shutil.which(t)]
    if not missing:
        return True
    if os.environ.get("CI"):
        print("not installed: %s: a failure under CI" % " ".join(missing))
        sys.exit(1)
    print("not installed: %s: skipped" % " ".join(missing))
    return False


def able(ok, what):
    """The same rule for a means that is not a tool: True when ok.
    Otherwise it says what cannot be done and returns False (skip), or
    under CI ends the script with status 1."""
    if ok:
        return True
    if os.environ.get("CI"):
        print("cannot %s: a failure under CI" % what)
        sys.exit(1)
    print("cannot %s: skipped" % what)
    return False
