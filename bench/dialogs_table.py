#!/usr/bin/env python3
"""Runs the dialog benchmark and its ncurses form-library counterpart and
prints the comparison per key: bytes and CPU, run-time against ncurses,
for forms of 10, 50 and 200 fields.

    dialogs_table.py BUILD_DIR [repetitions]     (TOVDIR: the staged tree)
"""
import json
import os
import subprocess
import sys
import tempfile

KEYS = 21  # dialogbench::KEYS


def run(program, reps):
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
        name = b["run_name"].replace("BM_", "").split("/iterations")[0]
        rows[name] = (b["bytes"] / KEYS, b["cpu_time"] / 1000.0 / KEYS)  # ns -> us
    return rows


def main():
    build = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    ours = run(os.path.join(build, "bench", "bench_dialogs"), reps)
    theirs = run(os.path.join(build, "bench", "bench_ncurses_dialogs"), reps)
    print("| edit / fields | bytes per key | ncurses bytes | CPU us per key | ncurses CPU us |")
    print("|---|---:|---:|---:|---:|")
    for name, (b, c) in ours.items():
        nb, nc = theirs.get(name, (float("nan"), float("nan")))
        print("| %s | %.1f | %.1f | %.1f | %.1f |" % (name, b, nb, c, nc))


if __name__ == "__main__":
    main()
