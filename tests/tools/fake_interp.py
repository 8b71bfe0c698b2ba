#!/usr/bin/env python3
"""A stand-in for the front-end interpreter of the display daemon's tests.

It logs its command line and every line it reads to the file named by
FAKE_LOG, and acts on a few words of its own:
    echo TEXT        answers TEXT to the runner last selected
    say TEXT         writes TEXT (Python escapes decoded) as it is
    saylater TEXT    the same, once the daemon has read all written before
                     (a line that reaches it in two reads)
    big ID N         answers N bytes to runner ID in one line
    tovX11dExit PID  answers "DAEMON_EXIT PID" unless FAKE_NO_EXIT is set
    quit             ends (its output closes)
With FAKE_HOLD set to a count it tells the windows it shows as the real
front end does: "DAEMON_HOLD 0 0" at its start, "DAEMON_HOLD count id" after
each sockClose; SIGUSR1 (the user closing them all) sets the count to 0 and
tells it with the last id seen.
"""
import codecs
import fcntl
import os
import signal
import struct
import sys
import termios
import time

log = open(os.environ["FAKE_LOG"], "ab", buffering=0)
log.write(b"ARGV %d %s\n" % (len(sys.argv), os.path.basename(sys.argv[0]).encode()))
out = sys.stdout.buffer


def unread(fd):
    """The bytes written to the pipe fd that its reader has not read."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


current = b"0"
held = os.environ.get("FAKE_HOLD")
seen = [0]  # the highest connection id of the relay lines read


def tell(count):
    out.write(b"DAEMON_HOLD %d %d\n" % (count, seen[0]))
    out.flush()


def release(signum, frame):
    global held
    held = "0"
    tell(0)


if held is not None:
    signal.signal(signal.SIGUSR1, release)
    tell(0)
for line in sys.stdin.buffer:
    log.write(line)
    words = line.rstrip(b"\n").split(b" ", 1)
    word, rest = words[0], (words[1] if len(words) > 1 else b"")
    if word in (b"sockOpen", b"sockSelect", b"sockClose"):
        seen[0] = max(seen[0], int(rest))
    if word in (b"sockOpen", b"sockSelect"):
        current = rest
    elif word == b"sockClose" and held is not None:
        tell(int(held))
    elif word == b"echo":
        out.write(current + b" " + rest + b"\n")
    elif word == b"say":
        out.write(codecs.decode(rest.decode("latin-1"), "unicode_escape").encode("latin-1"))
    elif word == b"saylater":
        out.flush()
        while unread(out.fileno()):
            time.sleep(0.005)
        out.write(codecs.decode(rest.decode("latin-1"), "unicode_escape").encode("latin-1"))
    elif word == b"big":
        ident, n = rest.split(b" ")
        out.write(ident + b" " + b"x" * int(n) + b"\n")
    elif word == b"tovX11dExit" and not os.environ.get("FAKE_NO_EXIT"):
        out.write(b"DAEMON_EXIT " + rest + b"\n")
    elif word == b"quit":
        break
    out.flush()
