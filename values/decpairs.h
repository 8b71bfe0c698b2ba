// The digit pairs of a decimal as one 128-bit word, and the kernels of
// decimal addition, comparison, multiplication and division on it.
//
// The 16 pairs sit in memory most significant first; loaded as a
// little-endian word, pair 0 is the lowest byte. Kernels take "plain"
// operands: sign 0 or 1, 1 to 16 pairs, a non-zero first pair (pairs past
// the count may hold anything: loads mask them).
#pragma once

#include "values/decimal.h"

#include <cstdint>
#include <cstring>

using PairVec = unsigned __int128;

inline bool pairsPlain(const decimal* d) {
    return static_cast<unsigned>(d->count - 1) < unsigned(DEC_PAIRS) && d->digits[0] != 0 &&
           static_cast<uint16_t>(d->sign) <= 1;
}

// Masks keeping the first n pairs (n 0..16), as two 64-bit halves.
extern const uint64_t pairsMasks[17][2];

// The pairs of a decimal with 1 to 16 of them; those past the count zero.
inline PairVec pairsLoad(const decimal* d) {
    uint64_t lo, hi;
    std::memcpy(&lo, d->digits, 8);
    std::memcpy(&hi, d->digits + 8, 8);
    const uint64_t* m = pairsMasks[d->count];
    return PairVec(hi & m[1]) << 64 | (lo & m[0]);
}

// Byte order reversed: the last pair becomes the lowest byte, so that the
// word orders like the number.
inline PairVec pairsSwap(PairVec v) {
    return PairVec(__builtin_bswap64(static_cast<uint64_t>(v))) << 64 |
           __builtin_bswap64(static_cast<uint64_t>(v >> 64));
}

// The first eight pairs of a decimal with at most eight, the rest zero.
inline uint64_t pairsLoadShort(const decimal* d) {
    uint64_t v;
    std::memcpy(&v, d->digits, sizeof v);
    return d->count >= 8 ? v : v & pairsMasks[d->count][0];
}

// Magnitude order of plain operands: -1, 0 or 1.
inline int pairsCmpMag(const decimal* a, const decimal* b) {
    if (a->exponent != b->exponent)
        return a->exponent > b->exponent ? 1 : -1;
    if (a->count <= 8 && b->count <= 8) {
        uint64_t x = __builtin_bswap64(pairsLoadShort(a)), y = __builtin_bswap64(pairsLoadShort(b));
        return (x > y) - (x < y);
    }
    PairVec x = pairsSwap(pairsLoad(a)), y = pairsSwap(pairsLoad(b));
    return (x > y) - (x < y);
}

// Kernels on plain operands; out may alias either. Each returns 0, or
// DEC_ERR_OVERFLOW (out NULL) or DEC_ERR_UNDERFLOW (out zero) when the
// result's exponent leaves the 16-bit range.
// a + b with the signs given: the larger magnitude is the accumulator, an
// addend 17 or more pairs below it vanishes, addend pairs beyond the 17th
// accumulator pair are ignored, 16 pairs are kept.
int pairsAdd(const decimal* a, int signA, const decimal* b, int signB, decimal* out);
// The exact product and quotient, cut after 16 significant pairs.
int pairsMul(const decimal* a, const decimal* b, decimal* out);
int pairsDiv(const decimal* a, const decimal* b, decimal* out);
