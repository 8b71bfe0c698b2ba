// Division and subtraction of decimals.
#pragma once

struct decimal;

// q = a / b. Returns 0, DEC_ERR_DIVZERO (q zero) for a zero divisor, or
// the overflow or underflow status of the normalisation. Either operand
// NULL gives zero and 0.
int pdecdiv(const decimal* a, const decimal* b, decimal* q);
// r = a - b. Either operand NULL gives NULL; else the status of pdecadd.
int pdecsub(const decimal* a, const decimal* b, decimal* r);
