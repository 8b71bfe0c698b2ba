#!/usr/bin/env python3
"""A smoke run of one Google Benchmark program: every benchmark of it once,
each family at its smallest size, so that a benchmark that no longer runs
shows up in the tests. No time is asserted: the run must end with status 0
and give a result for every benchmark it ran, and the table is printed.
    bench/smoke.py PROGRAM
The results are read from a file (--benchmark_out): the programs that run
on a pty have their standard output on it."""
import json
import os
import re
import subprocess
import sys
import tempfile


def listed(program):
    p = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True,
                       check=True, timeout=60)
    return [l.strip() for l in (p.stdout + p.stderr).splitlines() if l.strip()]


def smallest(names):
    """Per family (the name without its numeric arguments), the benchmark
    with the smallest arguments; in the order first listed."""
    best = {}
    for name in names:
        parts = name.split("/")
        args = tuple(int(p) for p in parts[1:] if p.isdigit())
        family = "/".join(p for p in parts if not p.isdigit())
        if family not in best or args < best[family][0]:
            best[family] = (args, name)
    return [name for _, name in best.values()]


def main():
    program = os.path.abspath(sys.argv[1])
    chosen = smallest(listed(program))
    assert chosen, "%s lists no benchmarks" % program
    pattern = "^(%s)$" % "|".join(re.escape(n) for n in chosen)
    with tempfile.TemporaryDirectory(prefix="tov-bench-") as tmp:
        out = os.path.join(tmp, "out.json")
        subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_min_time=0",
                        "--benchmark_out=" + out, "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, check=True, timeout=240, cwd=tmp)
        with open(out) as f:
            results = json.load(f)["benchmarks"]
    ran = {b["name"]: b for b in results}
    missing = [n for n in chosen if n not in ran]
    assert not missing, "no result for %s" % ", ".join(missing)
    print("%-50s %12s %14s" % ("Benchmark", "Iterations", "CPU ns/iter"))
    for n in chosen:
        b = ran[n]
        print("%-50s %12d %14.0f" % (n, b["iterations"], b["cpu_time"]))


if __name__ == "__main__":
    main()
