#!/usr/bin/env python3
"""Runs the window benchmark and its ncurses counterpart and prints the
comparison: bytes and CPU per operation, run-time against ncurses.

    windows_table.py BUILD_DIR [repetitions]     (TOVDIR: the staged tree)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_table import run  # noqa: E402


def main():
    build = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    ours = run(os.path.join(build, "bench", "bench_windows"), reps)
    theirs = run(os.path.join(build, "bench", "bench_ncurses_windows"), reps)
    print("| operation | bytes | ncurses bytes | CPU us | ncurses CPU us | CPU ratio |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, (b, c) in ours.items():
        nb, nc = theirs[name]
        print("| %s | %.1f | %.1f | %.1f | %.1f | %.2f |" % (name, b, nb, c, nc, c / nc))


if __name__ == "__main__":
    main()
