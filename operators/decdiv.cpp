// Division and subtraction of decimals.
#include "operators/decdiv.h"

#include "values/decimal.h"
#include "values/decpairs.h"

int pdecdiv(const decimal* pa, const decimal* pb, decimal* q) {
    if (decIsNull(pa) || decIsNull(pb)) {
        *q = dec0;
        return 0;
    }
    // Both operands normalised: a divisor with leading zero pairs (as the
    // decimals inside DATETIME and INTERVAL values have) would spoil the
    // quotient digits.
    decimal a = *pa, b = *pb;
    decNormalize(a);
    decNormalize(b);
    if (b.count == 0) {
        *q = dec0;
        return DEC_ERR_DIVZERO;
    }
    if (a.count == 0) {
        *q = dec0;
        return 0;
    }
    // The exact quotient cut after its 16th significant pair.
    uint8_t quot[20];
    int n = pairsDiv(a.digits, a.count, b.digits, b.count, quot);
    int exponent = a.exponent - b.exponent + n - 16;
    int sign = a.sign == b.sign ? DEC_POS : DEC_NEG;
    return decStore(q, sign, exponent, quot, n);
}

int pdecsub(const decimal* a, const decimal* b, decimal* r) {
    if (decIsNull(a) || decIsNull(b)) {
        *r = decNull;
        return 0;
    }
    decimal negB;
    pdecneg(b, &negB);  // zero keeps its sign, so it never reads as NULL
    return pdecadd(a, &negB, r);
}
