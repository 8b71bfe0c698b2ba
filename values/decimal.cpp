// Decimal arithmetic on the 22-byte base-100 decimal, in sections:
// normalisation and storing, rounding, the arithmetic (addition,
// subtraction, comparison, multiplication, division, powers), and the
// conversions between decimals, integers and floating point.
#include "values/decimal.h"

#include "values/decpairs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const decimal dec0 = {0, DEC_POS, 0, {}};
const decimal decNull = {0, DEC_NULL, 0, {}};

// --- normalisation and storing ---------------------------------------------------

void decNormalize(decimal& d) {
    if (d.sign != DEC_POS && d.sign != DEC_NEG) {
        d = decNull;
        return;
    }
    int n = d.count < 0 ? 0 : (d.count > DEC_PAIRS ? DEC_PAIRS : d.count);
    if (n == 0 || (d.digits[0] != 0 && d.digits[n - 1] != 0)) {
        // Already normalised except perhaps for stale pairs past the count.
        d.count = static_cast<int16_t>(n);
        if (n == 0) {
            d = dec0;
            return;
        }
        std::memset(d.digits + n, 0, DEC_PAIRS - n);
        return;
    }
    decStore(&d, d.sign, d.exponent, d.digits, n);
}

// The exponent is held wide until the range test of decStore, so that a
// carry never wraps the 16-bit field.
int pdecnormalize(decacc& acc, decimal* out, int carry) {
    int n = acc.count < 0 ? 0 : (acc.count > DEC_ACC_PAIRS - 1 ? DEC_ACC_PAIRS - 1 : acc.count);
    int exponent = acc.exponent;
    if (carry > 0) {
        // Shift right by one pair; the 16th and later pairs fall off.
        int keep = n < DEC_PAIRS ? n : DEC_PAIRS - 1;
        std::memmove(acc.digits + 1, acc.digits, keep);
        acc.digits[0] = static_cast<uint8_t>(carry);
        n = keep + 1;
        exponent++;
    }
    if (n > DEC_PAIRS)
        n = DEC_PAIRS;
    acc.count = static_cast<int16_t>(n);
    return decStore(out, acc.sign, exponent, acc.digits, n);
}

int decStore(decimal* out, int sign, int exponent, const uint8_t* dg, int n) {
    int first = 0;
    while (first < n && dg[first] == 0)
        first++;
    int last = n;
    while (last > first && dg[last - 1] == 0)
        last--;
    int count = last - first;
    if (count == 0) {
        *out = dec0;
        return 0;
    }
    if (count > DEC_PAIRS)
        count = DEC_PAIRS;
    exponent -= first;
    if (exponent > INT16_MAX) {
        *out = decNull;
        return DEC_ERR_OVERFLOW;
    }
    if (exponent < INT16_MIN) {
        *out = dec0;
        return DEC_ERR_UNDERFLOW;
    }
    // dg may overlap out->digits: move the pairs before the header changes.
    std::memmove(out->digits, dg + first, count);
    std::memset(out->digits + count, 0, DEC_PAIRS - count);
    while (count > 0 && out->digits[count - 1] == 0)
        count--;
    out->exponent = static_cast<int16_t>(exponent);
    out->sign = static_cast<int16_t>(sign);
    out->count = static_cast<int16_t>(count);
    return 0;
}

void decTrim(decimal* d) {
    int n = d->count;
    while (n > 0 && d->digits[n - 1] == 0)
        n--;
    d->count = static_cast<int16_t>(n);
    if (n == 0) {
        d->exponent = 0;
        d->sign = DEC_POS;
    }
}

// --- rounding --------------------------------------------------------------------

// Rounds d (normalised, not NULL) half up at pair `cut`; `tens` keeps the
// first digit of that pair, otherwise the whole pair goes.
static int decRoundAt(decimal* d, int cut, bool tens) {
    if (cut >= d->count)
        return 0;
    if (cut < 0) {
        *d = dec0;
        return 0;
    }
    int pair = d->digits[cut];
    pair = tens ? (pair + 5) / 10 * 10 : (pair + 50) / 100 * 100;
    int i = cut;
    while (pair >= 100 && i > 0) {
        d->digits[i] = 0;
        i--;
        pair = d->digits[i] + 1;
    }
    std::memset(d->digits + cut + 1, 0, DEC_PAIRS - cut - 1);
    if (pair >= 100) {
        // Carry out of the first pair: the value becomes 1 x 100^(e+1).
        if (d->exponent == INT16_MAX) {
            *d = decNull;
            return DEC_ERR_OVERFLOW;
        }
        std::memset(d->digits, 0, DEC_PAIRS);
        d->digits[0] = 1;
        d->count = 1;
        d->exponent++;
        return 0;
    }
    d->digits[i] = static_cast<uint8_t>(pair);
    d->count = static_cast<int16_t>(cut + 1);
    decTrim(d);
    return 0;
}

static int floorHalf(int s) { return s >= 0 ? s / 2 : -((-s + 1) / 2); }

int decRound(decimal* d, int precision, int scale) {
    decNormalize(*d);
    if (d->count == 0 || d->sign == DEC_NULL)
        return 0;
    if (scale == 255) {
        if (d->digits[0] < 10)
            return decRoundAt(d, (precision + 1) / 2, precision % 2 == 0);
        return decRoundAt(d, precision / 2, precision % 2 != 0);
    }
    return decRoundAt(d, d->exponent + floorHalf(scale), (scale & 1) != 0);
}

int pdecround(const decimal* in, decimal* out, int n) {
    if (decIsNull(in)) {
        *out = decNull;
        return 0;
    }
    *out = *in;
    decNormalize(*out);
    if (out->count == 0)
        return 0;
    return decRoundAt(out, out->exponent + floorHalf(n), (n & 1) != 0);
}

// --- arithmetic ------------------------------------------------------------------
// Every operation takes a fast path when both operands are plain (normalised,
// not NULL, not zero) and otherwise normalises copies first. Subtraction is
// addition with the sign of b turned; powers multiply, and divide for a
// negative exponent.

// The operands of the kernels: plain ones as they are, others normalised
// into the caller's copies. Returns false when the value is zero.
[[gnu::always_inline]] static inline bool plainOperand(const decimal*& d, decimal& copy) {
    if (pairsPlain(d))
        return true;
    copy = *d;
    decNormalize(copy);
    d = &copy;
    return copy.count != 0;
}

// a + b with b's sign word taken as signB; neither is NULL.
static int decAddSigned(const decimal* a, const decimal* b, int signB, decimal* out) {
    decimal ca, cb;
    bool nonZeroA = plainOperand(a, ca);
    bool nonZeroB = plainOperand(b, cb);
    if (!nonZeroB) {
        *out = nonZeroA ? *a : dec0;
        return 0;
    }
    if (!nonZeroA) {
        *out = *b;
        out->sign = static_cast<int16_t>(signB);
        return 0;
    }
    return pairsAdd(a, a->sign, b, signB, out);
}

int pdecadd(const decimal* a, const decimal* b, decimal* out) {
    if (pairsPlain(a) && pairsPlain(b))
        return pairsAdd(a, a->sign, b, b->sign, out);
    if (decIsNull(a) || decIsNull(b)) {
        *out = decNull;
        return 0;
    }
    return decAddSigned(a, b, b->sign, out);
}

int pdecsub(const decimal* a, const decimal* b, decimal* out) {
    int signB = b->sign == DEC_POS ? DEC_NEG : DEC_POS;
    if (pairsPlain(a) && pairsPlain(b))
        return pairsAdd(a, a->sign, b, signB, out);
    if (decIsNull(a) || decIsNull(b)) {
        *out = decNull;
        return 0;
    }
    return decAddSigned(a, b, signB, out);
}

int pdeccmp(const decimal* a, const decimal* b) {
    if (pairsPlain(a) && pairsPlain(b)) {
        if (a->sign != b->sign)
            return a->sign == DEC_POS ? 1 : -1;
        int c = pairsCmpMag(a, b);
        return a->sign == DEC_POS ? c : -c;
    }
    if (decIsNull(a) || decIsNull(b))
        return -1;
    decimal ca, cb;
    bool nonZeroA = plainOperand(a, ca);
    bool nonZeroB = plainOperand(b, cb);
    // Zero orders between the negative and the positive numbers.
    int sa = nonZeroA ? (a->sign == DEC_POS ? 1 : -1) : 0;
    int sb = nonZeroB ? (b->sign == DEC_POS ? 1 : -1) : 0;
    if (sa != sb || sa == 0)
        return sa > sb ? 1 : (sa < sb ? -1 : 0);
    int c = pairsCmpMag(a, b);
    return sa > 0 ? c : -c;
}

int pdecneg(const decimal* in, decimal* out) {
    *out = *in;
    if (out->count != 0 && (out->sign == DEC_POS || out->sign == DEC_NEG))
        out->sign = static_cast<int16_t>(out->sign == DEC_POS ? DEC_NEG : DEC_POS);
    return 1;
}

int pdecmul(const decimal* a, const decimal* b, decimal* out) {
    if (pairsPlain(a) && pairsPlain(b))
        return pairsMul(a, b, out);
    if (decIsNull(a) || decIsNull(b)) {
        *out = decNull;
        return 0;
    }
    decimal ca, cb;
    bool nonZeroA = plainOperand(a, ca);
    bool nonZeroB = plainOperand(b, cb);
    if (!nonZeroA || !nonZeroB) {
        *out = dec0;
        return 0;
    }
    return pairsMul(a, b, out);
}

int pdecdiv(const decimal* a, const decimal* b, decimal* q) {
    if (decIsNull(a) || decIsNull(b)) {
        *q = dec0;
        return 0;
    }
    // Operands are normalised first: a divisor with leading zero pairs
    // (as the decimals inside DATETIME and INTERVAL values have) would
    // spoil the quotient digits. The quotient is exact, cut after its
    // 16th significant pair.
    decimal ca, cb;
    bool nonZeroA = plainOperand(a, ca);
    bool nonZeroB = plainOperand(b, cb);
    if (!nonZeroB) {
        *q = dec0;
        return DEC_ERR_DIVZERO;
    }
    if (!nonZeroA) {
        *q = dec0;
        return 0;
    }
    return pairsDiv(a, b, q);
}

int pdecpow(const decimal* pa, int32_t n, decimal* out) {
    if (decIsNull(pa)) {
        *out = decNull;
        return 0;
    }
    decimal base = *pa;
    decNormalize(base);
    // Squaring keeps huge powers cheap; the result overflows long before
    // the 31 squarings run out unless the base is 0 or 1 in magnitude.
    uint32_t k = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    decimal result;
    pdeccvfix(1, &result);
    int status = 0;
    while (k != 0 && status == 0) {
        if (k & 1)
            status = pdecmul(&result, &base, &result);
        k >>= 1;
        if (k != 0 && status == 0)
            status = pdecmul(&base, &base, &base);
    }
    if (status == 0 && n < 0) {
        decimal one;
        pdeccvfix(1, &one);
        status = pdecdiv(&one, &result, &result);
    } else if (status == DEC_ERR_OVERFLOW && n < 0) {
        // 1 / (something too large) is too small to hold.
        result = dec0;
        status = DEC_ERR_UNDERFLOW;
    }
    *out = result;
    return status;
}

// --- integers --------------------------------------------------------------------

int pdeccvfix(int32_t v, decimal* out) {
    uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    uint8_t pairs[5];
    int n = 0;
    while (mag != 0) {
        pairs[4 - n] = static_cast<uint8_t>(mag % 100);
        mag /= 100;
        n++;
    }
    out->sign = v < 0 ? DEC_NEG : DEC_POS;
    out->exponent = static_cast<int16_t>(n);
    int count = n;
    while (count > 0 && pairs[5 - n + count - 1] == 0)
        count--;
    std::memset(out->digits, 0, DEC_PAIRS);
    std::memcpy(out->digits, pairs + 5 - n, count);
    out->count = static_cast<int16_t>(count);
    if (count == 0)
        *out = dec0;
    return 0;
}

int pdeccvint(int32_t v, decimal* out) {
    if (v == INT32_MIN) {
        *out = decNull;
        return 0;
    }
    return pdeccvfix(v, out);
}

int pdeccvshort(int16_t v, decimal* out) {
    if (v == INT16_MIN) {
        *out = decNull;
        return 0;
    }
    return pdeccvfix(v, out);
}

// The integer part's magnitude, saturated above UINT32_MAX.
static uint64_t decIntMagnitude(const decimal* d) {
    uint64_t v = 0;
    int count = d->count < 0 ? 0 : (d->count > DEC_PAIRS ? DEC_PAIRS : d->count);
    for (int i = 0; i < d->exponent; i++) {
        v = v * 100 + (i < count ? d->digits[i] : 0);
        if (v > UINT32_MAX)
            return uint64_t(UINT32_MAX) + 1;
    }
    return v;
}

int pdectofix(const decimal* d, int32_t* out) {
    uint64_t mag = decIntMagnitude(d);
    bool neg = d->sign == DEC_NEG;
    if (mag > (neg ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX)))
        return DEC_ERR_LONG;
    *out = neg ? static_cast<int32_t>(0 - mag) : static_cast<int32_t>(mag);
    return 0;
}

int pdectoint(const decimal* d, int32_t* out) {
    if (decIsNull(d)) {
        *out = INT32_MIN;
        return 0;
    }
    // A magnitude of 2^31 or more is out of range, -2^31 included (NULL).
    if (decIntMagnitude(d) > uint64_t(INT32_MAX))
        return DEC_ERR_LONG;
    return pdectofix(d, out);
}

int decToLong(const decimal* d, int32_t* out) { return pdectoint(d, out); }

int decToShort(const decimal* d, int16_t* out) {
    if (decIsNull(d)) {
        *out = INT16_MIN;
        return 0;
    }
    uint64_t mag = decIntMagnitude(d);
    if (mag > uint64_t(INT16_MAX))
        return DEC_ERR_SHORT;
    *out =
        static_cast<int16_t>(d->sign == DEC_NEG ? -static_cast<int>(mag) : static_cast<int>(mag));
    return 0;
}

// --- floating point --------------------------------------------------------------

int pdeccvreal(double x, decimal* out, int n) {
    if (std::isnan(x)) {
        *out = decNull;
        return 0;
    }
    if (std::isinf(x)) {
        *out = decNull;
        return DEC_ERR_OVERFLOW;
    }
    if (x == 0) {
        *out = dec0;
        return 0;
    }
    if (n < 1)
        n = 1;
    if (n > 2 * DEC_PAIRS)
        n = 2 * DEC_PAIRS;
    // "%.*e" gives the same n significant digits, rounded, as ecvt.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, x);
    const char* p = buf;
    int sign = DEC_POS;
    if (*p == '-') {
        sign = DEC_NEG;
        p++;
    }
    char digits[2 * DEC_PAIRS + 1];
    int nd = 0;
    for (; *p && *p != 'e'; p++)
        if (*p >= '0' && *p <= '9' && nd < 2 * DEC_PAIRS)
            digits[nd++] = *p;
    int point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    // An odd point position leaves the first pair with a single digit.
    uint8_t pairs[DEC_PAIRS + 1] = {};
    int pos = (point & 1) ? 1 : 0;
    for (int i = 0; i < nd; i++, pos++)
        pairs[pos / 2] = static_cast<uint8_t>(pairs[pos / 2] * 10 + (digits[i] - '0'));
    if (pos & 1) {
        pairs[pos / 2] = static_cast<uint8_t>(pairs[pos / 2] * 10);
        pos++;
    }
    int exponent = point >= 0 ? (point + 1) / 2 : -((-point) / 2);
    return decStore(out, sign, exponent, pairs, pos / 2);
}

int pdeccvdbl(double x, decimal* out) { return pdeccvreal(x, out, 16); }

int pdeccvflt(float x, decimal* out) { return pdeccvreal(x, out, 8); }

// The first `pairs` pairs accumulated in extended precision, scaled by
// the remaining exponent.
static long double decToReal(const decimal* d, int pairs) {
    int count = d->count < 0 ? 0 : (d->count > DEC_PAIRS ? DEC_PAIRS : d->count);
    if (pairs > count)
        pairs = count;
    if (pairs < 0)
        pairs = 0;
    long double v = 0;
    for (int i = 0; i < pairs; i++)
        v = v * 100 + d->digits[i];
    if (d->sign == DEC_NEG)
        v = -v;
    // Stop early once the value is out of range either way.
    for (int e = d->exponent - pairs; e > 0 && v != 0 && !std::isinf(v); e--)
        v *= 100;
    for (int e = d->exponent - pairs; e < 0 && v != 0; e++)
        v /= 100;
    return v;
}

int pdectoreal(const decimal* d, double* out, int pairs) {
    *out = static_cast<double>(decToReal(d, pairs));
    return 0;
}

int pdectodbl(const decimal* d, double* out) { return pdectoreal(d, out, 16); }

int pdectoflt(const decimal* d, float* out) {
    *out = static_cast<float>(decToReal(d, 8));
    return 0;
}
