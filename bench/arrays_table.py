#!/usr/bin/env python3
"""Runs the array dialogs' benchmark and prints bytes and CPU per key:
DISPLAY ARRAY scrolling by page and by row over 1,000, 100,000 and
1,000,000 rows, and INPUT ARRAY inserting a row at the top of 1,000 and
100,000 rows and deleting it again (the F5 that hands control back is
counted as a key).

    arrays_table.py BUILD_DIR [repetitions]     (TOVDIR: the staged tree)
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    build = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(build, "bench", "bench_arrays"),
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json",
                        "--benchmark_repetitions=%d" % reps,
                        "--benchmark_report_aggregates_only=true"],
                       capture_output=True, check=True)
        results = json.load(open(out.name))
    print("| run / rows | keys | bytes per key | CPU us per key |")
    print("|---|---:|---:|---:|")
    for b in results["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("BM_", "").split("/iterations")[0]
        keys = b["keys"]
        print("| %s | %d | %.1f | %.1f |" % (name, keys, b["bytes"] / keys,
                                            b["cpu_time"] / 1000.0 / keys))


if __name__ == "__main__":
    main()
