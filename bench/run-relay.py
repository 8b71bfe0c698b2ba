#!/usr/bin/env python3
"""Relay benchmark of the display daemon: COUNT command lines from a
runner's place to a front end and COUNT answers back, through tovX11d
with a minimal echo front end, beside the same lines over a direct socat
pipe between the same two programs.

    bench/run-relay.py BUILD_DIR [COUNT]

Prints lines per second (all lines sent at once, answers read meanwhile)
and the round-trip latency of one line at a time (p50, p99), best of three
runs each."""
import json
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lib"))
from needtools import need  # noqa: E402


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def listening(port):
    want = "0100007F:%04X" % port
    with open("/proc/net/tcp") as f:
        return any(l.split()[1] == want and l.split()[3] == "0A" for l in f.readlines()[1:])


def wait_listening(port):
    for _ in range(200):
        if listening(port):
            return
        time.sleep(0.01)
    raise SystemExit("nothing listens on %d" % port)


def client(build, port, count, mode):
    out = subprocess.run([os.path.join(build, "bench", "relay_client"), str(port), mode, str(count)],
                         capture_output=True, text=True, check=True, timeout=600).stdout
    return json.loads(out)


def through_daemon(build, count, mode):
    stage = os.path.join(build, "stage")
    env = dict(os.environ, TOVDIR=stage)
    number = int(subprocess.run([os.path.join(stage, "bin", "tovX11d"), "-a"], env=env,
                                capture_output=True, text=True, check=True).stdout)
    d = subprocess.Popen([os.path.join(stage, "bin", "tovX11d"), "-n", str(number), "-w",
                          os.path.join(build, "bench", "relay_echo"), "-f", "/dev/null"], env=env)
    try:
        wait_listening(6400 + number)
        return client(build, 6400 + number, count, mode)
    finally:
        d.terminate()
        d.wait()


def through_socat(build, count, mode):
    port = free_port()
    s = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,nodelay" % port,
                          "EXEC:" + os.path.join(build, "bench", "relay_echo")])
    try:
        wait_listening(port)
        return client(build, port, count, mode)
    finally:
        s.terminate()
        s.wait()


def best(fn, build, count, mode, key, lower=True):
    runs = [fn(build, count, mode) for _ in range(3)]
    return sorted(runs, key=lambda r: r[key], reverse=not lower)[0]


def main():
    need("socat")  # the peer
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rows = []
    for name, fn in (("tovX11d + echo front end", through_daemon), ("socat pipe + echo", through_socat)):
        t = best(fn, build, count, "throughput", "lines_per_s", lower=False)
        l = best(fn, build, count, "latency", "p50_us")
        rows.append((name, t["lines_per_s"], l["p50_us"], l["p99_us"]))
    print("%d lines each way, best of 3\n" % count)
    print("| path | lines/s | p50 round trip (us) | p99 round trip (us) |")
    print("|---|---|---|---|")
    for name, lps, p50, p99 in rows:
        print("| %s | %.0f | %.1f | %.1f |" % (name, lps, p50, p99))
    d, s = rows
    print("\ndaemon / direct: throughput %.2fx, p50 %.2fx, p99 %.2fx" % (s[1] / d[1], d[2] / s[2], d[3] / s[3]))


if __name__ == "__main__":
    main()
