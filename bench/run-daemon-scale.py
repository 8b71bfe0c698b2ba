#!/usr/bin/env python3
"""Scale benchmark of the display daemon beside an epoll echo server, in one
run: tovX11d (with the smallest echo front end, relay_echo, as its
interpreter) against relay_epoll_echo, which answers every line itself.

    bench/run-daemon-scale.py BUILD_DIR [HELD [PAIRS [FLOOD_SECONDS]]]

- a new client (the whole relay_client process: connect, one line, its
  answer), timed in pairs daemon / echo server, A B A B, with nothing held
  and with HELD connections held on each (default 5000);
- admitting HELD connections one after the other;
- a connected runner's round trip (p50 of 2000 lines) on a daemon with HELD
  held against an idle one, and on an idle daemon against an idle echo
  server, in pairs;
- with a flood of 8 processes of another user (uid 65534, through setpriv)
  connecting and closing in a loop, the owner's new clients (needs root).

As root it runs in a network namespace of its own (unshare -n), so that the
machine's other sockets do not weigh on the owner lookups; elsewhere in the
shared one. Prints markdown tables: median ratio and its range over the
pairs."""
import json
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

IN_NAMESPACE = "TOV_BENCH_NETNS"
FLOODERS = 8
ROUND_TRIP_LINES = 2000


def reexec_in_namespace():
    """As root, the same command in a private network namespace."""
    if os.environ.get(IN_NAMESPACE) or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    cmd = " ".join("'%s'" % a.replace("'", "'\\''") for a in [sys.executable] + sys.argv)
    env = dict(os.environ, **{IN_NAMESPACE: "1"})
    r = subprocess.run(["unshare", "-n", "sh", "-c", "ip link set lo up && exec " + cmd], env=env)
    sys.exit(r.returncode)


def raise_descriptor_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def listening(port):
    want = "0100007F:%04X" % port
    with open("/proc/net/tcp") as f:
        return any(l.split()[1] == want and l.split()[3] == "0A" for l in f.readlines()[1:])


def wait_listening(port):
    end = time.time() + 30
    while not listening(port):
        if time.time() > end:
            raise SystemExit("nothing listens on %d" % port)
        time.sleep(0.01)


def table_rows():
    with open("/proc/net/tcp") as f:
        return sum(1 for _ in f) - 1


class Bench:
    """Two daemons and two echo servers: one of each stays idle, the other
    gets the held connections, so that every measure is taken in pairs."""

    def __init__(self, build):
        self.build = build
        self.stage = os.path.join(build, "stage")
        self.client = os.path.join(build, "bench", "relay_client")
        self.tmp = tempfile.mkdtemp(prefix="tov-daemon-scale-")
        self.procs = []
        self.daemons = []
        self.logs = []
        self.daemon_idle = self.start_daemon()
        self.daemon_held = self.start_daemon()
        self.echo_idle = self.start_echo()
        self.echo_held = self.start_echo()

    def start_daemon(self):
        env = dict(os.environ, TOVDIR=self.stage)
        daemon = os.path.join(self.stage, "bin", "tovX11d")
        number = int(subprocess.run([daemon, "-a"], env=env, capture_output=True, text=True,
                                    check=True).stdout)
        log = os.path.join(self.tmp, "daemon%d.log" % number)
        with open(log, "wb") as f:
            self.daemons.append(self.start([daemon, "-n", str(number), "-w",
                                            os.path.join(self.build, "bench", "relay_echo"),
                                            "-f", "/dev/null"], env=env, stderr=f))
        self.logs.append(log)
        wait_listening(6400 + number)
        return 6400 + number

    def start_echo(self):
        echo = self.start([os.path.join(self.build, "bench", "relay_epoll_echo")],
                          stdout=subprocess.PIPE)
        port = int(echo.stdout.readline())
        wait_listening(port)
        return port

    def start(self, argv, **kw):
        p = subprocess.Popen(argv, **kw)
        self.procs.append(p)
        return p

    def stop(self):
        """Ends what it started (the daemons as they are stopped, so that
        they write the count of the refusals they left out); their logs."""
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM if p in self.daemons else signal.SIGKILL)
            p.wait()
        text = ""
        for log in self.logs:
            with open(log, encoding="latin-1") as f:
                text += f.read()
        shutil.rmtree(self.tmp, True)
        return text

    def run_client(self, port, *args):
        out = subprocess.run([self.client, str(port)] + [str(a) for a in args],
                             capture_output=True, text=True, check=True, timeout=600).stdout
        return json.loads(out)

    def new_client(self, port):
        """The whole process of a new client, in seconds; and the time its
        connection took to be answered, as it measured it."""
        t0 = time.perf_counter()
        got = self.run_client(port, "once")
        return time.perf_counter() - t0, got["seconds"]

    def pairs(self, a, b, n, measure):
        """n pairs A B A B of measure(port) on ports a and b."""
        return [(measure(a), measure(b)) for _ in range(n)]

    def round_trip(self, port):
        """A connected runner's round trip: the p50 of its lines, in s."""
        return (self.run_client(port, "latency", ROUND_TRIP_LINES)["p50_us"] / 1e6,)

    def hold(self, port, count):
        p = self.start([self.client, str(port), "hold", str(count)], stdin=subprocess.PIPE,
                       stdout=subprocess.PIPE, text=True)
        return p, json.loads(p.stdout.readline())

    def flood(self, port, seconds, samples):
        """The owner's new clients while FLOODERS processes of uid 65534
        connect and close in a loop."""
        flooders = [self.start(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                self.client, str(port), "flood"])
                    for _ in range(FLOODERS)]
        time.sleep(seconds)  # the flood builds up
        rows = table_rows()
        times = [self.new_client(port) for _ in range(samples)]
        for f in flooders:
            f.send_signal(signal.SIGKILL)
            f.wait()
        return times, rows


def ratio_row(name, a, b, rows, index, unit):
    ratios = [x[index] / y[index] for x, y in rows]
    scale = 1e3 if unit == "ms" else 1e6
    return "| %s | %s | %s | %.2f | %.2f - %.2f | %.2f / %.2f %s |" % (
        name, a, b, statistics.median(ratios), min(ratios), max(ratios),
        statistics.median(x[index] for x, _ in rows) * scale,
        statistics.median(y[index] for _, y in rows) * scale, unit)


def refusals(log):
    """Refusals the daemon logged, with those it counted."""
    n = 0
    for line in log.splitlines():
        if "was refused" in line and line.startswith("A connection of user"):
            n += 1
        elif line.rstrip().endswith("more connections were refused meanwhile."):
            n += int(line.split()[0])
    return n


def main():
    reexec_in_namespace()
    raise_descriptor_limit()
    build = os.path.abspath(sys.argv[1])
    held = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    npairs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    flood_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 3.0
    where = "a private network namespace" if os.environ.get(IN_NAMESPACE) else \
        "the shared network namespace"
    b = Bench(build)
    flood = None
    try:
        _, dadmit = b.hold(b.daemon_held, held)
        _, eadmit = b.hold(b.echo_held, held)
        idle_new = b.pairs(b.daemon_idle, b.echo_idle, npairs, b.new_client)
        held_new = b.pairs(b.daemon_held, b.echo_held, npairs, b.new_client)
        rt_held = b.pairs(b.daemon_held, b.daemon_idle, max(3, npairs // 3), b.round_trip)
        rt_echo = b.pairs(b.daemon_idle, b.echo_idle, max(3, npairs // 3), b.round_trip)
        if os.geteuid() == 0 and shutil.which("setpriv"):
            flood = b.flood(b.daemon_idle, flood_seconds, max(10, npairs))
    finally:
        logged = refusals(b.stop())

    print("Display daemon beside an epoll echo server, in %s; pairs A B A B\n" % where)
    print("| measure | A | B | ratio A/B (median) | range | medians A / B |")
    print("|---|---|---|---|---|---|")
    for name, a, b_, rows, index, unit in (
            ("new client, whole process", "daemon", "echo server", idle_new, 0, "ms"),
            ("new client, whole process, %d held each" % held, "daemon", "echo server",
             held_new, 0, "ms"),
            ("new client, connect to answer", "daemon", "echo server", idle_new, 1, "ms"),
            ("new client, connect to answer, %d held each" % held, "daemon", "echo server",
             held_new, 1, "ms"),
            ("connected runner's round trip (p50 of %d lines)" % ROUND_TRIP_LINES,
             "daemon, %d held" % held, "idle daemon", rt_held, 0, "us"),
            ("connected runner's round trip (p50 of %d lines)" % ROUND_TRIP_LINES,
             "idle daemon", "idle echo server", rt_echo, 0, "us")):
        print(ratio_row(name, a, b_, rows, index, unit))
    print("\n| admitting %d connections one after the other | seconds |" % held)
    print("|---|---|")
    print("| daemon | %.3f |" % dadmit["seconds"])
    print("| echo server | %.3f |" % eadmit["seconds"])
    print("| ratio | %.2f |" % (dadmit["seconds"] / eadmit["seconds"]))
    if flood:
        times, rows = flood
        whole = sorted(t for t, _ in times)
        answered = sorted(a for _, a in times)
        print("\nFlood: %d processes of uid 65534 connecting and closing; after %.1f s, "
              "%d rows in /proc/net/tcp; %d refusals in all\n"
              % (FLOODERS, flood_seconds, rows, logged))
        print("| the owner's new clients during the flood (%d) | median | p99 | max |"
              % len(times))
        print("|---|---|---|---|")
        for name, values in (("whole process (ms)", whole), ("connect to answer (ms)", answered)):
            print("| %s | %.2f | %.2f | %.2f |" % (name, statistics.median(values) * 1e3,
                                                  values[int(len(values) * 0.99)] * 1e3,
                                                  values[-1] * 1e3))
    else:
        print("\n(the flood of another user needs root and setpriv: left out)")


if __name__ == "__main__":
    main()
