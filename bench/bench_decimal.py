#!/usr/bin/env python3
"""Times Python's decimal module on the operands of bench_decimal.cpp.

Usage: bench_decimal.py [BENCH_DECIMAL_PROGRAM]

Prints the time per operation measured inside Python with timeit (best
of five). Given the path of the bench_decimal program, also runs it (best
of five) and prints one table with the decimal of this project, GCC's
decimal128 and Python's decimal, and the ratios between them.
"""
import json
import subprocess
import sys
import timeit
from decimal import Decimal, Context, ROUND_DOWN, ROUND_HALF_UP

OPERANDS = 1024


def operand_texts(digits):
    """The generator of bench_decimal.cpp: the same texts."""
    x = digits * 7919
    mask = (1 << 64) - 1

    def nxt():
        nonlocal x
        x = (x * 6364136223846793005 + 1442695040888963407) & mask
        return x >> 33

    out = []
    for _ in range(OPERANDS):
        t = "-" if nxt() % 2 else ""
        t += chr(ord("1") + nxt() % 9)
        for i in range(1, digits):
            if i == digits - digits // 2:
                t += "."
            t += chr(ord("0") + nxt() % 10)
        out.append(t)
    return out


def python_times(digits):
    """Nanoseconds per operation, best of five runs."""
    texts = operand_texts(digits)
    # 32 significant digits, cut: the arithmetic of the 22-byte decimal.
    ctx = Context(prec=32, rounding=ROUND_DOWN)
    nums = [Decimal(t) for t in texts]
    pairs = [(nums[i % OPERANDS], nums[(i * 7 + 3) % OPERANDS]) for i in range(OPERANDS)]
    cent = Decimal("0.01")
    ops = {
        "add": lambda: [ctx.add(a, b) for a, b in pairs],
        "sub": lambda: [ctx.subtract(a, b) for a, b in pairs],
        "mul": lambda: [ctx.multiply(a, b) for a, b in pairs],
        "div": lambda: [ctx.divide(a, b) for a, b in pairs],
        "cmp": lambda: [a.compare(b) for a, b in pairs],
        "round": lambda: [a.quantize(cent, rounding=ROUND_HALF_UP) for a, _ in pairs],
        "fromText": lambda: [Decimal(t) for t in texts],
        "toText": lambda: [str(a) for a, _ in pairs],
    }
    result = {}
    for name, fn in ops.items():
        best = min(timeit.repeat(fn, number=20, repeat=5))
        result[name] = best / (20 * OPERANDS) * 1e9
    return result


def main():
    py = {d: python_times(d) for d in (16, 32)}
    if len(sys.argv) < 2:
        for d in (16, 32):
            for name, ns in py[d].items():
                print("python %-8s/%d %8.1f ns" % (name, d, ns))
        return 0
    # The best of five runs of each benchmark, as for Python: the least
    # disturbed by other work on the machine.
    run = subprocess.run([sys.argv[1], "--benchmark_format=json", "--benchmark_min_time=0.2",
                          "--benchmark_repetitions=5"],
                         capture_output=True, text=True, check=True)
    cpp = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        kind, name = b["run_name"].split("/")[0].split("_", 2)[1:]
        key = (kind, name, int(b["run_name"].split("/")[1]))
        cpp[key] = min(cpp.get(key, b["cpu_time"]), b["cpu_time"])
    print("%-9s %6s %10s %12s %10s %10s %10s" %
          ("operation", "digits", "decimal", "decimal128", "python", "d128/ours", "py/ours"))
    for d in (16, 32):
        for name in py[d]:
            ours = cpp.get(("dec", name, d))
            d128 = cpp.get(("d128", name, d))
            pyt = py[d][name]
            print("%-9s %6d %10.1f %12s %10.1f %10s %10.1f" % (
                name, d, ours, "%.1f" % d128 if d128 else "-", pyt,
                "%.2f" % (d128 / ours) if d128 else "-", pyt / ours))
    return 0


if __name__ == "__main__":
    sys.exit(main())
