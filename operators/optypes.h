// How the arithmetic operators combine two operands: two fixed 20 x 20
// tables of evaluation cases indexed by the type codes of the left and
// right operand (codes 0 cChar to 19 ScrFld).
#pragma once

#include <array>
#include <cstdint>

// Operator codes of the arithmetic, as the date and time routines take them.
enum ArithOp { AO_PLUS = 0, AO_MINUS = 1, AO_TIMES = 2, AO_DIVIDE = 3 };

// The operand types cannot be combined by the operator (a message number).
constexpr int OP_ERR_TYPES = -1260;

constexpr int OP_TYPES = 20;
constexpr int OP_TYPE_PAIRS = OP_TYPES * OP_TYPES;

// Entries of arithTypeTable.
enum ArithCase : int32_t {
    AC_SHORT_SHORT = 0,  // 32-bit integer arithmetic
    AC_SHORT_LONG = 1,   // 32-bit integer, DECIMAL when it overflows
    AC_LONG_SHORT = 2,
    AC_LONG_LONG = 3,
    AC_FLOAT = 4,         // double arithmetic, FLOAT result
    AC_MONEY = 5,         // decimal arithmetic, MONEY result
    AC_DECIMAL = 6,       // decimal arithmetic, DECIMAL result
    AC_DATETIME = 7,      // DATETIME plus or minus INTERVAL
    AC_INTERVAL = 8,      // INTERVAL result, sub-case from intervalTypeTable
    AC_DATE_DATE = 9,     // day numbers with a DATE or a text
    AC_DATE_NUMBER = 10,  // day numbers with a number
    AC_BAD = 11,          // the types cannot be combined: error -1260
};

// Entries of intervalTypeTable (meaningful where the arithmetic case is
// AC_INTERVAL).
enum IntervalCase : int32_t {
    IC_NONE = 0,        // nothing computed: NULL INTERVAL
    IC_DT_DT = 1,       // DATETIME minus DATETIME
    IC_DT_DATE = 2,     // the DATE as DATETIME YEAR TO DAY
    IC_DT_TEXT = 3,     // the text in the left's qualifier
    IC_IV_IV = 4,       // INTERVAL plus or minus INTERVAL
    IC_IV_TEXT = 5,     // the text in the left's qualifier
    IC_TEXT_DT = 6,     // the text in the right's qualifier
    IC_TEXT_IV = 7,     // the text in the right's qualifier
    IC_DATE_DT = 8,     // the DATE as DATETIME YEAR TO DAY
    IC_IV_NUMBER = 9,   // INTERVAL times or divided by a number
    IC_NUMBER_IV = 10,  // number times INTERVAL
};

// Position L x 20 + R holds the case for left type L, right type R.
extern const std::array<int32_t, OP_TYPE_PAIRS> arithTypeTable;
extern const std::array<int32_t, OP_TYPE_PAIRS> intervalTypeTable;

// The cases for a pair of type codes; codes outside the tables (Column,
// List, names) cannot be combined.
inline int arithCase(int left, int right) {
    if (left < 0 || left >= OP_TYPES || right < 0 || right >= OP_TYPES)
        return AC_BAD;
    return arithTypeTable[left * OP_TYPES + right];
}
inline int intervalCase(int left, int right) {
    if (left < 0 || left >= OP_TYPES || right < 0 || right >= OP_TYPES)
        return IC_NONE;
    return intervalTypeTable[left * OP_TYPES + right];
}
