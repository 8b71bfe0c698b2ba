// Value conversions: helpers shared by the conversion, text and comparison
// modules and by the text services. The conversions themselves are Field
// members (values/field.h).
#pragma once

#include <cstring>

#include "values/field.h"

// 1 for the text types cChar, char, CHAR, sChar and VARCHAR.
constexpr bool isTextType(int t) { return (t >= TY_cChar && t <= TY_sChar) || t == TY_VARCHAR; }
// 1 for SMALLINT, INTEGER, SMALLFLOAT, FLOAT, DECIMAL and MONEY.
constexpr bool isNumberType(int t) {
    return t == TY_SMALLINT || t == TY_INTEGER || (t >= TY_SMALLFLOAT && t <= TY_MONEY);
}

// Writes n blanks; nothing when n is 0 or less.
inline void blankFill(char* p, int n) {
    if (n > 0)
        std::memset(p, ' ', static_cast<size_t>(n));
}

// The characters a reader of text sees in a text value: char, CHAR and
// sChar over their size (CHAR without its terminator slot), cChar and
// VARCHAR up to their NUL. Sets *text and returns the count; -1 for other
// types.
int fieldTextSpan(const Field* f, const char** text);

// fieldToChar and fieldToVChar of a value known not to be NULL: assignment
// tests its source once for every target type.
void fieldToCharNotNull(const Field* f, char* buf, int len);
void fieldToVCharNotNull(const Field* f, char* buf, int len);

// 1 when values of the two types have one storage layout, so that a value
// of one may be copied byte by byte into the other: same code and size,
// and the same qualifier, members (offsets and layouts) or element layout.
int sameLayout(const FieldType* a, const FieldType* b);

// The precision decRound uses for a DECIMAL or MONEY qualifier.
int qualRoundPrecision(int32_t qual);
