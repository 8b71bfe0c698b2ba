"""What a process of a test is doing, from /proc/PID/syscall: blocked in a
read of its keys, in the poll of an escape sequence's wait, asleep in a
loop or a lock wait; and how far it has run, from /proc/PID/stat. Tests
wait for that event instead of a fixed sleep.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import platform
import time

# The system calls a program waits in, by number per machine: a blocking
# read (of a key, a pipe), poll while the decoder waits for the rest of an
# escape sequence, sleep in a loop of its own or a lock wait, a write to a
# full pipe, the wait for a child, the display daemon's wait for events.
SYSCALLS = {"x86_64": {0: "read", 1: "write", 7: "poll", 271: "ppoll", 35: "sleep", 230: "sleep",
                       61: "wait", 232: "epoll_wait", 281: "epoll_wait", 441: "epoll_wait"},
            "aarch64": {63: "read", 64: "write", 73: "ppoll", 101: "sleep", 115: "sleep",
                        260: "wait", 22: "epoll_wait", 441: "epoll_wait"}}[platform.machine()]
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


def cpu_ticks(pid):
    """The processor time process pid has used (user and system, in clock
    ticks), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return int(fields[11]) + int(fields[12])


def wait_cpu(pid, ticks, timeout=10):
    """Waits until process pid has used ticks more clock ticks of processor
    time than now (it has run that much further); False when it ended
    first or the time ran out."""
    start = cpu_ticks(pid)
    end = time.time() + timeout
    while start is not None and time.time() < end:
        now = cpu_ticks(pid)
        if now is None:
            return False
        if now - start >= ticks:
            return True
        time.sleep(0.005)
    return False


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
    so that the next key is read on its own. A wait that never began, or
    never ended, fails the test here (AssertionError)."""
    if not wait_syscall(pid, WAIT_CALLS, timeout):
        raise AssertionError("process %d never waited for the rest of a sequence after ESC" % pid)
    end = time.time() + timeout
    while syscall_of(pid) in WAIT_CALLS:
        if time.time() >= end:
            raise AssertionError("process %d still waits for the rest of a sequence after "
                                 "%d seconds" % (pid, timeout))
        time.sleep(0.005)
