// DECIMAL and MONEY values: the 22-byte base-100 decimal, its accumulator
// and the arithmetic on them.
#pragma once

#include <cstddef>
#include <cstdint>

// Value = 0.d1 d2 ... dn (base 100) x 100^exponent.
// 1 is {1, 1, 1, {1}}; 0.5 is {0, 1, 1, {50}}; 123.45 is {2, 1, 3, {1, 23, 45}}.
// The layout is shared with database client libraries and stored inside
// DATETIME and INTERVAL values: it must not change.
struct decimal {
    int16_t exponent;    // power of 100
    int16_t sign;        // DEC_POS, DEC_NEG or DEC_NULL
    int16_t count;       // digit pairs in use, 0 to DEC_PAIRS
    uint8_t digits[16];  // base-100 digits 0..99, most significant first
};

constexpr int DEC_PAIRS = 16;      // digit pairs a decimal holds
constexpr int DEC_ACC_PAIRS = 18;  // digit pairs of the accumulator
constexpr int16_t DEC_POS = 1;
constexpr int16_t DEC_NEG = 0;
constexpr int16_t DEC_NULL = -1;

static_assert(sizeof(decimal) == 22, "decimal is 22 bytes");
static_assert(offsetof(decimal, exponent) == 0);
static_assert(offsetof(decimal, sign) == 2);
static_assert(offsetof(decimal, count) == 4);
static_assert(offsetof(decimal, digits) == 6);
static_assert(sizeof(decimal::digits) == DEC_PAIRS);

// Status codes of the decimal routines (message numbers).
constexpr int DEC_ERR_OVERFLOW = -1200;   // exponent above the 16-bit range
constexpr int DEC_ERR_UNDERFLOW = -1201;  // exponent below the 16-bit range
constexpr int DEC_ERR_DIVZERO = -1202;    // division by zero
constexpr int DEC_ERR_SHORT = -1214;      // outside the SMALLINT range
constexpr int DEC_ERR_LONG = -1215;       // outside the INTEGER range

// The canonical zero {0, 1, 0} and the NULL {0, -1, 0} produced here.
extern const decimal dec0;
extern const decimal decNull;

// NULL unless the sign word is 0 or 1; sign 0 without digit pairs
// (zero-filled storage) is NULL too.
inline bool decIsNull(const decimal* d) {
    return (d->sign != DEC_POS && d->sign != DEC_NEG) || (d->sign == DEC_NEG && d->count == 0);
}

// Working accumulator of addition, multiplication and division: the same
// header with two more digit pairs (room for a carry, and one spare).
struct decacc {
    int16_t exponent;
    int16_t sign;
    int16_t count;
    uint8_t digits[DEC_ACC_PAIRS];

    decacc() : exponent(0), sign(0), count(0), digits{} {}
    // Copies the header and at most 16 pairs; a count above 16 becomes 16,
    // a count of 0 or less makes exponent and count 0.
    explicit decacc(const decimal& d) : decacc() {
        sign = d.sign;
        if (d.count <= 0)
            return;
        exponent = d.exponent;
        count = d.count > DEC_PAIRS ? DEC_PAIRS : d.count;
        for (int i = 0; i < count; i++)
            digits[i] = d.digits[i];
    }
};

// Normalisation and rounding.
void decNormalize(decimal& d);
// Puts a positive carry in front (dropping a 17th pair), then copies the
// first 16 pairs into out and normalises it. Returns 0, DEC_ERR_OVERFLOW
// (out NULL) or DEC_ERR_UNDERFLOW (out zero) when the exponent leaves the
// 16-bit range.
int pdecnormalize(decacc& acc, decimal* out, int carry);
// Stores n pairs (most significant first, may lie inside out) with the
// given sign and exponent into out, normalised: leading zero pairs
// skipped, at most 16 pairs kept (cut), trailing zero pairs dropped.
// Returns 0, DEC_ERR_OVERFLOW (out NULL) or DEC_ERR_UNDERFLOW (out zero).
int decStore(decimal* out, int sign, int exponent, const uint8_t* pairs, int n);
void decTrim(decimal* d);
// Rounds half up in place; scale 255 rounds to `precision` significant
// decimal digits. NULL is not tested. Returns 0, or DEC_ERR_OVERFLOW
// (d NULL) when a carry leaves the exponent range.
int decRound(decimal* d, int precision, int scale);
int pdecround(const decimal* in, decimal* out, int n);

// Arithmetic: inputs may alias the result. NULL in gives NULL out.
int pdecadd(const decimal* a, const decimal* b, decimal* out);
// r = a - b. Either operand NULL gives NULL; else the status of pdecadd.
int pdecsub(const decimal* a, const decimal* b, decimal* r);
// -1 when either is NULL; else -1, 0 or 1.
int pdeccmp(const decimal* a, const decimal* b);
int pdecneg(const decimal* in, decimal* out);
int pdecmul(const decimal* a, const decimal* b, decimal* out);
// q = a / b. Returns 0, DEC_ERR_DIVZERO (q zero) for a zero divisor, or
// the overflow or underflow status of the normalisation. Either operand
// NULL gives zero and 0 (unlike the other operations).
int pdecdiv(const decimal* a, const decimal* b, decimal* q);
int pdecpow(const decimal* a, int32_t n, decimal* out);

// Integers to decimal.
int pdeccvint(int32_t v, decimal* out);    // 0x80000000 gives NULL
int pdeccvshort(int16_t v, decimal* out);  // 0x8000 gives NULL
int pdeccvfix(int32_t v, decimal* out);    // no NULL test

// Decimal to integers: 0, DEC_ERR_SHORT or DEC_ERR_LONG (target untouched).
[[nodiscard]] int pdectofix(const decimal* d, int32_t* out);
[[nodiscard]] int pdectoint(const decimal* d, int32_t* out);
[[nodiscard]] int decToLong(const decimal* d, int32_t* out);
[[nodiscard]] int decToShort(const decimal* d, int16_t* out);

// Floating point to decimal, rounded to n significant digits. NaN gives
// NULL, an infinity DEC_ERR_OVERFLOW with a NULL result.
[[nodiscard]] int pdeccvreal(double x, decimal* out, int n);
[[nodiscard]] int pdeccvdbl(double x, decimal* out);
[[nodiscard]] int pdeccvflt(float x, decimal* out);

// Decimal to floating point; NULL is not tested.
int pdectoreal(const decimal* d, double* out, int pairs);
int pdectodbl(const decimal* d, double* out);
int pdectoflt(const decimal* d, float* out);
