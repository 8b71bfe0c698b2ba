// Division and subtraction of decimals.
#include "values/decdiv.h"

#include "values/decimal.h"

int pdecdiv(const decimal* a, const decimal* b, decimal* q) {
    if (decIsNull(a) || decIsNull(b)) {
        *q = dec0;
        return 0;
    }
    // Operands are normalised first: a divisor with leading zero pairs
    // (as the decimals inside DATETIME and INTERVAL values have) would
    // spoil the quotient digits. The quotient is exact, cut after its
    // 16th significant pair.
    return decDivide(a, b, q);
}

int pdecsub(const decimal* a, const decimal* b, decimal* r) {
    if (decIsNull(a) || decIsNull(b)) {
        *r = decNull;
        return 0;
    }
    return decAddNegated(a, b, r);
}
