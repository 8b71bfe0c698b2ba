#include "operators/oparith.h"

#include <cstring>

#include "operators/opcommon.h"
#include "operators/optime.h"
#include "operators/optypes.h"
#include "runtime/errors.h"
#include "values/decimal.h"

namespace {

// SMALLINT and INTEGER operands: the exact result in 64 bits, an INTEGER
// when it fits, else the same operation on decimals.
void integerArith(int op, int32_t a, int32_t b) {
    int64_t x = op == AO_PLUS ? int64_t(a) + b : op == AO_MINUS ? int64_t(a) - b : int64_t(a) * b;
    if (opFitsInteger(x)) {
        op_pushVal_long(int32_t(x));
        return;
    }
    decimal da, db, out;
    pdeccvint(a, &da);
    pdeccvint(b, &db);
    int code = op == AO_PLUS    ? pdecadd(&da, &db, &out)
               : op == AO_MINUS ? pdecsub(&da, &db, &out)
                                : pdecmul(&da, &db, &out);
    if (code)
        exeptionRaise(EXC_EXPRESSION, code);
    op_pushVal_decimal(&out);
}

void pushDecimal(const decimal* d, bool money) {
    if (money)
        op_pushVal_money(d);
    else
        op_pushVal_decimal(d);
}

// Both operands as decimals; a DECIMAL or MONEY result.
void decimalArith(int op, const Field* l, const Field* r, bool money) {
    decimal a, b, out;
    int code = l->sto_decimal(&a);
    if (code == 0)
        code = r->sto_decimal(&b);
    if (code) {
        opConversionFailed(code);
        pushDecimal(&decNull, money);
        return;
    }
    if (decIsNull(&a) || decIsNull(&b)) {
        pushDecimal(&decNull, money);
        return;
    }
    switch (op) {
        case AO_PLUS:
            code = pdecadd(&a, &b, &out);
            break;
        case AO_MINUS:
            code = pdecsub(&a, &b, &out);
            break;
        case AO_TIMES:
            code = pdecmul(&a, &b, &out);
            break;
        default:
            code = pdecdiv(&a, &b, &out);
            break;
    }
    if (code)
        exeptionRaise(EXC_EXPRESSION, code);
    pushDecimal(&out, money);
}

void floatArith(int op, const Field* l, const Field* r) {
    double a = 0, b = 0;
    // The type table sends only numbers here: the conversions cannot fail.
    static_cast<void>(l->sto_double(&a));
    static_cast<void>(r->sto_double(&b));
    double x;
    switch (op) {
        case AO_PLUS:
            x = a + b;
            break;
        case AO_MINUS:
            x = a - b;
            break;
        case AO_TIMES:
            x = a * b;
            break;
        default:
            if (b == 0.0) {
                exeptionRaise(EXC_EXPRESSION, DEC_ERR_DIVZERO);
                x = 0;
            } else {
                x = a / b;
            }
            break;
    }
    op_pushVal_double(x);
}

// DATE, DATETIME and INTERVAL operands: the result (a NULL when the
// operator has none for the types, or the calendar has no such date), and
// the error the computation reports.
void timeArith(int op, int arithCase, const Field* l, const Field* r) {
    OpTimeResult t;
    opTimeArith(op, arithCase, l, r, &t);
    if (t.error)
        exeptionRaise(t.errorClass, t.error);
    switch (t.type) {
        case TY_DATE:
            op_pushVal_Date(t.number);
            return;
        case TY_INTEGER:
            op_pushVal_long(t.number);
            return;
        case TY_DATETIME:
            op_pushVal_Datetime(&t.datetime);
            return;
        default:
            op_pushVal_Interval(&t.interval);
            return;
    }
}

// The general path of + - * /: every type pair, NULL, overflow.
[[gnu::noinline]] void arith(int op) {
    Field* r = stPop();
    Field* l = stPop();
    int32_t a, b;
    bool na, nb;
    // INTEGER and SMALLINT + - * without the table.
    if (op != AO_DIVIDE && opIntOperand(l, a, na) && opIntOperand(r, b, nb)) {
        if (na || nb)
            op_pushNull();
        else
            integerArith(op, a, b);
        return;
    }
    if (l->isNull() || r->isNull()) {
        op_pushNull();
        return;
    }
    int lt = l->type->type, rt = r->type->type;
    switch (int c = arithCase(lt, rt)) {
        case AC_SHORT_SHORT:
        case AC_SHORT_LONG:
        case AC_LONG_SHORT:
        case AC_LONG_LONG:
            // Only division comes here: INTEGER / INTEGER is a DECIMAL.
            decimalArith(op, l, r, false);
            return;
        case AC_FLOAT:
            floatArith(op, l, r);
            return;
        case AC_MONEY:
            decimalArith(op, l, r, true);
            return;
        case AC_DECIMAL:
            decimalArith(op, l, r, false);
            return;
        case AC_DATETIME:
        case AC_INTERVAL:
        case AC_DATE_DATE:
        case AC_DATE_NUMBER:
            timeArith(op, c, l, r);
            return;
        default:
            runError(OP_ERR_TYPES);
    }
}

// The Int operators: both operands as 32-bit integers (NULL counts as 0).
[[gnu::noinline]] void intArith(int op) {
    int64_t b = stPop()->the_long();
    int64_t a = stPop()->the_long();
    int64_t x;
    switch (op) {
        case AO_PLUS:
            x = a + b;
            break;
        case AO_MINUS:
            x = a - b;
            break;
        case AO_TIMES:
            x = a * b;
            break;
        default:
            if (b == 0) {
                exeptionRaise(EXC_EXPRESSION, DEC_ERR_DIVZERO);
                op_pushVal_long(0);
                return;
            }
            x = a / b;
            break;
    }
    if (!opFitsInteger(x))
        exeptionRaise(EXC_ERROR, DEC_ERR_LONG);
    // The low 32 bits of the exact result.
    op_pushVal_long(int32_t(uint32_t(uint64_t(x))));
}

// MOD on the general path: converted operands, NULL, a zero divisor.
[[gnu::noinline]] void modGeneral() {
    Field* r = stPop();
    Field* l = stPop();
    int32_t a, b;
    bool na, nb;
    // SMALLINT and INTEGER operands are read without the conversions.
    if (!opIntOperand(l, a, na) || !opIntOperand(r, b, nb)) {
        na = l->isNull();
        nb = r->isNull();
        a = na ? 0 : l->the_long();
        b = nb ? 0 : r->the_long();
    }
    if (na || nb) {
        op_pushNull();
        return;
    }
    if (b == 0) {
        exeptionRaise(EXC_EXPRESSION, DEC_ERR_DIVZERO);
        op_pushVal_long(0);
        return;
    }
    // x % -1 is 0; the division itself could only trap on the NULL pattern.
    op_pushVal_long(b == -1 ? 0 : a % b);
}

}  // namespace

void rts_Op2Pl() {
    if (!opFastOnStack<opArithFast<AO_PLUS>>())
        arith(AO_PLUS);
}
void rts_Op2Mi() {
    if (!opFastOnStack<opArithFast<AO_MINUS>>())
        arith(AO_MINUS);
}
void rts_Op2Mu() {
    if (!opFastOnStack<opArithFast<AO_TIMES>>())
        arith(AO_TIMES);
}
void rts_Op2Di() { arith(AO_DIVIDE); }

// The Int operators on two integers take the same fast path: their results
// differ from those of + - * only out of the INTEGER range (raised below).
void rts_Op2IntPl() {
    if (!opFastOnStack<opArithFast<AO_PLUS>>())
        intArith(AO_PLUS);
}
void rts_Op2IntMi() {
    if (!opFastOnStack<opArithFast<AO_MINUS>>())
        intArith(AO_MINUS);
}
void rts_Op2IntMu() {
    if (!opFastOnStack<opArithFast<AO_TIMES>>())
        intArith(AO_TIMES);
}
void rts_Op2IntDi() {
    if (!opFastOnStack<opIntDivFast>())
        intArith(AO_DIVIDE);
}

// MOD: the remainder of the 32-bit integers, with the sign of the left.
void rts_Op2Mo() {
    if (!opFastOnStack<opModFast>())
        modGeneral();
}

// **: the left as a decimal to the power of the right as a 32-bit integer.
void rts_Op2Po() {
    Field* r = stPop();
    Field* l = stPop();
    if (l->isNull() || r->isNull()) {
        op_pushNull();
        return;
    }
    decimal base, out;
    int code = l->sto_decimal(&base);
    if (code) {
        opConversionFailed(code);
        op_pushVal_decimal(&decNull);
        return;
    }
    code = pdecpow(&base, r->the_long(), &out);
    if (code)
        exeptionRaise(EXC_EXPRESSION, code);
    // A power too large to hold is NULL, as the other operations give it.
    if (code == DEC_ERR_OVERFLOW)
        out = decNull;
    op_pushVal_decimal(&out);
}

void rts_Op1UMi() {
    Field* f = stPop();
    if (f->isNull()) {
        op_pushNull();
        return;
    }
    switch (f->type->type) {
        case TY_SMALLINT:
            op_pushVal_short(int16_t(-fieldLoad<int16_t>(f->data)));
            return;
        case TY_INTEGER:
            op_pushVal_long(-fieldLoad<int32_t>(f->data));
            return;
        case TY_SMALLFLOAT:
            op_pushVal_float(-fieldLoad<float>(f->data));
            return;
        case TY_FLOAT:
            op_pushVal_double(-fieldLoad<double>(f->data));
            return;
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal d, out;
            std::memcpy(&d, f->data, sizeof d);
            pdecneg(&d, &out);
            op_pushVal_decimal(&out);
            return;
        }
        default:
            runError(FIELD_ERR_TYPE);
    }
}
