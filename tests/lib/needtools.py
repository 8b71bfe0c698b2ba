"""The one rule for a test, or a part of one, that cannot run here: a tool
it needs is missing (tmux, Xvfb, xdotool, wish), or the machine lacks
what it needs (another user to run as, a free display number).

On a developer's machine such a part is skipped, and the script ends with
SKIPPED (77), which ctest shows as a skip (SKIP_RETURN_CODE of
tov_script_test), not as a pass, even when every other part ran and passed.
Under CI (the variable CI set, as .ci/run does) a skip is a failure: a
partly failed package install or a machine set up wrongly must not leave
CI green without the tests that need it.

    need(*tools)        a script that cannot run at all without them
    have(*tools)        a part: True, or the part is skipped (False)
    require(test, *tools)   the same in a unittest test (skipTest)
    skip(reason)        a part that cannot run for another reason
    status(failed)      the exit status of a script at its end
    unittest_main()     unittest.main under this rule (skipTest is a skip)

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import shutil
import sys
import unittest

SKIPPED = 77  # the exit status of a script that skipped something

_skipped = []     # what was skipped, as reasons
_ci_failed = []   # what would have been skipped, under CI


def under_ci():
    return bool(os.environ.get("CI"))


def skip(reason):
    """Notes that a part of the test does not run for reason: a failure
    under CI, else a skip. The script goes on; status() decides."""
    if under_ci():
        print("%s: a failure under CI" % reason)
        _ci_failed.append(reason)
    else:
        print("%s: skipped" % reason)
        _skipped.append(reason)


def missing(*tools):
    """The tools that are not on PATH."""
    return [t for t in tools if not shutil.which(t)]


def have(*tools):
    """True when every tool is on PATH; otherwise the part that needs them
    is skipped (skip()) and the answer is False."""
    gone = missing(*tools)
    if gone:
        skip("not installed: %s" % " ".join(gone))
    return not gone


def require(test, *tools):
    """In a test of unittest_main: skips the test (skipTest) unless every
    tool is on PATH."""
    gone = missing(*tools)
    if gone:
        test.skipTest("not installed: %s" % " ".join(gone))


def need(*tools):
    """For a script that cannot run at all without the tools: returns when
    they are there, else ends the script (SKIPPED, or 1 under CI)."""
    if not have(*tools):
        sys.exit(status(False))


def status(failed):
    """The exit status of a script: 1 when something failed or was skipped
    under CI, SKIPPED when something was skipped, else 0."""
    if failed or _ci_failed:
        return 1
    return SKIPPED if _skipped else 0


def skipped():
    """The reasons of the parts skipped so far."""
    return list(_skipped)


def failed_under_ci():
    """The reasons of the parts that would have been skipped, under CI."""
    return list(_ci_failed)


def unittest_main(**kwargs):
    """unittest.main under the rule: each test that calls skipTest (or is
    marked to skip) is a skipped part; ends the script with status()."""
    program = unittest.main(exit=False, **kwargs)
    result = program.result
    for test, reason in result.skipped:
        skip("%s: %s" % (test.id(), reason))
    sys.exit(status(not result.wasSuccessful()))
