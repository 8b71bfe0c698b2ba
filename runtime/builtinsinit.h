// INITIALIZE ... TO NULL, INITIALIZE ... LIKE (column defaults) and
// VALIDATE ... LIKE (INCLUDE lists).
#pragma once

int rts_initNull(int nargs);
int rts_validateLike(int nargs);
int rts_initLike(int nargs);

// Runtime error of VALIDATE: a value is not in its INCLUDE list.
constexpr int VALIDATE_ERR_NOT_INCLUDED = -1321;
