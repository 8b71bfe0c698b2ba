// The DATETIME, INTERVAL and DATE cases of the arithmetic operators.
#include <cstring>

#include "operators/oparith.h"
#include "operators/opcommon.h"
#include "operators/optypes.h"
#include "values/datetime.h"

namespace {

// Copies: the typed accessors may hand out one shared static result.
Datetime datetimeOf(const Field* f) {
    Datetime d;
    std::memcpy(&d, f->the_Datetime(), sizeof d);
    return d;
}
Interval intervalOf(const Field* f) {
    Interval v;
    std::memcpy(&v, f->the_Interval(), sizeof v);
    return v;
}

// A text operand in the qualifier of the other operand; 0 or the parser's
// error (raised, the result stays NULL).
int textAsDatetime(const Field* text, uint16_t qual, Datetime* out) {
    out->qual = qual;
    int code = text->sto_Datetime(out);
    if (code)
        opConversionFailed(code);
    return code;
}
int textAsInterval(const Field* text, uint16_t qual, Interval* out) {
    out->qual = qual;
    int code = text->sto_Interval(out);
    if (code)
        opConversionFailed(code);
    return code;
}

}  // namespace

// DATETIME plus or minus INTERVAL, the DATETIME side first whatever the
// order of the operands; a DATE counts as DATETIME YEAR TO DAY. Products
// and quotients have no meaning here and give a NULL DATETIME.
void opDatetimeArith(int op, const Field* l, const Field* r) {
    const Field* dtSide = l->type->type == TY_INTERVAL ? r : l;
    const Field* ivSide = l->type->type == TY_INTERVAL ? l : r;
    Datetime dt = datetimeOf(dtSide);
    Interval iv = intervalOf(ivSide);
    Datetime out;
    out.qual = dt.qual;
    out.dec = decNull;
    if (op == AO_PLUS || op == AO_MINUS)
        datetimeAddInterval(op, &out, &dt, &iv);
    op_pushVal_Datetime(&out);
}

// The cases with an INTERVAL result. What the called routine does not
// compute (DATETIME + DATETIME, INTERVAL * INTERVAL, INTERVAL + number ...)
// leaves the result NULL.
void opIntervalArith(int op, const Field* l, const Field* r) {
    int lt = l->type->type, rt = r->type->type;
    int sub = intervalCase(lt, rt);
    // A VARCHAR right of a DATETIME is read like every other text.
    if (sub == IC_NONE && lt == TY_DATETIME && rt == TY_VARCHAR)
        sub = IC_DT_TEXT;
    Interval out;
    out.qual = QUAL_IV_DEFAULT;
    out.dec = decNull;
    Datetime a, b;
    Interval x, y;
    switch (sub) {
        case IC_DT_DT:
        case IC_DT_DATE:
        case IC_DATE_DT:
            a = datetimeOf(l);
            b = datetimeOf(r);
            datetimeSubDatetime(op, &a, &b, &out);
            break;
        case IC_DT_TEXT:
            a = datetimeOf(l);
            if (textAsDatetime(r, a.qual, &b) == 0)
                datetimeSubDatetime(op, &a, &b, &out);
            break;
        case IC_TEXT_DT:
            b = datetimeOf(r);
            if (textAsDatetime(l, b.qual, &a) == 0)
                datetimeSubDatetime(op, &a, &b, &out);
            break;
        case IC_IV_IV:
            x = intervalOf(l);
            y = intervalOf(r);
            intervalAddInterval(op, &x, &y, &out);
            break;
        case IC_IV_TEXT:
            x = intervalOf(l);
            if (textAsInterval(r, x.qual, &y) == 0)
                intervalAddInterval(op, &x, &y, &out);
            break;
        case IC_TEXT_IV:
            y = intervalOf(r);
            if (textAsInterval(l, y.qual, &x) == 0)
                intervalAddInterval(op, &x, &y, &out);
            break;
        case IC_IV_NUMBER:
            x = intervalOf(l);
            out.qual = x.qual;
            if (op == AO_TIMES) {
                intervalMulNumber(&x, r->the_double(), &out);
            } else if (op == AO_DIVIDE) {
                // Division by zero is raised as in the numeric cases.
                if (intervalDivNumber(&x, r->the_double(), &out) == DEC_ERR_DIVZERO)
                    exeptionRaise(EXC_EXPRESSION, DEC_ERR_DIVZERO);
            }
            break;
        case IC_NUMBER_IV:
            y = intervalOf(r);
            out.qual = y.qual;
            if (op == AO_TIMES)
                intervalMulNumber(&y, l->the_double(), &out);
            break;
        default:
            break;
    }
    op_pushVal_Interval(&out);
}

// Day numbers. With a DATE or a text on both sides + and * give a DATE,
// - and / an INTEGER; with a number + - * give a DATE and / an INTEGER.
void opDateArith(int op, int dateCase, const Field* l, const Field* r) {
    bool dateResult =
        op == AO_PLUS || op == AO_TIMES || (dateCase == AC_DATE_NUMBER && op == AO_MINUS);
    auto pushNull = [dateResult] {
        if (dateResult)
            op_pushVal_Date(NULL_DATE);
        else
            op_pushVal_long(NULL_INTEGER);
    };
    int32_t a = NULL_DATE, b = NULL_DATE;
    int code = l->sto_Date(&a);
    if (code == 0)
        code = r->sto_Date(&b);
    if (code) {
        opConversionFailed(code);
        pushNull();
        return;
    }
    if (a == NULL_DATE || b == NULL_DATE) {
        pushNull();
        return;
    }
    int64_t x;
    switch (op) {
        case AO_PLUS:
            x = int64_t(a) + b;
            break;
        case AO_MINUS:
            x = int64_t(a) - b;
            break;
        case AO_TIMES:
            x = int64_t(a) * b;
            break;
        default:
            if (b == 0) {
                exeptionRaise(EXC_EXPRESSION, DEC_ERR_DIVZERO);
                op_pushVal_long(0);
                return;
            }
            x = int64_t(a) / b;
            break;
    }
    if (!opFitsInteger(x)) {
        exeptionRaise(EXC_ERROR, DEC_ERR_LONG);
        pushNull();
        return;
    }
    if (dateResult)
        op_pushVal_Date(int32_t(x));
    else
        op_pushVal_long(int32_t(x));
}
