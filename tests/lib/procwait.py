"""What a process of a test is doing, from /proc/PID/syscall: blocked in a
read of its keys, in the poll of an escape sequence's wait, asleep in a
loop or a lock wait. Tests wait for that event instead of a fixed sleep.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import platform
import time

# The system calls a program waits in, by number per machine: a blocking
# read (of a key, a pipe), poll while the decoder waits for the rest of an
# escape sequence, sleep in a loop of its own or a lock wait, a write to a
# full pipe, the wait for a child.
SYSCALLS = {"x86_64": {0: "read", 1: "write", 7: "poll", 271: "ppoll", 35: "sleep", 230: "sleep",
                       61: "wait"},
            "aarch64": {63: "read", 64: "write", 73: "ppoll", 101: "sleep", 115: "sleep",
                        260: "wait"}}[platform.machine()]
WAIT_CALLS = ("poll", "ppoll")


def syscall_of(pid):
    """The system call process pid is blocked in ("read", "poll", ...),
    "running", another number as text, or None when the process is gone."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            first = f.read().split()
    except (FileNotFoundError, ProcessLookupError):
        return None
    if not first or not first[0].lstrip("-").isdigit():
        return "running"
    return SYSCALLS.get(int(first[0]), first[0])


def wait_syscall(pid, calls, timeout=10):
    """Waits until process pid is blocked in one of calls; False when it
    ended first or the time ran out."""
    end = time.time() + timeout
    while time.time() < end:
        now = syscall_of(pid)
        if now is None:
            return False
        if now in calls:
            return True
        time.sleep(0.001)
    return False


def wait_escape_taken(pid, timeout=10):
    """After a lone ESC was typed: waits until the decoder of process pid
    has waited for the rest of a sequence and given up (the ESC is a key),
    so that the next key is read on its own."""
    if not wait_syscall(pid, WAIT_CALLS, timeout):
        return
    end = time.time() + timeout
    while time.time() < end and syscall_of(pid) in WAIT_CALLS:
        time.sleep(0.005)
