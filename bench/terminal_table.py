#!/usr/bin/env python3
"""Runs the terminal benchmark and its ncurses counterpart and prints the
comparison: bytes and CPU per refresh, run-time against ncurses.

    terminal_table.py BUILD_DIR [repetitions]     (TOVDIR: the staged tree)
"""
import json
import os
import subprocess
import sys
import tempfile


def run(program, reps):
    # The programs' standard output is the pty; the results go to a file.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([program, "--benchmark_out=" + out.name, "--benchmark_out_format=json",
                        "--benchmark_repetitions=%d" % reps,
                        "--benchmark_report_aggregates_only=true"],
                       capture_output=True, check=True)
        results = json.load(open(out.name))
    rows = {}
    for b in results["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/")[0].replace("BM_", "")
        rows[name] = (b["bytes"], b["cpu_time"] / 1000.0)  # ns -> us
    return rows


def main():
    build = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    ours = run(os.path.join(build, "bench", "bench_terminal"), reps)
    theirs = run(os.path.join(build, "bench", "bench_ncurses"), reps)
    print("| change | bytes | ncurses bytes | CPU us | ncurses CPU us | CPU ratio |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, (b, c) in ours.items():
        nb, nc = theirs[name]
        print("| %s | %.3f | %.3f | %.1f | %.1f | %.2f |" % (name, b, nb, c, nc, c / nc))


if __name__ == "__main__":
    main()
