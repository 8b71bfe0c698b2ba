#!/usr/bin/env python3
"""Key road benchmark of the graphical front end: an INPUT over a form of
FIELDS fields (5 and 50 by default) driven by COUNT key answers from a
minimal front end on the runner's standard streams (TOVGUI=2, with
gui.local.edit on, so the runner asks for each key with TaskWait). The keys
type three characters into a field and move on with Tab, round and round;
the last one accepts.

    bench/run-keyroad.py BUILD_DIR [COUNT] [FIELDS...]

Prints per key the command lines and bytes the runner sent, and keys per
second (from the first key asked for to the runner's end), best of three
runs; the figures per key should not grow with the number of fields."""
import os
import select
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "dialogs"))
from dialogprograms import call, exit_dialog, log, loc, loop, open_window, program, show_form  # noqa: E402

PER_ROW = 5


def form(fields):
    rows = []
    for r in range(0, fields, PER_ROW):
        rows.append(" " + " ".join("[f%d   ]" % n for n in range(r, min(r + PER_ROW, fields))))
    attrs = "".join("f%d = formonly.f%d TYPE CHAR;\n" % (n, n) for n in range(fields))
    return "DATABASE formonly\nSCREEN\n{\n%s\n}\nEND\nATTRIBUTES\n%sEND\n" % ("\n".join(rows),
                                                                               attrs)


def listing(fields):
    names = ["v%d" % n for n in range(fields)]
    tags = ["f%d" % n for n in range(fields)]
    body = (call("rts_optionsSet", [14, 1]) +  # INPUT WRAP: Tab goes round
            open_window("w", 1, 1, 20, 78) + show_form("bench") +
            call("rts_input", loc("h"), [loc(v) for v in names], 0, tags, [8], []) +
            loop("h", "L", {1: log("AI", loc("v0"), loc("v%d" % (fields - 1))) +
                            exit_dialog("h", "L")}) +
            call("window_F_close", "w"))
    return program([("h", "ObjectP")] + [(v, "CHAR(5)") for v in names], body)


def run_once(build, d, count):
    stage = os.path.join(build, "stage")
    keys = [("key " + k + "\n").encode() for k in ["a", "b", "c", "Tab"]]
    env = dict(os.environ, TOVDIR=stage, TOVGUI="2", TOVPROFILE=os.path.join(d, "profile"),
               DBPATH=d)
    p = subprocess.Popen([os.path.join(stage, "bin", "tovrun"), "prog.pzx"], cwd=d, env=env,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    sent = 0
    lines = 0
    nbytes = 0
    start = None
    pending = b""
    fd = p.stdout.fileno()
    while True:
        if not select.select([fd], [], [], 30)[0]:
            p.kill()
            raise SystemExit("the runner stopped answering")
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        if start is not None:
            nbytes += len(chunk)
        pending += chunk
        *got, pending = pending.split(b"\n")
        for line in got:
            if start is not None:
                lines += 1
            if line.startswith(b"TaskWait"):
                if start is None:
                    start = time.perf_counter()
                answer = keys[sent % len(keys)] if sent < count - 1 else b"key Escape\n"
                sent += 1
                p.stdin.write(answer)
                p.stdin.flush()
    elapsed = time.perf_counter() - start
    p.stdin.close()
    err = p.stderr.read().decode("latin-1")
    if p.wait() != 0 or sent != count:
        raise SystemExit("the run failed (%d keys): %s" % (sent, err))
    return lines / count, nbytes / count, count / elapsed


def main():
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    sizes = [int(a) for a in sys.argv[3:]] or [5, 50]
    stage = os.path.join(build, "stage")
    print("%6s %8s %12s %12s %10s" % ("fields", "keys", "lines/key", "bytes/key", "keys/s"))
    for fields in sizes:
        d = tempfile.mkdtemp(prefix="tov-keyroad-")
        with open(os.path.join(d, "profile"), "w") as f:
            f.write("gui.local.edit = 1\n")
        with open(os.path.join(d, "prog.lst"), "w") as f:
            f.write(listing(fields))
        with open(os.path.join(d, "bench.per"), "w") as f:
            f.write(form(fields))
        subprocess.run([os.path.join(build, "tools", "asm", "tovasm"), os.path.join(d, "prog.lst"),
                        os.path.join(d, "prog.pzx")], check=True)
        subprocess.run([os.path.join(stage, "bin", "tovform"), "-s", "bench.per"], cwd=d,
                       env=dict(os.environ, TOVDIR=stage), check=True, capture_output=True)
        best = None
        for _ in range(3):
            r = run_once(build, d, count)
            if best is None or r[2] > best[2]:
                best = r
        print("%6d %8d %12.2f %12.1f %10.0f" % (fields, count, best[0], best[1], best[2]))


if __name__ == "__main__":
    main()
