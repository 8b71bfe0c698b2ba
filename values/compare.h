// Comparison of values: the kinds of comparison over pairs of type codes.
// fieldCmp and datetimeCmp are declared with Field (values/field.h).
#pragma once

#include "values/field.h"

// How fieldCmp compares a pair of type codes (left, right).
enum CmpKind {
    CK_SHORT = 0,          // SMALLINT with SMALLINT, 16-bit
    CK_SHORT_LONG = 1,     // SMALLINT with INTEGER, 32-bit
    CK_LONG_SHORT = 2,     // INTEGER with SMALLINT, 32-bit
    CK_LONG = 3,           // INTEGER with INTEGER
    CK_FLOAT = 4,          // read as single
    CK_TEXT_FLOAT = 5,     // char, CHAR, sChar with FLOAT: read as double
    CK_DOUBLE = 6,         // read as double
    CK_DECIMAL = 7,        // read as decimal
    CK_TEXT = 8,           // text with text, blank-padded
    CK_INTERVAL_TEXT = 9,  // the text converted to the INTERVAL's qualifier
    CK_TEXT_INTERVAL = 10,
    CK_INTERVAL = 11,
    CK_DATETIME = 12,  // the other side converted to the DATETIME's qualifier
    CK_DATE = 13,      // both read as day numbers
    CK_NONE = 14,      // not comparable
};

// Type codes 0-19 take part in the table; other codes are not comparable.
constexpr int CMP_TYPES = 20;

// The kind for (left, right).
int fieldCmpKind(int left, int right);
