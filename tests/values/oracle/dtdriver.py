"""Batch runner for datetime_driver: collects command lines with the answer
each one must give, runs the driver once, and reports every difference."""
import subprocess
import sys


class Batch:
    def __init__(self, driver):
        self.driver = driver
        self.lines = []
        self.checks = []  # (what, expected answer or None to skip)

    def add(self, fields, expected, what=None):
        self.lines.append("\t".join(str(f) for f in fields))
        self.checks.append((what or self.lines[-1], expected))

    def run(self, max_report=25):
        """Runs the batch; returns the number of mismatches."""
        out = subprocess.run([self.driver], input="\n".join(self.lines) + "\n",
                             capture_output=True, text=True, check=True).stdout.split("\n")
        self.out = out
        bad = 0
        for i, (what, expected) in enumerate(self.checks):
            got = out[i] if i < len(out) else "<missing>"
            if expected is not None and got != expected:
                bad += 1
                if bad <= max_report:
                    print(f"MISMATCH {what!r}: expected {expected!r}, got {got!r}")
        return bad


def finish(results):
    """results: {name: (cases, mismatches)}; exits non-zero on any mismatch."""
    failed = 0
    for name, (cases, bad) in results.items():
        print(f"{name}: {cases} cases, {bad} mismatches")
        failed += bad
    sys.exit(1 if failed else 0)
