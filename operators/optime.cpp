// The DATETIME, INTERVAL and DATE cases of the arithmetic operators.
#include "operators/optime.h"

#include <cstring>

#include "operators/opfast.h"
#include "operators/optypes.h"
#include "runtime/status.h"
#include "values/decimal.h"
#include "values/field.h"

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

// A conversion failed: raised as an error, the result stays NULL.
void convertFailed(OpTimeResult* out, int code) {
    out->error = code;
    out->errorClass = EXC_ERROR;
}

// A text operand in the qualifier of the other operand; 0 or the parser's
// error.
int textAsDatetime(const Field* text, uint16_t qual, Datetime* out, OpTimeResult* result) {
    out->qual = qual;
    int code = text->sto_Datetime(out);
    if (code)
        convertFailed(result, code);
    return code;
}
int textAsInterval(const Field* text, uint16_t qual, Interval* out, OpTimeResult* result) {
    out->qual = qual;
    int code = text->sto_Interval(out);
    if (code)
        convertFailed(result, code);
    return code;
}

// DATETIME plus or minus INTERVAL, the DATETIME side first whatever the
// order of the operands; a DATE counts as DATETIME YEAR TO DAY. Products
// and quotients have no meaning here.
void datetimeArith(int op, const Field* l, const Field* r, OpTimeResult* out) {
    const Field* dtSide = l->type->type == TY_INTERVAL ? r : l;
    const Field* ivSide = l->type->type == TY_INTERVAL ? l : r;
    Datetime dt = datetimeOf(dtSide);
    Interval iv = intervalOf(ivSide);
    out->type = TY_DATETIME;
    out->datetime.qual = dt.qual;
    out->datetime.dec = decNull;
    out->computed = op == AO_PLUS || op == AO_MINUS;
    if (out->computed)
        out->status = datetimeAddInterval(op, &out->datetime, &dt, &iv);
}

// The cases with an INTERVAL result. What the called routine does not
// compute (DATETIME + DATETIME, INTERVAL * INTERVAL, INTERVAL + number ...)
// leaves the result NULL.
void intervalArith(int op, const Field* l, const Field* r, OpTimeResult* out) {
    int lt = l->type->type, rt = r->type->type;
    int sub = intervalCase(lt, rt);
    // A VARCHAR right of a DATETIME is read like every other text.
    if (sub == IC_NONE && lt == TY_DATETIME && rt == TY_VARCHAR)
        sub = IC_DT_TEXT;
    Interval& iv = out->interval;
    out->type = TY_INTERVAL;
    iv.qual = QUAL_IV_DEFAULT;
    iv.dec = decNull;
    bool addSub = op == AO_PLUS || op == AO_MINUS;
    Datetime a, b;
    Interval x, y;
    switch (sub) {
        case IC_DT_DT:
        case IC_DT_DATE:
        case IC_DATE_DT:
            a = datetimeOf(l);
            b = datetimeOf(r);
            out->computed = op == AO_MINUS;
            out->status = datetimeSubDatetime(op, &a, &b, &iv);
            break;
        case IC_DT_TEXT:
            a = datetimeOf(l);
            out->computed = op == AO_MINUS;
            if (textAsDatetime(r, a.qual, &b, out) == 0)
                out->status = datetimeSubDatetime(op, &a, &b, &iv);
            break;
        case IC_TEXT_DT:
            b = datetimeOf(r);
            out->computed = op == AO_MINUS;
            if (textAsDatetime(l, b.qual, &a, out) == 0)
                out->status = datetimeSubDatetime(op, &a, &b, &iv);
            break;
        case IC_IV_IV:
            x = intervalOf(l);
            y = intervalOf(r);
            out->computed = addSub;
            out->status = intervalAddInterval(op, &x, &y, &iv);
            break;
        case IC_IV_TEXT:
            x = intervalOf(l);
            out->computed = addSub;
            if (textAsInterval(r, x.qual, &y, out) == 0)
                out->status = intervalAddInterval(op, &x, &y, &iv);
            break;
        case IC_TEXT_IV:
            y = intervalOf(r);
            out->computed = addSub;
            if (textAsInterval(l, y.qual, &x, out) == 0)
                out->status = intervalAddInterval(op, &x, &y, &iv);
            break;
        case IC_IV_NUMBER:
            x = intervalOf(l);
            iv.qual = x.qual;
            out->computed = op == AO_TIMES || op == AO_DIVIDE;
            if (op == AO_TIMES) {
                out->status = intervalMulNumber(&x, r->the_double(), &iv);
            } else if (op == AO_DIVIDE) {
                // Division by zero is raised as in the numeric cases.
                out->status = intervalDivNumber(&x, r->the_double(), &iv);
                if (out->status == DEC_ERR_DIVZERO) {
                    out->error = DEC_ERR_DIVZERO;
                    out->errorClass = EXC_EXPRESSION;
                }
            }
            break;
        case IC_NUMBER_IV:
            y = intervalOf(r);
            iv.qual = y.qual;
            out->computed = op == AO_TIMES;
            if (op == AO_TIMES)
                out->status = intervalMulNumber(&y, l->the_double(), &iv);
            break;
        default:
            out->computed = false;
            break;
    }
}

// Day numbers. With a DATE or a text on both sides + and * give a DATE,
// - and / an INTEGER; with a number + - * give a DATE and / an INTEGER.
void dateArith(int op, int dateCase, const Field* l, const Field* r, OpTimeResult* out) {
    bool dateResult =
        op == AO_PLUS || op == AO_TIMES || (dateCase == AC_DATE_NUMBER && op == AO_MINUS);
    out->type = dateResult ? TY_DATE : TY_INTEGER;
    out->number = NULL_INTEGER;  // also NULL_DATE
    int32_t a = NULL_DATE, b = NULL_DATE;
    int code = l->sto_Date(&a);
    if (code == 0)
        code = r->sto_Date(&b);
    if (code) {
        convertFailed(out, code);
        return;
    }
    if (a == NULL_DATE || b == NULL_DATE)
        return;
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
                out->error = DEC_ERR_DIVZERO;
                out->errorClass = EXC_EXPRESSION;
                out->number = 0;
                return;
            }
            x = int64_t(a) / b;
            break;
    }
    if (!opFitsInteger(x)) {
        out->error = DEC_ERR_LONG;
        out->errorClass = EXC_ERROR;
        return;
    }
    out->number = int32_t(x);
}

}  // namespace

void opTimeArith(int op, int arithCase, const Field* l, const Field* r, OpTimeResult* out) {
    *out = OpTimeResult();
    switch (arithCase) {
        case AC_DATETIME:
            datetimeArith(op, l, r, out);
            break;
        case AC_INTERVAL:
            intervalArith(op, l, r, out);
            break;
        case AC_DATE_DATE:
        case AC_DATE_NUMBER:
            dateArith(op, arithCase, l, r, out);
            break;
        default:
            out->computed = false;
            break;
    }
}
