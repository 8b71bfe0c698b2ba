"""The display daemon against hostile or careless clients, with real
processes: a client run as another user, DAEMON_EXIT lines naming processes
that are no runner of the daemon (in a PID namespace of its own, the kill
calls traced by strace), a client that never reads its answers, and a burst
of connections while the daemon accepts none."""
import json
import os
import pwd
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tovx11d_test as base  # noqa: E402
from tovx11d_test import DAEMON, FAKE, MSG, PATIENCE, STAGE, Daemon, recv_all, wait_for  # noqa: E402
from needtools import require, unittest_main  # noqa: E402

# The namespace part runs this file again inside the namespace.
NAMESPACE_STEP = "--in-namespace"

NOBODY = pwd.getpwnam("nobody")

# A client of the daemon: connects (IPv4, or IPv6 with the IPv4 address
# mapped), sends one line, prints what comes back until the daemon closes
# the connection or a second passes without an answer.
CLIENT = r"""
import select, socket, sys
port, family = int(sys.argv[1]), sys.argv[2]
if family == "6":
    s = socket.socket(socket.AF_INET6)
    s.connect(("::ffff:127.0.0.1", port))
else:
    s = socket.create_connection(("127.0.0.1", port))
s.sendall(b"echo from " + family.encode() + b"\n")
got = b""
while select.select([s], [], [], 1.0)[0]:
    try:
        chunk = s.recv(100)
    except ConnectionResetError:
        break
    if not chunk:
        break
    got += chunk
print(repr(got))
"""


def as_user(user, args):
    """A command run as that user, without root's groups."""
    return ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
            "--clear-groups"] + args


def root_only(test):
    return unittest.skipUnless(os.geteuid() == 0, "needs root to run a client as another user "
                               "and to make a PID namespace")(test)


class OtherUsers(unittest.TestCase):
    @root_only
    def test_only_the_daemons_own_user_is_served(self):
        d = Daemon()
        self.addCleanup(d.stop)
        for tries, family in enumerate(("4", "6"), 1):
            with self.subTest(family=family):
                # Another user's client is told why and closed at once, and
                # nothing of it reaches the interpreter.
                r = subprocess.run(as_user(NOBODY, ["/usr/bin/python3", "-c", CLIENT,
                                                    str(d.port), family]),
                                   capture_output=True, text=True, timeout=PATIENCE)
                line = MSG[-6507] % (NOBODY.pw_uid, os.geteuid())
                self.assertEqual((r.returncode, r.stdout),
                                 (0, repr(("error " + line).encode()) + "\n"), r.stderr)
                self.assertTrue(wait_for(lambda: d.err().count(line) == tries), d.err())
                self.assertFalse(any("from" in l or l.startswith("sockOpen") for l in d.relayed()))
        # The daemon's own user is served on both families, and the refused
        # connections used no id.
        for family in ("4", "6"):
            r = subprocess.run([sys.executable, "-c", CLIENT, str(d.port), family],
                               capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(r.stdout, repr(b"from " + family.encode() + b"\n") + "\n", r.stderr)
        self.assertEqual([l for l in d.relayed() if l.startswith("sockOpen")],
                         ["sockOpen 1", "sockOpen 2"])


    @root_only
    def test_a_connection_closed_before_it_is_taken_is_no_ones(self):
        # Another user sends a line and closes at once, while the daemon
        # takes no connection: the kernel then shows that socket as root's
        # (it has no process any more). Nothing of it may reach the
        # interpreter of a daemon run by root.
        d = Daemon()
        self.addCleanup(d.stop)
        d.proc.send_signal(signal.SIGSTOP)
        self.addCleanup(lambda: d.proc.send_signal(signal.SIGCONT))
        quick = ("import socket, sys\n"
                 "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
                 "s.sendall(sys.argv[2].encode())\n"
                 "s.close()\n")
        for text in ("", "echo from a closed connection\n"):
            r = subprocess.run(as_user(NOBODY, ["/usr/bin/python3", "-c", quick, str(d.port),
                                                text]),
                               capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(r.returncode, 0, r.stderr)
        d.proc.send_signal(signal.SIGCONT)
        # The daemon's own user is served after them: by then the closed
        # ones have been taken, and refused.
        mine = d.client()
        mine.sendall(b"echo mine\n")
        self.assertEqual(recv_all(mine, 5), b"mine\n")
        self.assertEqual([l for l in d.relayed() if "closed connection" in l], [])
        self.assertEqual([l for l in d.relayed() if l.startswith("sockOpen")], ["sockOpen 1"])
        refused = MSG[-6507] % (NOBODY.pw_uid, os.geteuid())
        self.assertEqual(d.err().count(MSG[-6508]) + d.err().count(refused), 2, d.err())


class Bounds(unittest.TestCase):
    def test_a_client_that_never_reads_is_closed_alone(self):
        # A sanitizer build keeps freed memory for a while; a small
        # quarantine keeps what is measured the daemon's own.
        d = Daemon(env={"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                        ":quarantine_size_mb=8"})
        self.addCleanup(d.stop)
        idle = d.client()
        idle.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        other = d.client()
        peak = [0]
        done = threading.Event()

        def sample():
            while not done.is_set():
                try:
                    with open("/proc/%d/status" % d.proc.pid) as f:
                        for l in f:
                            if l.startswith("VmRSS:"):
                                peak[0] = max(peak[0], int(l.split()[1]))
                except OSError:
                    return
                time.sleep(0.005)
        sampler = threading.Thread(target=sample)
        sampler.start()
        # 400 MB of answers asked for; none is read.
        idle.sendall(b"big 1 8000000\n" * 50)
        closed = wait_for(lambda: "sockClose 1" in d.lines(), timeout=PATIENCE * 3)
        other.sendall(b"echo still here\n")
        answer = recv_all(other, 11, timeout=PATIENCE * 3)
        done.set()
        sampler.join()
        self.assertTrue(closed, "the idle client was not closed")
        self.assertEqual(answer, b"still here\n")
        # The limit is 64 MB of unread answers; with the interpreter's line
        # and the answer in hand (and a sanitizer's shadow memory), the
        # daemon stays far below the 400 MB asked for.
        self.assertLess(peak[0], 200 * 1024, "VmRSS peak %d kB" % peak[0])
        self.assertIsNone(d.proc.poll())

    def test_a_burst_of_connections_waits_for_the_daemon(self):
        d = Daemon()
        self.addCleanup(d.stop)
        count = 200
        # The daemon accepts nothing while it is stopped: every connection
        # waits in the kernel's queue, none is dropped.
        d.proc.send_signal(signal.SIGSTOP)
        self.addCleanup(lambda: d.proc.send_signal(signal.SIGCONT))
        socks = []
        for _ in range(count):
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", d.port))
            socks.append(s)
        pending = set(socks)
        end = time.time() + PATIENCE
        while pending and time.time() < end:
            _, w, _ = select.select([], list(pending), [], max(0.0, end - time.time()))
            for s in w:
                self.assertEqual(s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR), 0)
                pending.discard(s)
        self.assertEqual(len(pending), 0, "connections left waiting for their handshake")
        d.proc.send_signal(signal.SIGCONT)
        for i, s in enumerate(socks):
            s.setblocking(True)
            s.sendall(b"echo n%d\n" % i)
        for i, s in enumerate(socks):
            self.assertEqual(recv_all(s, len(b"n%d\n" % i)), b"n%d\n" % i)
            s.close()
        self.assertEqual(sum(l.startswith("sockOpen") for l in d.lines()), count)


def namespace_step(work, base_port):
    """Inside a PID namespace of its own (this process is its first
    process): daemons under strace get DAEMON_EXIT lines; prints what the
    traces and the processes show as JSON. base_port comes from outside,
    where process ids tell runs apart."""
    results = {}
    victim = subprocess.Popen(["sleep", "600"])

    def run_daemon(name, exit_line=None, stop_client=False):
        trace = os.path.join(work, name + ".trace")
        number = base.free_number(base_port)
        port = base_port + number
        log = os.path.join(work, name + ".log")
        # The leak checker of a sanitizer build cannot run under a tracer.
        env = dict(os.environ, TOVDIR=STAGE, FAKE_LOG=log,
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        proc = subprocess.Popen(
            ["strace", "-qq", "-e", "trace=kill", "-e", "signal=none", "-o", trace, DAEMON,
             "-s", str(base_port), "-n", str(number), "-w", FAKE, "-f", "x.tcl"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        want = ":%04X" % port
        ready = wait_for(lambda: any(
            l.split()[1].endswith(want) and l.split()[3] == "0A"
            for l in open("/proc/net/tcp").readlines()[1:]))
        out = {"ready": bool(ready), "number": number}
        if exit_line is not None:
            s = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE)
            s.sendall(b"say " + exit_line + b"\\n\n")
        if stop_client:
            r = subprocess.run([DAEMON, "-s", str(base_port), "-e", str(number)],
                               capture_output=True, text=True, env=env, timeout=PATIENCE + 5)
            out["stop_stderr"] = r.stderr
            out["stop_code"] = r.returncode
            out["stop_pid"] = None
            for l in open(log).read().splitlines():
                if l.startswith("tovX11dExit "):
                    out["stop_pid"] = int(l.split()[1])
        out["code"] = proc.wait(timeout=PATIENCE)
        out["kills"] = [l.strip() for l in open(trace) if l.startswith("kill(")]
        return out

    for pid in (b"4294967295", b"2147483648", b"9999999999", b"00000000",
                b"%08d" % victim.pid, b"%08d" % os.getpid()):
        results[pid.decode()] = run_daemon("exit" + pid.decode(), exit_line=b"DAEMON_EXIT " + pid)
    results["stop"] = run_daemon("stop", stop_client=True)
    results["victim_alive"] = victim.poll() is None
    results["victim_pid"] = victim.pid
    victim.kill()
    victim.wait()
    print(json.dumps(results))


class ExitRequests(unittest.TestCase):
    @root_only
    def test_only_a_connected_runner_gets_the_stop_signal(self):
        require(self, "unshare", "strace")
        with tempfile.TemporaryDirectory() as work:
            r = subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", sys.executable,
                                os.path.abspath(__file__), NAMESPACE_STEP, work,
                                str(base.BASE + 600)],
                               capture_output=True, text=True, timeout=PATIENCE * 6)
            self.assertEqual(r.returncode, 0, r.stderr)
            results = json.loads(r.stdout.splitlines()[-1])
        # Each daemon ended as its front end asked, and killed only its
        # interpreter: no number that is not a connected runner is signalled
        # (4294967295 is never kill(-1), no process of another group is hit).
        for pid in ("4294967295", "2147483648", "9999999999", "00000000",
                    "%08d" % results["victim_pid"]):
            with self.subTest(pid=pid):
                got = results[pid]
                self.assertTrue(got["ready"])
                self.assertEqual(got["code"], 0)
                self.assertEqual(len(got["kills"]), 1, got["kills"])
                self.assertRegex(got["kills"][0], r"^kill\(\d+, SIGKILL\)\s*= 0$")
        self.assertTrue(results["victim_alive"])
        # The process that connected (the namespace's first, 1) is a runner.
        self.assertEqual(len(results["00000001"]["kills"]), 2)
        self.assertRegex(results["00000001"]["kills"][1], r"^kill\(1, SIGTERM\)\s*= 0$")
        # The stop client is a connected runner: it gets SIGTERM and says so.
        stop = results["stop"]
        self.assertEqual(stop["code"], 0)
        self.assertEqual(stop["stop_code"], 0)
        self.assertRegex(stop["kills"][-1], r"^kill\(%d, SIGTERM\)\s*= 0$" % stop["stop_pid"])
        n = stop["number"]
        self.assertEqual(stop["stop_stderr"], MSG[-6500] % n + MSG[-6501] % n)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == NAMESPACE_STEP:
        namespace_step(sys.argv[2], int(sys.argv[3]))
    else:
        unittest_main()
