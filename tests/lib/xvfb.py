"""An Xvfb server for the tests that show the Tk front end, on a display
number that it picks itself (-displayfd), so that tests running side by
side never share one.

Xvfb writes the number and its newline in two writes and ends with a fatal
error when the second finds the pipe closed: the number is read up to the
newline (or the end of the pipe), never closed after a first short read.
It runs with -noreset: by default the server resets when its last client
leaves (a front end that ended), and a client that connects during the
reset (the next wish, xwd) is dropped: "unable to open display".

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import select
import subprocess
import time


def start_xvfb(screen="1024x768x24", timeout=20.0, number=None):
    """Starts Xvfb (on display number when given); returns (process,
    display name such as ":3"), or (None, None) when it did not tell its
    number in time (it is killed), or when that number is taken."""
    r, w = os.pipe()
    args = [":%d" % number] if number is not None else []
    try:
        proc = subprocess.Popen(["Xvfb"] + args + ["-displayfd", str(w), "-nolisten", "tcp",
                                 "-noreset", "-screen", "0", screen], pass_fds=(w,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(w)
    told = b""
    end = time.time() + timeout
    try:
        while not told.endswith(b"\n"):
            left = end - time.time()
            if left <= 0 or not select.select([r], [], [], left)[0]:
                break
            chunk = os.read(r, 32)
            if not chunk:
                break
            told += chunk
    finally:
        os.close(r)
    if not told.endswith(b"\n") or not told.strip().isdigit():
        proc.kill()
        proc.wait()
        return None, None
    return proc, ":%d" % int(told)


def stop_xvfb(proc):
    proc.terminate()
    proc.wait(timeout=10)
