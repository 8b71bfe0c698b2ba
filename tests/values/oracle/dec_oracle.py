#!/usr/bin/env python3
"""Differential test of the decimal arithmetic against an independent model.

Generates random operands of 1 to 32 digits over every sign and exponent
the 22-byte decimal holds, runs them through the driver program and
compares each answer with the model below, which is written from the
rules of the arithmetic:
  - sums: the larger magnitude is the accumulator; an addend 17 or more
    pairs smaller vanishes; addend pairs beyond the 17th accumulator pair
    are ignored; the first 16 accumulator pairs are kept (cut);
  - products and quotients: the exact value cut after 16 significant pairs;
  - rounding: half up on the magnitude;
  - exponents outside -32768..32767: overflow -1200 (NULL), underflow
    -1201 (zero);
  - text to decimal: 32 significant digits kept, an odd decimal exponent
    leaves the first pair one digit, at most 16 pairs, -1213 beyond the
    exponent range; decimal to text: half up to the scale.
Usage: dec_oracle.py DRIVER [CASES] (seed from TOV_ORACLE_SEED, default 1).
"""
import os
import random
import subprocess
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)
# Exact arithmetic over the whole exponent range of the decimal.
getcontext().prec = 200000
getcontext().Emax, getcontext().Emin = 999999, -999999

PAIRS = 16
EXP_MIN, EXP_MAX = -32768, 32767
OVERFLOW, UNDERFLOW, DIVZERO = -1200, -1201, -1202

# A decimal is None (NULL) or (sign, exponent, pairs) with sign 1 or 0.
ZERO = (1, 0, ())


def show(d):
    if d is None:
        return "N"
    s, e, p = d
    return "%d:%d:%s" % (s, e, "".join("%02d" % x for x in p))


def to_int(pairs):
    v = 0
    for x in pairs:
        v = v * 100 + x
    return v


def to_pairs(v, n):
    out = []
    for _ in range(n):
        out.append(v % 100)
        v //= 100
    return out[::-1]


def npairs(v):
    n = 0
    while v:
        v //= 100
        n += 1
    return n


def store(sign, e, pairs):
    """Normalise: skip leading zero pairs, keep 16 (cut), trim, range test."""
    pairs = list(pairs)
    while pairs and pairs[0] == 0:
        pairs.pop(0)
        e -= 1
    pairs = pairs[:PAIRS]
    while pairs and pairs[-1] == 0:
        pairs.pop()
    if not pairs:
        return 0, ZERO
    if e > EXP_MAX:
        return OVERFLOW, None
    if e < EXP_MIN:
        return UNDERFLOW, ZERO
    return 0, (sign, e, tuple(pairs))


def from_int(sign, v, scale_pairs):
    """sign, integer v x 100^scale_pairs, cut to 16 significant pairs."""
    k = npairs(v)
    return store(sign, scale_pairs + k, to_pairs(v, k))


def value(d):
    s, e, p = d
    v = Decimal(to_int(p)).scaleb(2 * (e - len(p)))
    return v if s == 1 else -v


def mag_less(a, b):
    return abs(value(a)) < abs(value(b))


def add(a, b):
    if a is None or b is None:
        return 0, None
    if not a[2]:
        return store(*b)
    if not b[2]:
        return store(*a)
    big, small = (b, a) if mag_less(a, b) else (a, b)
    diff = big[1] - small[1]
    if diff >= PAIRS + 1:
        return 0, big
    n = min(diff + len(small[2]), PAIRS + 1)
    count = max(len(big[2]), n)
    acc = to_int(list(big[2]) + [0] * (count - len(big[2])))
    add_v = 0
    for j, x in enumerate(small[2]):
        pos = diff + j
        if pos < n:
            add_v += x * 100 ** (count - 1 - pos)
    r = acc + add_v if big[0] == small[0] else acc - add_v
    carry = 0
    if r >= 100 ** count:
        r -= 100 ** count
        carry = 1
    digits = to_pairs(r, count)
    e = big[1]
    if carry:
        digits = [carry] + digits[:min(count, PAIRS - 1)]
        e += 1
    else:
        digits = digits[:PAIRS]
    return store(big[0], e, digits)


def neg(d):
    if d is None or not d[2]:
        return d
    return (1 - d[0], d[1], d[2])


def sub(a, b):
    if a is None or b is None:
        return 0, None
    return add(a, neg(b))


def mul(a, b):
    if a is None or b is None:
        return 0, None
    if not a[2] or not b[2]:
        return 0, ZERO
    sign = 1 if a[0] == b[0] else 0
    return from_int(sign, to_int(a[2]) * to_int(b[2]),
                    a[1] + b[1] - len(a[2]) - len(b[2]))


def div(a, b):
    if a is None or b is None:
        return 0, ZERO
    if not b[2]:
        return DIVZERO, ZERO
    if not a[2]:
        return 0, ZERO
    sign = 1 if a[0] == b[0] else 0
    t = PAIRS + 1 + len(b[2])
    q = to_int(a[2]) * 100 ** t // to_int(b[2])
    return from_int(sign, q, (a[1] - len(a[2])) - (b[1] - len(b[2])) - t)


def cmp(a, b):
    if a is None or b is None:
        return -1
    va, vb = value(a), value(b)
    return (va > vb) - (va < vb)


def from_decimal(v):
    """An exact Decimal as a stored decimal (no cut expected)."""
    if v == 0:
        return 0, ZERO
    sign = 0 if v < 0 else 1
    t = abs(v).as_tuple()
    digits = int("".join(map(str, t.digits)))
    ex = t.exponent
    if ex % 2:  # align the digits to whole pairs
        digits *= 10
        ex -= 1
    return from_int(sign, digits, ex // 2)


def round_places(a, places):
    if a is None:
        return 0, None
    v = value(a)
    if v == 0 or v.as_tuple().exponent >= -places:
        return store(*a)  # nothing beyond the kept places
    if v.adjusted() < -places - 1:
        return 0, ZERO    # below half of the last place
    v = v.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    return from_decimal(v)


def round_digits(a, p):
    """Half up to p significant digits."""
    v = value(a)
    if v == 0:
        return 0, ZERO
    if len(v.as_tuple().digits) <= p:
        return store(*a)
    q = Decimal(1).scaleb(v.adjusted() - p + 1)
    return from_decimal(v.quantize(q, rounding=ROUND_HALF_UP))


def scan_model(text):
    """ascToDecimal of a text the generator knows to be well formed."""
    t = text.strip(" ")
    if not t:
        return 0, None
    v = Decimal(t.replace(",", ""))
    if v == 0:
        return 0, ZERO
    sign = 0 if v < 0 else 1
    digits = "".join(map(str, v.as_tuple().digits)).lstrip("0").rstrip("0")
    e = v.adjusted() + 1          # digits before the point
    digits = digits[:32]          # the scanner keeps 32 digits
    if e % 2:
        digits = "0" + digits     # a one-digit first pair
    digits = digits[:2 * PAIRS]   # at most 16 pairs
    if len(digits) % 2:
        digits += "0"
    pairs = [int(digits[i:i + 2]) for i in range(0, len(digits), 2)]
    st, d = store(sign, -((-e) // 2), pairs)
    return (-1213, ZERO) if st else (0, d)


BAD_TEXTS = ("1e+3", "1.2.3", "-+1", "1 2", "12a", "abc", "-", ".", "e5", "1e", "$12",
             "1e-", "--1", "1..2", "0x10", "1e3.5")


def rand_text(rng):
    """A number text: sign, digits with optional thousands separators,
    fraction, exponent, surrounding blanks; or a malformed one."""
    if rng.random() < 0.1:
        return rng.choice(BAD_TEXTS), (-1213, ZERO)
    if rng.random() < 0.03:
        return " " * rng.randint(0, 3), (0, None)
    whole = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 40)))
    frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 40)))
    if rng.random() < 0.3:
        whole = "0" * rng.randint(1, 5) + whole
    if rng.random() < 0.3:
        frac = "0" * rng.randint(1, 30) + frac
    if not whole and not frac:
        whole = "0"
    shown_whole = whole
    if rng.random() < 0.2 and len(whole) > 3:
        shown_whole = "{:,}".format(int(whole)) if whole.lstrip("0") else whole
    t = shown_whole
    if frac or rng.random() < 0.2:
        t += "." + frac
    r = rng.random()
    if r < 0.3:
        t += rng.choice("eEfF") + rng.choice(("", "-")) + str(rng.randint(0, 400))
    elif r < 0.35:
        t += "e" + rng.choice(("", "-")) + str(rng.randint(65000, 70000))
    sign = rng.choice(("", "", "-", "+", "+-"))
    text = " " * rng.randint(0, 2) + sign + t + " " * rng.randint(0, 2)
    model = t.replace(",", "")
    for ch in "EfF":
        model = model.replace(ch, "e")
    if model.startswith("."):
        model = "0" + model
    if "-" in sign:
        model = "-" + model
    return text, scan_model(model)


def text_model(a, scale):
    """decimalToAsc with a fixed scale, for values that fit the width."""
    if a is None:
        return "0:"
    v = value(a).quantize(Decimal(1).scaleb(-scale), rounding=ROUND_HALF_UP)
    s = format(v, "f")
    if a[2] and a[0] == 0 and not s.startswith("-"):
        s = "-" + s
    return "%d:%s" % (len(s), s)


def rand_dec(rng):
    kind = rng.random()
    if kind < 0.02:
        return None
    if kind < 0.05:
        return ZERO
    ndigits = rng.randint(1, 32)
    digits = rng.randrange(10 ** (ndigits - 1), 10 ** ndigits)
    if rng.random() < 0.2:  # runs of 9s and 0s find the carries
        digits = int(rng.choice("90") * ndigits) or 1
        digits = digits if rng.random() < 0.5 else digits + rng.choice((0, 1))
    # Place the digits on whole pairs.
    if ndigits % 2 and rng.random() < 0.5:
        digits *= 10
    r = rng.random()
    if r < 0.8:
        e = rng.randint(-20, 20)
    elif r < 0.9:
        e = rng.randint(EXP_MIN, EXP_MAX)
    else:
        e = rng.choice((EXP_MIN, EXP_MIN + 1, EXP_MIN + 8, EXP_MAX - 8, EXP_MAX - 1, EXP_MAX))
    k = npairs(digits)
    p = to_pairs(digits, k)
    while p and p[-1] == 0:
        p.pop()
    return (rng.choice((0, 1)), e, tuple(p))


def near(rng, a):
    """An operand close to a in magnitude and exponent (cancellation)."""
    if a is None or not a[2]:
        return rand_dec(rng)
    s, e, p = a
    p = list(p)
    i = rng.randrange(len(p))
    p[i] = (p[i] + rng.choice((1, 99))) % 100
    if p[0] == 0:
        p[0] = 1
    while p and p[-1] == 0:
        p.pop()
    e = min(max(e + rng.choice((0, 0, 1, -1, 2)), EXP_MIN), EXP_MAX)
    return (rng.choice((0, 1)), e, tuple(p))


def cases(rng, count):
    for _ in range(count):
        op = rng.choice(("add", "sub", "mul", "div", "cmp", "pround", "dround", "scan", "text"))
        if op == "scan":
            text, expected = rand_text(rng)
            yield op, [text], expected
            continue
        a = rand_dec(rng)
        if op == "text":
            if a is not None:
                a = (a[0], rng.randint(-6, 15), a[2])
            scale = rng.randint(0, 4)
            yield op, [a, scale, 60], text_model(a, scale)
            continue
        if op in ("pround", "dround"):
            if a is not None and rng.random() < 0.7:
                a = (a[0], rng.randint(-10, 10), a[2])
            if op == "pround":
                n = rng.randint(0, 32)
                yield op, [a, n], round_places(a, n) if a is not None else (0, None)
            else:
                if a is None:
                    continue
                if rng.random() < 0.5:
                    p = rng.randint(1, 32)
                    yield op, [a, p, 255], round_digits(a, p)
                else:
                    s = rng.randint(0, 32)
                    yield op, [a, 32, s], round_places(a, s)
            continue
        b = near(rng, a) if rng.random() < 0.3 else rand_dec(rng)
        if op == "cmp" and rng.random() < 0.1:
            b = a
        if op in ("add", "sub") and a is not None and b is not None and rng.random() < 0.5:
            # Bring the exponents near each other so the pairs interact.
            b = (b[0], a[1] + rng.randint(-18, 18), b[2])
            b = b if EXP_MIN <= b[1] <= EXP_MAX else a
        if op in ("mul", "div") and a is not None and b is not None and rng.random() < 0.7:
            b = (b[0], rng.randint(-20, 20), b[2])
        expected = {"add": add, "sub": sub, "mul": mul, "div": div, "cmp": cmp}[op](a, b)
        yield op, [a, b], expected


def fmt_arg(x):
    return x if isinstance(x, int) else show(x)


def main():
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    seed = int(os.environ.get("TOV_ORACLE_SEED", "1"))
    rng = random.Random(seed)
    todo = list(cases(rng, count))
    lines = [("%s %s\n" % (op, args[0])) if op == "scan" else
             "%s %s\n" % (op, " ".join(str(fmt_arg(x)) for x in args)) for op, args, _ in todo]
    res = subprocess.run([driver], input="".join(lines), capture_output=True, text=True, check=True)
    got = res.stdout.splitlines()
    if len(got) != len(todo):
        print("driver gave %d answers for %d cases" % (len(got), len(todo)))
        return 1
    failures = 0
    for (op, args, expected), line, answer in zip(todo, lines, got):
        if op in ("cmp", "text"):
            want = str(expected)
        else:
            st, d = expected
            want = "%d %s" % (st, show(d))
        if answer != want:
            failures += 1
            if failures <= 20:
                print("MISMATCH %s  got: %s  expected: %s" % (line.strip(), answer, want))
    print("seed %d: %d cases, %d mismatches" % (seed, len(todo), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
