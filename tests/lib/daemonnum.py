"""Display daemon numbers of the tests (the daemon of number N listens on
port 6400 + N): one reserved per test, so that tests side by side, and the
tests of other builds on the machine, never share one. The X displays the
tests run Xvfb on are picked by Xvfb itself (xvfb.py).

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import fcntl
import os
import subprocess
import tempfile

STAGE = os.environ["TOVDIR"]
BIN = os.path.join(STAGE, "bin")


# The daemon numbers of these tests: 100 to 899 (ports 6500 to 7299), away
# from the lowest numbers that tovX11d -a hands to any program that asks,
# and from the ports of the other daemon tests.
NUMBERS = range(100, 900)


def free_number(start):
    """The first daemon number from start on whose port is free."""
    r = subprocess.run([os.path.join(BIN, "tovX11d"), "-a", "-s", str(6400 + start)],
                       capture_output=True, text=True, env=dict(os.environ, TOVDIR=STAGE), check=True)
    return start + int(r.stdout)


def reserve_number(numbers=NUMBERS, usable=lambda n: True):
    """A daemon number of this test alone (from numbers, and one that
    usable(n) accepts once it is held), and the open file that holds it.

    A free number is only free until its daemon binds the port, and every
    test that asks tovX11d -a at the same time gets the same one (also the
    tests of other builds on the machine): each number is locked (flock)
    in a file of its own while a test uses it, and a locked one is passed
    over. The search begins at a place of this process's own in the range,
    so that runs side by side seldom meet (also runs that know no lock).
    The lock goes with the file's closing or the process's end."""
    locks = os.path.join(tempfile.gettempdir(), "tov-display-numbers")
    os.makedirs(locks, exist_ok=True)
    first = os.getpid() % len(numbers)
    for i in range(len(numbers)):
        n = numbers[(first + i) % len(numbers)]
        held = open(os.path.join(locks, str(n)), "w")
        try:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            held.close()
            continue
        if free_number(n) == n and usable(n):  # free now that it is held
            return n, held
        held.close()
    raise AssertionError("no daemon number could be reserved")


def daemon_listening(number):
    want = "0100007F:%04X" % (6400 + number)
    with open("/proc/net/tcp") as f:
        return any(l.split()[1] == want and l.split()[3] == "0A" for l in f.readlines()[1:])
