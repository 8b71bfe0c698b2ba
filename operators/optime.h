// The DATE, DATETIME and INTERVAL cases of + - * / (the arithmetic cases
// AC_DATETIME to AC_DATE_NUMBER) computed apart from the value stack: the
// operators push what it gives and raise what it reports, and the SQL
// back-end computes the same inside statements.
#pragma once

#include <cstdint>

#include "values/datetime.h"

struct Field;

struct OpTimeResult {
    int type = 0;                   // TY_DATE, TY_INTEGER, TY_DATETIME or TY_INTERVAL
    int32_t number = NULL_INTEGER;  // a DATE's day number or an INTEGER
    Datetime datetime{};            // TY_DATETIME; its qualifier is set when NULL too
    Interval interval{};            // TY_INTERVAL; likewise
    // False when the operator has no value for these types (DATETIME +
    // DATETIME, INTERVAL * INTERVAL, DATETIME * INTERVAL ...): the result is
    // a NULL of its type.
    bool computed = true;
    // What made a computed result NULL from operands that are not: a
    // calendar routine's status (an impossible date, a year out of range).
    // The operators give the NULL without a word.
    int status = 0;
    // An error the operators raise (a text that does not convert, a zero
    // divisor, a day number out of range), with its exception class.
    int error = 0;
    int errorClass = 0;
};

// op is an ArithOp; arithCase is arithCase(left type, right type), one of
// AC_DATETIME, AC_INTERVAL, AC_DATE_DATE and AC_DATE_NUMBER. The operands
// may be NULL: the result is then a NULL of the type and qualifier the
// operands would give, which is how the SQL back-end learns the type of an
// expression before it runs.
void opTimeArith(int op, int arithCase, const Field* left, const Field* right, OpTimeResult* out);
