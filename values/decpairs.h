// Strings of base-100 digit pairs (most significant first) taken as
// integers: the product and quotient kernels of decimal multiplication
// and division. They work on base-10^8 limbs, four pairs each.
#pragma once

#include <cstdint>

// Longest pair string a kernel takes or gives.
constexpr int PAIRS_MAX = 32;

// out = a x b as exactly 4 x (ceil(na/4) + ceil(nb/4)) pairs (leading zero
// pairs included); returns that count. na, nb: 1 to 16.
int pairsMul(const uint8_t* a, int na, const uint8_t* b, int nb, uint8_t* out);

// out = floor(a x 100^(16 + nb - na) / b) as 20 pairs (leading zero pairs
// included), b without leading zero pairs; returns 20. For normalised
// operands the quotient has 16 or 17 significant pairs. na, nb: 1 to 16.
int pairsDiv(const uint8_t* a, int na, const uint8_t* b, int nb, uint8_t* out);
