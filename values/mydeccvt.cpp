// Loading a MyDec from integers, floating point and decimals, and
// rounding it.
#include "values/decimal.h"
#include "values/mydec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void reset(MyDec& m) {
    m.count = 0;
    m.exponent = 0;
    m.sign = 1;
    m.empty = 0;
    m.bad = 0;
}

void trimZeros(MyDec& m) {
    while (m.count > 0 && m.digits[m.count - 1] == '0')
        m.count--;
    if (m.count == 0) {
        m.exponent = 0;
        m.sign = 1;
    }
}

// The digits of a finite, non-negative double, at most `limit` of them,
// taken from its exact decimal expansion. Integer digits all count in
// the exponent; when there are more of them than the limit, the next one
// rounds the last kept one half up. Fraction digits past the limit are
// cut; zeros after the point before the first significant digit lower
// the exponent.
void cvtDigits(MyDec& m, double x, int limit) {
    if (limit < 1)
        limit = 1;
    if (limit > 16)
        limit = 16;
    if (x == 0)
        return;
    // 40 significant digits of the exact value: far more than the limit,
    // and a rounding at the 40th digit cannot reach the first 17.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.39e", x);
    char sig[41];
    int n = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; p++)
        if (*p >= '0' && *p <= '9')
            sig[n++] = *p;
    int point = std::atoi(p + 1) + 1;  // digits before the decimal point
    int keep = n < limit ? n : limit;
    std::memcpy(m.digits, sig, keep);
    m.count = keep;
    m.exponent = point;
    if (point > limit && sig[limit] >= '5')
        m.roundUpAt(limit);
}

// A floating value with at most `limit` digits; a value that fills all
// `noisy` digits carries the noise of its binary form and is rounded to
// one digit fewer.
void realCvt(MyDec& m, double x, int limit, int noisy) {
    reset(m);
    if (!std::isfinite(x)) {
        m.bad = 1;
        return;
    }
    if (x < 0) {
        m.sign = 0;
        x = -x;
    }
    cvtDigits(m, x, limit);
    trimZeros(m);
    if (m.count == noisy) {
        m.round(noisy - 1 - m.exponent);
        trimZeros(m);
    }
}

}  // namespace

void MyDec::roundUpAt(int n) {
    count = n;
    int i = n - 1;
    while (i >= 0 && digits[i] == '9') {
        digits[i] = '0';
        i--;
    }
    if (i >= 0) {
        digits[i]++;
        return;
    }
    digits[0] = '1';
    count = 1;
    exponent++;
}

void MyDec::intCvt(int32_t v, int maxDigits) {
    reset(*this);
    uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    if (mag == 0)
        return;
    sign = v < 0 ? 0 : 1;
    char tmp[10];
    int n = 0;
    while (mag != 0) {
        tmp[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    }
    exponent = n;
    int keep = maxDigits < 16 ? maxDigits : 16;
    if (keep > n)
        keep = n;
    if (keep < 0)
        keep = 0;
    for (int i = 0; i < keep; i++)
        digits[i] = tmp[n - 1 - i];
    count = keep;
    while (count > 0 && digits[count - 1] == '0')
        count--;
}

void MyDec::dblCvt(double x, int n) { realCvt(*this, x, n < 15 ? n + 1 : 16, 16); }

void MyDec::fltCvt(float x, int n) { realCvt(*this, x, n < 9 ? n : 9, 9); }

void MyDec::decCvt(const decimal* d, int) {
    reset(*this);
    if (d->count >= 1 && d->count <= DEC_PAIRS && d->digits[0] != 0 && d->digits[0] < 100) {
        // Normalised: two digits a pair, the first pair perhaps one.
        sign = d->sign == DEC_NEG ? 0 : 1;
        exponent = 2 * d->exponent;
        // Every pair to two ASCII digits, four pairs to a word; a
        // one-digit first pair shifts the words by one digit (in
        // registers: reading back bytes just stored at another offset
        // stalls).
        auto ascii = [&](int k) {
            uint32_t x;
            std::memcpy(&x, d->digits + 4 * k, 4);
            uint64_t v = x;
            v = (v | v << 16) & 0x0000FFFF0000FFFFULL;
            v = (v | v << 8) & 0x00FF00FF00FF00FFULL;  // a pair per 16 bits
            uint64_t tens = (v * 103) >> 10 & 0x000F000F000F000FULL;
            uint64_t ones = v - tens * 10;
            return (tens | ones << 8) + 0x3030303030303030ULL;
        };
        uint64_t w0 = ascii(0), w1 = ascii(1), w2 = ascii(2), w3 = ascii(3);
        int skip = d->digits[0] < 10;
        if (skip) {
            w0 = w0 >> 8 | w1 << 56;
            w1 = w1 >> 8 | w2 << 56;
            w2 = w2 >> 8 | w3 << 56;
            w3 >>= 8;
        }
        std::memcpy(digits, &w0, 8);
        std::memcpy(digits + 8, &w1, 8);
        std::memcpy(digits + 16, &w2, 8);
        std::memcpy(digits + 24, &w3, 8);
        count = 2 * d->count - skip;
        exponent -= skip;
        trimZeros(*this);
        return;
    }
    int pairs = d->count < 0 ? 0 : (d->count > DEC_PAIRS ? DEC_PAIRS : d->count);
    sign = d->sign == DEC_NEG ? 0 : 1;
    exponent = 2 * d->exponent;
    for (int i = 0; i < pairs; i++) {
        int pair = d->digits[i] % 100;
        char hi = static_cast<char>('0' + pair / 10), lo = static_cast<char>('0' + pair % 10);
        if (count == 0 && hi == '0')
            exponent--;
        else
            digits[count++] = hi;
        if (count == 0 && lo == '0')
            exponent--;
        else
            digits[count++] = lo;
    }
    trimZeros(*this);
}

void MyDec::round(int n) {
    long cut = static_cast<long>(n) + exponent;
    if (cut >= count || cut < 0)
        return;
    char next = digits[cut];
    count = static_cast<int>(cut);
    if (next >= '5')
        roundUpAt(count);
    if (count == 0) {
        // Rounded away entirely: a plain zero (no "-0").
        exponent = 0;
        sign = 1;
    }
}
