// Small helpers shared by the operator modules.
#pragma once

#include <cstdint>

#include "operators/opfast.h"
#include "operators/optypes.h"
#include "runtime/arghelp.h"
#include "runtime/status.h"
#include "values/field.h"

// Runtime errors of the operators (message numbers).
constexpr int OP_ERR_SUBSTR = -1332;  // substring range outside the text

inline void opPushBool(bool b) { op_pushVal_short(b ? 1 : 0); }

// A SMALLINT or INTEGER operand read directly; false for other types.
inline bool opIntOperand(const Field* f, int32_t& v, bool& null) {
    switch (f->type->type) {
        case TY_SMALLINT: {
            int16_t s = fieldLoad<int16_t>(f->data);
            null = s == NULL_SMALLINT;
            v = s;
            return true;
        }
        case TY_INTEGER:
            v = fieldLoad<int32_t>(f->data);
            null = v == NULL_INTEGER;
            return true;
        default:
            return false;
    }
}

// The conversion of an operand failed: raised as an error; the operator
// then pushes a NULL result.
inline void opConversionFailed(int code) { exeptionRaise(EXC_ERROR, code); }

// Rewrites the top cell in place into a `char` value of `length` bytes at
// `text` (the node keeps any string space it holds).
inline void opTopChar(char* text, int length) {
    Stack* s = stack;
    s->ftype = FieldType{TY_char, length, 0, nullptr, nullptr};
    s->cell.data = text;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}
