"""The display daemon tovX11d, driven by Python clients, with a Python
stand-in for its interpreter (fake_interp.py) that logs what it reads:
relay order, partial lines, routing of answers and of the out-of-band
byte, -A, -e, -a, -h, -V, failures, many clients and clients that die."""
import errno
import os
import random
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import tovtest  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from needtools import unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
DAEMON = os.path.join(STAGE, "bin", "tovX11d")
FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_interp.py")
BASE = 7300 + os.getpid() % 500 * 2  # base ports of this run

MSG = tovtest.messages(os.path.join(STAGE, "msg", "tovrts.cmg"))

# How long a step may take before the test gives up on it. Every wait ends
# as soon as what it waits for has happened; the limit only bounds a
# failure, and with sanitizers on a loaded machine (the suite runs side by
# side, other builds too) a step that takes milliseconds alone can take
# seconds.
PATIENCE = 20.0


def wait_for(cond, timeout=PATIENCE):
    end = time.time() + timeout
    while time.time() < end:
        v = cond()
        if v:
            return v
        time.sleep(0.01)
    return cond()


def free_number(base):
    r = subprocess.run([DAEMON, "-a", "-s", str(base)], capture_output=True, text=True,
                       env=dict(os.environ, TOVDIR=STAGE))
    assert r.returncode == 0, r.stderr
    return int(r.stdout)


def listeners(pid):
    """The loopback ports at which process pid listens (its own sockets,
    matched by inode in /proc/net/tcp)."""
    inodes = set()
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return set()
    with open("/proc/net/tcp") as f:
        rows = [l.split() for l in f.readlines()[1:]]
    return {int(r[1].split(":")[1], 16) for r in rows
            if r[3] == "0A" and r[9] in inodes and r[1].startswith("0100007F:")}


def refusing_number(base):
    """A socket bound, not listening, at base plus a number, and that number."""
    for n in range(200):
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", base + n))
            return s, n
        except OSError:
            s.close()
    raise AssertionError("no port could be bound")


class Daemon:
    """A daemon on a free display number with the fake interpreter.

    The number is free when chosen, but another program may bind its port
    before the daemon does (tests run side by side): the daemon then ends
    with EADDRINUSE and a new number is tried. It is ready once the
    daemon process itself listens at the port."""

    def __init__(self, *options, env=None, base=BASE, interp=FAKE, sigint_ignored=False):
        self.dir = tempfile.mkdtemp(prefix="tovx11d-")
        self.log = os.path.join(self.dir, "log")
        self.base = base
        e = dict(os.environ, TOVDIR=STAGE, FAKE_LOG=self.log)
        e.update(env or {})
        self.stderr_path = os.path.join(self.dir, "err")

        def prepare():
            if sigint_ignored:
                signal.signal(signal.SIGINT, signal.SIG_IGN)
        for _ in range(20):
            open(self.log, "wb").close()
            self.log_read, self.open_count = 0, 0
            self.err_file = open(self.stderr_path, "wb")
            self.number = free_number(base)
            self.port = base + self.number
            self.proc = subprocess.Popen(
                [DAEMON, "-s", str(base), "-n", str(self.number), "-w", interp,
                 "-f", "/some dir/front end.tcl"] + list(options),
                stdout=subprocess.PIPE, stderr=self.err_file, env=e, preexec_fn=prepare)
            if wait_for(lambda: self.port in listeners(self.proc.pid) or self.proc.poll() is not None):
                if self.proc.poll() is None:
                    return
            if self.proc.poll() is None:
                self.proc.kill()
            code = self.proc.wait(timeout=PATIENCE)
            self.proc.stdout.close()
            self.err_file.close()
            assert code == errno.EADDRINUSE, "daemon does not listen: %d %s" % (code, self.err())
        raise AssertionError("no free display number could be bound")

    def listening(self):
        """A listening socket at the port (looked up without connecting,
        which would make a client)."""
        want = ":%04X" % self.port
        with open("/proc/net/tcp") as f:
            return any(l.split()[1].endswith(want) and l.split()[3] == "0A"
                       for l in f.readlines()[1:])

    def client(self):
        """A connection that the daemon has accepted: it waits for its
        "sockOpen", so that the ids follow the order of the calls."""
        opened = self.opened()
        s = socket.create_connection(("127.0.0.1", self.port), timeout=PATIENCE)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        assert wait_for(lambda: self.opened() > opened), "the daemon did not accept"
        return s

    def opened(self):
        """The count of "sockOpen" lines logged so far (the log read on
        from where the last count stopped)."""
        with open(self.log, "rb") as f:
            f.seek(self.log_read)
            data = f.read()
        whole = data[:data.rfind(b"\n") + 1]
        self.log_read += len(whole)
        self.open_count += sum(l.startswith(b"sockOpen ") for l in whole.split(b"\n"))
        return self.open_count

    def lines(self):
        with open(self.log, "rb") as f:
            return f.read().decode("latin-1").splitlines()

    def relayed(self):
        """The log without the interpreter's command line and the source
        line."""
        wait_for(lambda: len(self.lines()) >= 2)
        return self.lines()[2:]

    def took_all(self, client):
        """Whether the daemon has read all that client sent (its end of
        the connection holds nothing unread, in /proc/net/tcp)."""
        local = "0100007F:%04X" % self.port
        remote = "0100007F:%04X" % client.getsockname()[1]
        with open("/proc/net/tcp") as f:
            for row in (l.split() for l in f.readlines()[1:]):
                if row[1] == local and row[2] == remote:
                    return int(row[4].split(":")[1], 16) == 0
        return False

    def err(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("latin-1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=PATIENCE)
        self.err_file.close()


def fake_pid(d):
    """The process id of a daemon's interpreter (its only child)."""
    with open("/proc/%d/task/%d/children" % (d.proc.pid, d.proc.pid)) as f:
        return int(f.read().split()[0])


def recv_all(sock, want, timeout=PATIENCE):
    """Bytes from sock until want bytes have come (or the time is up)."""
    data = b""
    end = time.time() + timeout
    while len(data) < want and time.time() < end:
        r, _, _ = select.select([sock], [], [], max(0.0, end - time.time()))
        if not r:
            break
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


class Relay(unittest.TestCase):
    def setUp(self):
        self.d = Daemon()
        self.addCleanup(self.d.stop)

    def test_interpreter_gets_no_argument_and_the_source_line(self):
        lines = wait_for(lambda: len(self.d.lines()) >= 2 and self.d.lines())
        self.assertEqual(lines[0], "ARGV 1 fake_interp.py")
        self.assertEqual(lines[1], "source /some\\ dir/front\\ end.tcl")

    def test_order_of_relay_lines(self):
        a = self.d.client()
        b = self.d.client()
        b.sendall(b"from b\nand b\n")
        wait_for(lambda: "and b" in self.d.lines())
        a.sendall(b"from a\n")
        wait_for(lambda: "from a" in self.d.lines())
        a.close()
        wait_for(lambda: "sockClose 1" in self.d.lines())
        self.assertEqual(self.d.relayed(), [
            "sockOpen 1", "sockOpen 2", "sockSelect 2", "from b", "and b",
            "sockSelect 1", "from a", "sockClose 1"])
        b.close()

    def test_partial_lines_are_merged_and_a_dead_clients_tail_dropped(self):
        a = self.d.client()
        # Each piece comes once the daemon has read the one before.
        a.sendall(b"hel")
        self.assertTrue(wait_for(lambda: self.d.took_all(a)))
        a.sendall(b"lo\nwor")
        self.assertTrue(wait_for(lambda: self.d.took_all(a)))
        a.sendall(b"ld\npartial")
        wait_for(lambda: "world" in self.d.lines())
        a.close()
        wait_for(lambda: "sockClose 1" in self.d.lines())
        self.assertEqual(self.d.relayed(),
                         ["sockOpen 1", "sockSelect 1", "hello", "world", "sockClose 1"])

    def test_runner_lines_cannot_pose_as_relay_lines(self):
        a = self.d.client()
        a.sendall(b"sockSelect 9\n  sockClose 9\nsockOpen\nsockOpener 1\nok\n")
        wait_for(lambda: "ok" in self.d.lines())
        self.assertEqual(self.d.relayed(), ["sockOpen 1", "sockSelect 1", "sockOpener 1", "ok"])

    def test_answers_are_routed_by_id(self):
        a = self.d.client()
        b = self.d.client()
        b.sendall(b"say 1 for a\\n2:for b\\n7 nobody\\nnoid\\n2\\n1 ok\\n\n")
        self.assertEqual(recv_all(a, 9), b"for a\nok\n")
        self.assertEqual(recv_all(b, 6), b"for b\n")
        # Lines that come in pieces across reads are whole when routed.
        b.sendall(b"say 1 hel\nsaylater lo\\n2 \\n\n")
        self.assertEqual(recv_all(a, 6), b"hello\n")
        self.assertEqual(recv_all(b, 1), b"\n")
        # A long answer arrives whole.
        b.sendall(b"big 1 300000\n")
        self.assertEqual(recv_all(a, 300001), b"x" * 300000 + b"\n")

    def test_interrupt_is_one_out_of_band_byte(self):
        a = self.d.client()
        a.sendall(b"say 1 interrupt at once\\n\n")
        # Urgent data shows as an exceptional condition, not as input (and
        # is gone once normal reading passes it, so it is read first).
        self.assertTrue(select.select([], [], [a], PATIENCE)[2])
        a.settimeout(None)  # a timed recv would wait for normal input
        self.assertEqual(a.recv(1, socket.MSG_OOB), b"\0")
        a.settimeout(PATIENCE)
        a.sendall(b"say 1 after\\n\n")
        self.assertEqual(recv_all(a, 6), b"after\n")

    def test_exit_text_inside_an_answer_is_routed(self):
        a = self.d.client()
        a.sendall(b"say 1 typed DAEMON_EXIT 00000001\\nDAEMON_EXIT 0000000x\\n1 still\\n\n")
        self.assertEqual(recv_all(a, 33), b"typed DAEMON_EXIT 00000001\nstill\n")
        self.assertIsNone(self.d.proc.poll())

    def test_too_long_runner_line_is_refused(self):
        a = self.d.client()
        a.sendall(b"x" * (1 << 20) + b"yyyy")
        a.sendall(b"still the long line\nshort\n")
        wait_for(lambda: "short" in self.d.lines())
        self.assertEqual(self.d.relayed(), ["sockOpen 1", "sockSelect 1", "short"])
        self.assertIn(MSG[-6503] % (1 << 20, 1), self.d.err())
        a.sendall(b"echo again\n")
        self.assertEqual(recv_all(a, 6), b"again\n")

    def test_one_vanished_runner_does_not_end_the_others(self):
        a = self.d.client()
        b = self.d.client()
        a.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        a.sendall(b"echo one\n")
        a.close()  # a reset: writes to it fail
        b.sendall(b"say " + b"1 lost\\n" * 200 + b"2 alive\\n\n")
        self.assertEqual(recv_all(b, 6), b"alive\n")
        wait_for(lambda: "sockClose 1" in self.d.lines())
        self.assertIn("sockClose 1", self.d.lines())
        self.assertIsNone(self.d.proc.poll())

    def test_many_clients_at_once(self):
        clients = [self.d.client() for _ in range(40)]
        barrier = threading.Barrier(len(clients))
        got = {}

        def run(i, s):
            barrier.wait()
            for k in range(50):
                s.sendall(b"echo c%d-%d\n" % (i, k))
            want = b"".join(b"c%d-%d\n" % (i, k) for k in range(50))
            got[i] = recv_all(s, len(want), timeout=20) == want
        threads = [threading.Thread(target=run, args=(i, s)) for i, s in enumerate(clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertTrue(all(got.values()), got)
        # Every client's lines arrive whole, in order, after a sockSelect
        # that names it.
        current, seen = None, {}
        for line in self.d.relayed():
            if line.startswith("sockSelect "):
                current = int(line.split()[1])
            elif line.startswith("echo c"):
                i, k = line[6:].split("-")
                seen.setdefault(int(i), []).append((current, int(k)))
        for i, rows in seen.items():
            self.assertEqual([k for _, k in rows], list(range(50)))
            self.assertEqual(len({c for c, _ in rows}), 1)
        for s in clients:
            s.close()


class Lifetime(unittest.TestCase):
    def test_auto_exit_after_last_client(self):
        d = Daemon("-A")
        self.addCleanup(d.stop)
        a = d.client()
        a.sendall(b"echo x\n")
        recv_all(a, 2)
        self.assertIsNone(d.proc.poll())
        a.close()
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 0)
        self.assertFalse(d.listening())

    def test_auto_exit_waits_while_the_front_end_shows_windows(self):
        # The front end tells how many windows it shows that the user must
        # still read: the daemon ends only when its last runner has left and
        # the front end, having seen that, shows none.
        d = Daemon("-A", env={"FAKE_HOLD": "1"})
        self.addCleanup(d.stop)
        for n in (1, 2):
            a = d.client()
            a.sendall(b"echo x\n")
            self.assertEqual(recv_all(a, 2), b"x\n")
            a.close()
            self.assertTrue(wait_for(lambda: "sockClose %d" % n in d.lines()))
            # A new runner is served meanwhile (the second round's).
        self.assertIsNone(d.proc.poll())
        self.assertTrue(d.listening())
        # The user closes the window: the daemon ends.
        os.kill(fake_pid(d), signal.SIGUSR1)
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 0)
        self.assertFalse(d.listening())

    def test_front_end_that_ends_at_once_tells_the_runner_why(self):
        # A front end that cannot start (here it says why on its standard
        # error and ends, as wish does without its display): a daemon started
        # by a runner waits for that runner and tells it, and says so on its
        # own standard error.
        fail = os.path.join(tempfile.mkdtemp(prefix="tovx11d-fail-"), "nodisplay")
        self.addCleanup(shutil.rmtree, os.path.dirname(fail))
        with open(fail, "w") as f:
            f.write("#!/bin/sh\necho 'no display here' >&2\necho 'cannot connect to :93' >&2\n"
                    "exit 1\n")
        os.chmod(fail, 0o755)
        for interp, cause in ((fail, "cannot connect to :93"),
                              ("/no/such/wish", MSG[-6510].rstrip("\n") %
                               ("/no/such/wish", os.strerror(errno.ENOENT)))):
            with self.subTest(interp=interp):
                d = Daemon("-A", interp=interp, env={"DISPLAY": ":93"})
                self.addCleanup(d.stop)
                a = socket.create_connection(("127.0.0.1", d.port), timeout=PATIENCE)
                told = ("error " + MSG[-6509].rstrip("\n") % (":93", cause) + "\n").encode()
                self.assertEqual(recv_all(a, len(told) + 1), told)
                self.assertEqual(d.proc.wait(timeout=PATIENCE), 1)
                self.assertIn(cause, d.err())
                self.assertTrue(d.err().endswith(MSG[-6505]), d.err())
                a.close()

    def test_without_auto_exit_it_stays(self):
        d = Daemon()
        self.addCleanup(d.stop)
        d.client().close()
        wait_for(lambda: "sockClose 1" in d.lines())
        # Past the last client's end it waits for the next, and serves it.
        self.assertTrue(wait_syscall(d.proc.pid, ("epoll_wait",), PATIENCE))
        d.client().close()
        self.assertTrue(wait_for(lambda: "sockClose 2" in d.lines()))
        self.assertIsNone(d.proc.poll())

    def test_stop_by_number(self):
        d = Daemon()
        self.addCleanup(d.stop)
        r = subprocess.run([DAEMON, "-s", str(d.base), "-e", str(d.number)], capture_output=True,
                           text=True, env=dict(os.environ, TOVDIR=STAGE), timeout=PATIENCE + 5)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, MSG[-6500] % d.number + MSG[-6501] % d.number)
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 0)
        self.assertTrue(any(l.startswith("tovX11dExit ") for l in d.lines()))

    def test_stop_without_answer_times_out(self):
        d = Daemon(env={"FAKE_NO_EXIT": "1"})
        self.addCleanup(d.stop)
        start = time.time()
        r = subprocess.run([DAEMON, "-s", str(d.base), "-e", str(d.number)], capture_output=True,
                           text=True, env=dict(os.environ, TOVDIR=STAGE), timeout=PATIENCE + 5)
        self.assertEqual(r.returncode, 0)
        self.assertGreaterEqual(time.time() - start, 4.5)
        self.assertEqual(r.stderr, MSG[-6500] % d.number + MSG[-6502] % d.number)
        self.assertIsNone(d.proc.poll())

    def test_interpreter_end_ends_the_daemon(self):
        d = Daemon()
        self.addCleanup(d.stop)
        a = d.client()
        a.sendall(b"quit\n")
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 1)
        self.assertEqual(d.err(), MSG[-6505])
        # The runner is told why, then the connection ends.
        told = b"error " + MSG[-6505].encode()
        self.assertEqual(recv_all(a, len(told) + 1), told)

    def test_exit_line_without_a_process_ends_quietly(self):
        d = Daemon()
        self.addCleanup(d.stop)
        a = d.client()
        a.sendall(b"say DAEMON_EXIT 00000000\\n\n")
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 0)

    def test_sigterm_ends_it(self):
        d = Daemon()
        self.addCleanup(d.stop)
        d.proc.send_signal(signal.SIGTERM)
        self.assertEqual(d.proc.wait(timeout=PATIENCE), 0)

    def test_background_start_gets_a_session_of_its_own(self):
        d = Daemon(sigint_ignored=True)
        self.addCleanup(d.stop)
        self.assertEqual(os.getsid(d.proc.pid), d.proc.pid)
        d.proc.send_signal(signal.SIGINT)  # still ignored
        # A client served after the signal: it did not end the daemon.
        d.client().close()
        self.assertIsNone(d.proc.poll())

    def test_listens_on_the_ipv4_loopback_only(self):
        d = Daemon()
        self.addCleanup(d.stop)
        want = "0100007F:%04X" % d.port
        with open("/proc/net/tcp") as f:
            listening = [l.split()[1] for l in f.readlines()[1:] if l.split()[3] == "0A"]
        self.assertIn(want, listening)
        self.assertNotIn("00000000:%04X" % d.port, listening)
        with open("/proc/net/tcp6") as f:
            self.assertFalse(any(l.split()[1].endswith(":%04X" % d.port) for l in f.readlines()[1:]))


class CommandLine(unittest.TestCase):
    def run_daemon(self, *args, tovdir=STAGE):
        return subprocess.run([DAEMON] + list(args), capture_output=True, text=True, timeout=PATIENCE,
                              env=dict(os.environ, TOVDIR=tovdir))

    def test_help_version_and_usage_errors(self):
        r = self.run_daemon("-h")
        self.assertEqual((r.returncode, r.stdout), (255, MSG[-6411] + MSG[-6504]))
        r = self.run_daemon("-V")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout, MSG[-6411].rstrip("\n") + MSG[-6402] % "1.0" + MSG[-6401])
        for args, err in ((["-e"], ""), (["-e", "x"], ""), (["-n", "12x"], ""),
                          (["-z"], "illegal option -- z\n"), (["-s"], "option requires an argument -- s\n")):
            with self.subTest(args=args):
                r = self.run_daemon(*args)
                self.assertEqual(r.returncode, 255)
                self.assertTrue(r.stderr.endswith(err), r.stderr)

    def test_free_number(self):
        base = BASE + 1000
        taken = []
        for port in (base, base + 1):
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind(("127.0.0.1", port))
                s.listen(1)
            except OSError:
                pass  # another program has it: taken all the same
            taken.append(s)
        r = self.run_daemon("-a", "-s", str(base))
        self.assertEqual(r.returncode, 0)
        self.assertGreaterEqual(int(r.stdout), 2)
        # A service name is looked up: x11 is 6000.
        r = self.run_daemon("-a", "-s", "x11")
        self.assertEqual(r.returncode, 0)
        self.assertLess(int(r.stdout), 100)
        for s in taken:
            s.close()

    def test_fatal_errors_name_their_place_and_never_exit_0(self):
        # A port that this test holds bound without listening: the stop
        # request is refused whatever else runs on the machine.
        held, n = refusing_number(BASE + 1200)
        r = self.run_daemon("-s", str(BASE + 1200), "-e", str(n))
        held.close()
        self.assertEqual(r.stderr, MSG[-6500] % n + "\nERROR:tovX11d(298):111,Connection refused\n")
        self.assertEqual(r.returncode, 111)
        # An unknown service is no system error: the message says what is wrong.
        r = self.run_daemon("-s", "no-such-service", "-w", FAKE)
        self.assertEqual(r.stderr, "\nERROR:tovX11d(437):" + MSG[-6506] % "no-such-service")
        self.assertEqual(r.returncode, 2)
        r = self.run_daemon("-s", "65000", "-n", "1000", "-w", FAKE)
        self.assertEqual(r.stderr, "\nERROR:tovX11d(442):22,Invalid argument\n")
        self.assertEqual(r.returncode, 22)

    def test_message_file_is_needed(self):
        with tempfile.TemporaryDirectory() as empty:
            r = self.run_daemon("-V", tovdir=empty)
            self.assertEqual(r.returncode, 255)
            self.assertEqual(r.stderr, "Cannot read message file:%s/msg/tovrts.cmg\n" % empty)


class Stress(unittest.TestCase):
    def test_a_thousand_clients_come_and_die(self):
        d = Daemon()
        self.addCleanup(d.stop)
        rng = random.Random(7)
        plans = [rng.randrange(5) for _ in range(1000)]
        lock = threading.Lock()
        connected = [0]

        def connect():
            with lock:
                s = socket.create_connection(("127.0.0.1", d.port), timeout=10)
                connected[0] += 1
                return s

        def one(plan):
            try:
                s = connect()
            except OSError:
                return
            if plan == 1:
                s.sendall(b"half a li")
            elif plan == 2:
                s.sendall(b"echo hi\n")
                s.recv(3)
            elif plan == 3:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                s.sendall(b"echo gone\n" * 50)
            elif plan == 4:
                s.sendall(b"say 5 x\\n\n" + b"y" * rng.randrange(70000))
            s.close()

        pending = list(plans)
        while pending:
            batch, pending = pending[:50], pending[50:]
            threads = [threading.Thread(target=one, args=(p,)) for p in batch]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        self.assertIsNone(d.proc.poll())
        a = d.client()
        a.sendall(b"echo alive\n")
        self.assertEqual(recv_all(a, 6), b"alive\n")
        a.close()
        wait_for(lambda: sum(l.startswith("sockClose") for l in d.lines()) ==
                 sum(l.startswith("sockOpen") for l in d.lines()))
        opens = sum(l.startswith("sockOpen") for l in d.lines())
        closes = sum(l.startswith("sockClose") for l in d.lines())
        self.assertEqual(opens, closes)
        # A client reset before the daemon took it has no owner any more
        # and is refused at accept; every other one was served. Refusals
        # beyond a few a second are counted, not written one by one (the
        # count of the last ones comes when the daemon ends).
        d.stop()
        more = re.escape(MSG[-6511]).replace("%lu", "(\\d+)")
        refused = d.err().count(MSG[-6508]) + sum(int(n) for n in re.findall(more, d.err()))
        self.assertEqual(connected[0], 1000)
        self.assertGreaterEqual(opens + refused, 1001)
        self.assertFalse(any(l.startswith("half") for l in d.lines()))


if __name__ == "__main__":
    unittest_main()
