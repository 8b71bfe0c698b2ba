// Kernels of decimal arithmetic on the 16 digit pairs held in one 128-bit
// word: base-100 addition with carries found by binary addition, and
// multiplication and division on base-10^8 limbs.
#include "values/decpairs.h"

const uint64_t pairsMasks[17][2] = {
    {0, 0},
    {0xFFULL, 0},
    {0xFFFFULL, 0},
    {0xFFFFFFULL, 0},
    {0xFFFFFFFFULL, 0},
    {0xFFFFFFFFFFULL, 0},
    {0xFFFFFFFFFFFFULL, 0},
    {0xFFFFFFFFFFFFFFULL, 0},
    {~0ULL, 0},
    {~0ULL, 0xFFULL},
    {~0ULL, 0xFFFFULL},
    {~0ULL, 0xFFFFFFULL},
    {~0ULL, 0xFFFFFFFFULL},
    {~0ULL, 0xFFFFFFFFFFULL},
    {~0ULL, 0xFFFFFFFFFFFFULL},
    {~0ULL, 0xFFFFFFFFFFFFFFULL},
    {~0ULL, ~0ULL},
};

namespace {

constexpr PairVec bytesOf(uint8_t b) {
    PairVec v = 0;
    for (int i = 0; i < 16; i++)
        v = v << 8 | b;
    return v;
}
constexpr PairVec ONES = bytesOf(1);
constexpr PairVec NINETY_NINES = bytesOf(99);
// 256 - 100: a pair plus this carries out of its byte exactly when the
// pair reached 100, and a pair of 99 passes an incoming carry on.
constexpr PairVec SHIFT = bytesOf(156);

constexpr uint64_t LIMB = 100000000;  // four pairs

// Index of the lowest non-zero byte of v (not zero).
[[gnu::always_inline]] inline int lowByte(PairVec v) {
    uint64_t lo = static_cast<uint64_t>(v);
    return lo ? __builtin_ctzll(lo) >> 3
              : 8 + (__builtin_ctzll(static_cast<uint64_t>(v >> 64)) >> 3);
}

// Index of the highest non-zero byte of v (not zero).
[[gnu::always_inline]] inline int highByte(PairVec v) {
    uint64_t hi = static_cast<uint64_t>(v >> 64);
    return hi ? 15 - (__builtin_clzll(hi) >> 3)
              : 7 - (__builtin_clzll(static_cast<uint64_t>(v)) >> 3);
}

// Base-100 sum of two words of pairs (last pair in the lowest byte) plus
// a carry in. Returns the 16 pairs; *carryOut gets the carry out of the
// first pair.
[[gnu::always_inline]] inline PairVec addBase100(PairVec x, PairVec y, unsigned carryIn,
                                                 bool* carryOut) {
    PairVec t = x + y;  // every byte at most 199: no carries between bytes
    PairVec k = SHIFT + carryIn;
    PairVec s = t + k;
    *carryOut = s < t;
    PairVec carriesIn = s ^ t ^ k;  // bit 8i: a carry entered byte i
    PairVec carried = (carriesIn >> 8 & ONES) | PairVec(*carryOut) << 120;
    // Bytes that did not carry out still hold the 156 added to them
    // (each half multiplied alone: the bytes stay apart).
    PairVec kept = ONES & ~carried;
    uint64_t fixLo = static_cast<uint64_t>(kept) * 156,
             fixHi = static_cast<uint64_t>(kept >> 64) * 156;
    return s - (PairVec(fixHi) << 64 | fixLo);
}

// The same on eight pairs in a 64-bit word.
[[gnu::always_inline]] inline uint64_t addBase100Short(uint64_t x, uint64_t y, unsigned carryIn,
                                                       bool* carryOut) {
    constexpr uint64_t ONES64 = 0x0101010101010101ULL;
    uint64_t t = x + y;
    uint64_t k = ONES64 * 156 + carryIn;
    uint64_t s = t + k;
    *carryOut = s < t;
    uint64_t carriesIn = s ^ t ^ k;
    uint64_t carried = (carriesIn >> 8 & ONES64) | static_cast<uint64_t>(*carryOut) << 56;
    return s - (ONES64 & ~carried) * 156;
}

// The four pairs of a limb as bytes, most significant first: the limb
// as a binary fraction of 10^8, read off two decimal digits at a time by
// multiplying by 100 (exact for every limb below 10^8).
[[gnu::always_inline]] inline uint32_t limbPairs(uint32_t limb) {
    constexpr uint64_t SCALE = (uint64_t(1) << 52) + 999999;
    constexpr uint64_t FRAC = (uint64_t(1) << 52) - 1;
    uint64_t t = limb * (SCALE / 1000000);
    uint32_t p = static_cast<uint32_t>(t >> 52);
    t = (t & FRAC) * 100;
    p |= static_cast<uint32_t>(t >> 52) << 8;
    t = (t & FRAC) * 100;
    p |= static_cast<uint32_t>(t >> 52) << 16;
    t = (t & FRAC) * 100;
    return p | static_cast<uint32_t>(t >> 52) << 24;
}

// Two limbs of the first eight pairs of a word.
[[gnu::always_inline]] inline uint64_t toLimbPair(uint64_t x) {
    uint64_t t = (x & 0x00FF00FF00FF00FFULL) * 100 + (x >> 8 & 0x00FF00FF00FF00FFULL);
    return (t & 0x0000FFFF0000FFFFULL) * 10000 + (t >> 16 & 0x0000FFFF0000FFFFULL);
}

// Four base-10^8 limbs of the 16 pairs of v, most significant first.
[[gnu::always_inline]] inline void toLimbs(PairVec v, uint32_t limb[4]) {
    uint64_t hi = toLimbPair(static_cast<uint64_t>(v)),
             lo = toLimbPair(static_cast<uint64_t>(v >> 64));
    limb[0] = static_cast<uint32_t>(hi);
    limb[1] = static_cast<uint32_t>(hi >> 32);
    limb[2] = static_cast<uint32_t>(lo);
    limb[3] = static_cast<uint32_t>(lo >> 32);
}

// The first 16 significant pairs of a string of limbs whose first pair
// may be zero (then *lead is 1): built in registers, since reading back
// bytes just stored at another offset stalls the store forwarding.
[[gnu::always_inline]] inline PairVec limbsToVec(const uint64_t* limb, int n, int* lead) {
    uint32_t p0 = limbPairs(static_cast<uint32_t>(limb[0]));
    uint32_t p1 = limbPairs(static_cast<uint32_t>(limb[1]));
    uint32_t p2 = n > 2 ? limbPairs(static_cast<uint32_t>(limb[2])) : 0;
    uint32_t p3 = n > 3 ? limbPairs(static_cast<uint32_t>(limb[3])) : 0;
    PairVec v = PairVec(p0 | static_cast<uint64_t>(p1) << 32) |
                PairVec(p2 | static_cast<uint64_t>(p3) << 32) << 64;
    *lead = (p0 & 0xFF) == 0;
    if (*lead) {
        uint32_t p4 = n > 4 ? limbPairs(static_cast<uint32_t>(limb[4])) : 0;
        v = v >> 8 | PairVec(p4 & 0xFF) << 120;
    }
    return v;
}

}  // namespace

// Stores v whose first pair is not zero. Operands that are not normalised
// (zero pairs counted as digits) can still sum to nothing: that is zero.
[[gnu::always_inline]] static inline int storeLeading(decimal* out, int sign, int exponent,
                                                      PairVec v) {
    if (__builtin_expect(v == 0, 0)) {
        *out = dec0;
        return 0;
    }
    if (exponent > INT16_MAX || exponent < INT16_MIN) {
        *out = exponent > 0 ? decNull : dec0;
        return exponent > 0 ? DEC_ERR_OVERFLOW : DEC_ERR_UNDERFLOW;
    }
    std::memcpy(out->digits, &v, sizeof v);
    out->exponent = static_cast<int16_t>(exponent);
    out->sign = static_cast<int16_t>(sign);
    out->count = static_cast<int16_t>(highByte(v) + 1);
    return 0;
}

[[gnu::always_inline]] static inline int storeVec(decimal* out, int sign, int exponent, PairVec v) {
    if (v == 0) {
        *out = dec0;
        return 0;
    }
    int lead = lowByte(v);
    v >>= 8 * lead;
    exponent -= lead;
    if (exponent > INT16_MAX) {
        *out = decNull;
        return DEC_ERR_OVERFLOW;
    }
    if (exponent < INT16_MIN) {
        *out = dec0;
        return DEC_ERR_UNDERFLOW;
    }
    std::memcpy(out->digits, &v, sizeof v);
    out->exponent = static_cast<int16_t>(exponent);
    out->sign = static_cast<int16_t>(sign);
    out->count = static_cast<int16_t>(highByte(v) + 1);
    return 0;
}

int pairsAdd(const decimal* a, int signA, const decimal* b, int signB, decimal* out) {
    bool subtract = signA != signB;
    int diff = a->exponent - b->exponent;
    if (a->count <= 8 && b->count <= 8) {
        // Short operands: 64-bit words while everything stays within the
        // first eight pairs.
        uint64_t x = pairsLoadShort(a), y = pairsLoadShort(b);
        uint64_t xs = __builtin_bswap64(x), ys = __builtin_bswap64(y);
        const decimal* big = a;
        int sign = signA, smallCount = b->count, shift = diff;
        if (diff < 0 || (diff == 0 && xs < ys)) {
            big = b;
            sign = signB;
            smallCount = a->count;
            shift = -diff;
            uint64_t t = x;
            x = y;
            y = t;
            xs = ys;
        }
        if (shift + smallCount <= 8) {
            ys = __builtin_bswap64(y << (8 * shift));
            bool carry;
            uint64_t r = subtract ? addBase100Short(xs, 0x6363636363636363ULL - ys, 1, &carry)
                                  : addBase100Short(xs, ys, 0, &carry);
            PairVec v = __builtin_bswap64(r);
            if (subtract)
                return storeVec(out, sign, big->exponent, v);
            if (carry)
                return storeLeading(out, sign, big->exponent + 1, v << 8 | 1);
            return storeLeading(out, sign, big->exponent, v);
        }
    }
    PairVec va = pairsLoad(a), vb = pairsLoad(b);
    PairVec x = pairsSwap(va), y = pairsSwap(vb);
    const decimal* big = a;
    const decimal* small = b;
    int sign = signA;
    if (diff < 0 || (diff == 0 && x < y)) {
        big = b;
        small = a;
        sign = signB;
        diff = -diff;
        PairVec t = x;
        x = y;
        y = t;
        vb = va;
    }
    if (diff > DEC_PAIRS)
        return storeVec(out, sign, big->exponent, pairsSwap(x));
    if (diff > 0)  // the addend aligned under the accumulator
        y = diff == DEC_PAIRS ? 0 : pairsSwap(vb << (8 * diff));
    bool carry;
    PairVec r;
    if (subtract) {
        // The addend's pair in the 17th place only matters through the
        // borrow it takes: a - s = a + (99..99 - s) + 1 - 100^16 - borrow.
        int pair17 = 16 - diff;
        bool borrow17 = pair17 < small->count && small->digits[pair17] != 0;
        r = pairsSwap(addBase100(x, NINETY_NINES - y, borrow17 ? 0 : 1, &carry));
        return storeVec(out, sign, big->exponent, r);
    }
    r = pairsSwap(addBase100(x, y, 0, &carry));
    if (carry)
        return storeLeading(out, sign, big->exponent + 1, r << 8 | 1);  // the 16th pair falls off
    return storeLeading(out, sign, big->exponent, r);
}

int pairsMul(const decimal* a, const decimal* b, decimal* out) {
    uint64_t limb[8];
    int n;  // limbs of the product
    if (a->count <= 8 && b->count <= 8) {
        // Up to eight pairs each, the common case: two limbs each.
        uint64_t x = toLimbPair(pairsLoadShort(a)), y = toLimbPair(pairsLoadShort(b));
        uint64_t la[2] = {x & 0xFFFFFFFF, x >> 32}, lb[2] = {y & 0xFFFFFFFF, y >> 32};
        uint64_t c2 = la[1] * lb[1];
        uint64_t c1 = la[0] * lb[1] + la[1] * lb[0];
        uint64_t c0 = la[0] * lb[0];
        limb[3] = c2 % LIMB;
        c1 += c2 / LIMB;
        limb[2] = c1 % LIMB;
        c0 += c1 / LIMB;
        limb[1] = c0 % LIMB;
        limb[0] = c0 / LIMB;
        n = 4;
    } else {
        // Column i + j of the schoolbook product, most significant first;
        // at most four products of two limbs each: below 2^56.
        uint32_t la[4], lb[4];
        toLimbs(pairsLoad(a), la);
        toLimbs(pairsLoad(b), lb);
        int na = (a->count + 3) / 4, nb = (b->count + 3) / 4;
        uint64_t col[7] = {};
        for (int i = 0; i < na; i++)
            for (int j = 0; j < nb; j++)
                col[i + j] += static_cast<uint64_t>(la[i]) * lb[j];
        n = na + nb;
        uint64_t carry = 0;
        for (int k = n - 2; k >= 0; k--) {
            uint64_t t = col[k] + carry;
            limb[k + 1] = t % LIMB;
            carry = t / LIMB;
        }
        limb[0] = carry;
    }
    // 0.(4n pairs) x 100^(ea + eb); the first pair may be zero, so 17
    // pairs (five limbs) hold the 16 significant ones.
    int lead;
    PairVec v = limbsToVec(limb, n, &lead);
    int sign = a->sign == b->sign ? DEC_POS : DEC_NEG;
    return storeLeading(out, sign, a->exponent + b->exponent - lead, v);
}

namespace {

// (hi:lo) / d for hi < d: the quotient, and the remainder in *rem.
[[gnu::always_inline]] inline uint64_t divWide(uint64_t hi, uint64_t lo, uint64_t d,
                                               uint64_t* rem) {
#if defined(__x86_64__)
    uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(*rem) : "a"(lo), "d"(hi), "r"(d));
    return q;
#else
    PairVec n = PairVec(hi) << 64 | lo;
    *rem = static_cast<uint64_t>(n % d);
    return static_cast<uint64_t>(n / d);
#endif
}

// The 16 pairs of a decimal as a binary integer (below 10^32).
[[gnu::always_inline]] inline PairVec toBinary(const decimal* d) {
    uint32_t l[4];
    toLimbs(pairsLoad(d), l);
    uint64_t hi = static_cast<uint64_t>(l[0]) * LIMB + l[1],
             lo = static_cast<uint64_t>(l[2]) * LIMB + l[3];
    return PairVec(hi) * 10000000000000000ULL + lo;
}

// Eight pairs of a number below 10^16, most significant first.
[[gnu::always_inline]] inline uint64_t sixteenDigits(uint64_t x) {
    uint64_t hi = x / LIMB, lo = x - hi * LIMB;
    return limbPairs(static_cast<uint32_t>(hi)) |
           static_cast<uint64_t>(limbPairs(static_cast<uint32_t>(lo))) << 32;
}

}  // namespace

int pairsDiv(const decimal* a, const decimal* b, decimal* out) {
    // Q = floor(A x 10^32 / B) with A and B the 16-pair integers of a and
    // b (b's leading pair is not zero, so B >= 10^30 and Q < 100^17), and
    // a/b = 0.(Q as 17 pairs) x 100^(ea - eb + 1).
    PairVec A = toBinary(a), V = toBinary(b);
    // N = A x 10^32 in four words.
    constexpr uint64_t K1 = 0x4ee2d6d415bULL, K0 = 0x85acef8100000000ULL;
    uint64_t a1 = static_cast<uint64_t>(A >> 64), a0 = static_cast<uint64_t>(A);
    PairVec p00 = PairVec(a0) * K0, p01 = PairVec(a0) * K1, p10 = PairVec(a1) * K0,
            p11 = PairVec(a1) * K1;
    PairVec mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
    uint64_t n0 = static_cast<uint64_t>(p00), n1 = static_cast<uint64_t>(mid);
    PairVec top = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + p11;
    uint64_t n2 = static_cast<uint64_t>(top), n3 = static_cast<uint64_t>(top >> 64);
    // Long division by the two-word divisor, shifted so that its top bit
    // is set; the quotient has two words (N / V < 2^113).
    uint64_t v1 = static_cast<uint64_t>(V >> 64), v0 = static_cast<uint64_t>(V);
    int sh = __builtin_clzll(v1);
    if (sh) {
        v1 = v1 << sh | v0 >> (64 - sh);
        v0 <<= sh;
        n3 = n3 << sh | n2 >> (64 - sh);
        n2 = n2 << sh | n1 >> (64 - sh);
        n1 = n1 << sh | n0 >> (64 - sh);
        n0 <<= sh;
    }
    uint64_t q[2];
    uint64_t w[4] = {n0, n1, n2, n3};
    for (int j = 1; j >= 0; j--) {
        uint64_t top2 = w[j + 2], top1 = w[j + 1], low = w[j];
        uint64_t qhat, rhat;
        bool rhatBig = false;
        if (top2 >= v1) {
            qhat = ~uint64_t(0);
            PairVec r = PairVec(top2) << 64 | top1;
            r -= PairVec(qhat) * v1;
            rhatBig = (r >> 64) != 0;
            rhat = static_cast<uint64_t>(r);
        } else {
            qhat = divWide(top2, top1, v1, &rhat);
        }
        while (!rhatBig && PairVec(qhat) * v0 > (PairVec(rhat) << 64 | low)) {
            qhat--;
            uint64_t before = rhat;
            rhat += v1;
            rhatBig = rhat < before;
        }
        // (top2:top1:low) -= qhat x (v1:v0)
        PairVec pl = PairVec(qhat) * v0, ph = PairVec(qhat) * v1;
        PairVec m = (pl >> 64) + static_cast<uint64_t>(ph);
        uint64_t s0 = static_cast<uint64_t>(pl), s1 = static_cast<uint64_t>(m);
        uint64_t s2 = static_cast<uint64_t>((m >> 64) + (ph >> 64));
        uint64_t r0 = low - s0, b0 = low < s0;
        uint64_t r1 = top1 - s1 - b0, b1 = top1 < s1 || (top1 == s1 && b0);
        uint64_t r2 = top2 - s2 - b1;
        bool negative = top2 < s2 || (top2 == s2 && b1);
        if (negative) {  // one too many: add the divisor back
            qhat--;
            PairVec t = PairVec(r0) + v0;
            r0 = static_cast<uint64_t>(t);
            t = PairVec(r1) + v1 + static_cast<uint64_t>(t >> 64);
            r1 = static_cast<uint64_t>(t);
            r2 += static_cast<uint64_t>(t >> 64);
        }
        w[j] = r0;
        w[j + 1] = r1;
        w[j + 2] = r2;
        q[j] = qhat;
    }
    // Q as 17 pairs: its first pair, then twice eight. Only pairs above
    // 99 (damaged storage) can make it larger: no number then.
    if (q[1] >= 10000000000000000ULL) {
        *out = decNull;
        return DEC_ERR_OVERFLOW;
    }
    uint64_t rest;
    uint64_t head = divWide(q[1], q[0], 10000000000000000ULL, &rest);
    uint64_t first = head / 10000000000000000ULL;
    head -= first * 10000000000000000ULL;
    PairVec v = PairVec(sixteenDigits(rest)) << 64 | sixteenDigits(head);
    int sign = a->sign == b->sign ? DEC_POS : DEC_NEG;
    if (first == 0)
        return storeLeading(out, sign, a->exponent - b->exponent, v);
    return storeLeading(out, sign, a->exponent - b->exponent + 1, v << 8 | first);
}
