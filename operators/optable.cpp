#include "operators/optable.h"

#include <iterator>

#include "foundation/msg.h"
#include "operators/arghelp.h"
#include "pcode/exception.h"
#include "values/decimal.h"

int rtsCarry = 0;

namespace {

// Bound to the rows whose operator this build does not have yet.
template <int Row>
void operNotAvailable() {
    routineMissing(opL[Row].name);
}

// SMALLINT and INTEGER operands; anything else is left to the full
// operator set.
inline bool intOperand(const Field* f, int32_t& v, bool& null) {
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

void pushBool(bool b) { op_pushVal_short(b ? 1 : 0); }

enum Rel { EQ, NE, LT, LE, GT, GE };

template <Rel R>
bool holds(int c) {
    switch (R) {
    case EQ: return c == 0;
    case NE: return c != 0;
    case LT: return c < 0;
    case LE: return c <= 0;
    case GT: return c > 0;
    case GE: return c >= 0;
    }
    return false;
}

template <Rel R>
void compare() {
    Field* r = stPop();
    Field* l = stPop();
    int32_t a, b;
    bool na, nb;
    int c;
    if (intOperand(l, a, na) && intOperand(r, b, nb)) {
        if (na || nb) {
            op_pushNull();
            return;
        }
        c = a < b ? -1 : a > b ? 1 : 0;
    } else {
        if (l->isNull() || r->isNull()) {
            op_pushNull();
            return;
        }
        c = fieldCmp(l, r);
        if (c == NULL_BOOL) {
            op_pushNull();
            return;
        }
    }
    pushBool(holds<R>(c));
}

enum Arith { PLUS, MINUS, TIMES };

// + - * of SMALLINT and INTEGER values: an INTEGER result, a DECIMAL one
// when it leaves the INTEGER range.
template <Arith A>
void arith() {
    Field* r = stPop();
    Field* l = stPop();
    int32_t a, b;
    bool na, nb;
    if (!intOperand(l, a, na) || !intOperand(r, b, nb))
        routineMissing(A == PLUS ? "rts_Op2Pl" : A == MINUS ? "rts_Op2Mi" : "rts_Op2Mu");
    if (na || nb) {
        op_pushNull();
        return;
    }
    int64_t x = A == PLUS ? int64_t(a) + b : A == MINUS ? int64_t(a) - b : int64_t(a) * b;
    if (x >= -INT32_MAX && x <= INT32_MAX) {
        op_pushVal_long(int32_t(x));
        return;
    }
    decimal da, db, out;
    pdeccvint(a, &da);
    pdeccvint(b, &db);
    if (A == PLUS)
        pdecadd(&da, &db, &out);
    else if (A == MINUS)
        pdecsub(&da, &db, &out);
    else
        pdecmul(&da, &db, &out);
    op_pushVal_decimal(&out);
}

// + - * of the operands as 32-bit integers; overflow raises -1215.
template <Arith A>
void intArith() {
    int32_t b = stPop()->the_long();
    int32_t a = stPop()->the_long();
    int64_t x = A == PLUS ? int64_t(a) + b : A == MINUS ? int64_t(a) - b : int64_t(a) * b;
    if (x > INT32_MAX || x < -INT32_MAX)
        exeptionRaise(EXC_ERROR, DEC_ERR_LONG);
    op_pushVal_long(int32_t(uint32_t(uint64_t(x))));
}

// FOR step of 1: the variable is incremented; rtsCarry tells when the loop
// ends. A variable already at the top of its range ends the loop instead
// of wrapping (a SMALLINT one also raises -1214).
void opFor() {
    Field* lim = stPop();
    int32_t limit;
    switch (lim->type->type) {
    case TY_SMALLINT: limit = fieldLoad<int16_t>(lim->data); break;
    case TY_INTEGER: limit = fieldLoad<int32_t>(lim->data); break;
    default: limit = lim->the_long(); break;
    }
    Field* var = stPop();
    switch (var->type->type) {
    case TY_SMALLINT: {
        int16_t v = fieldLoad<int16_t>(var->data);
        if (v == INT16_MAX) {
            exeptionRaise(EXC_ERROR, DEC_ERR_SHORT);
            rtsCarry = 1;
            return;
        }
        fieldStore<int16_t>(var->data, int16_t(v + 1));
        rtsCarry = limit < v + 1;
        return;
    }
    case TY_INTEGER: {
        int32_t v = fieldLoad<int32_t>(var->data);
        if (v == INT32_MAX) {
            rtsCarry = 1;
            return;
        }
        fieldStore<int32_t>(var->data, v + 1);
        rtsCarry = limit < v + 1;
        return;
    }
    default:
        msgInternalError("r_op", __LINE__);
    }
}

}  // namespace

const OpRow opL[] = {
    {"rts_Op1Clipp", operNotAvailable<OPR_Op1Clipp>, 1, 0},
    {"rts_Op1Column", operNotAvailable<OPR_Op1Column>, 1, 0},
    {"rts_Op1IsNotNull", operNotAvailable<OPR_Op1IsNotNull>, 1, 0},
    {"rts_Op1IsNull", operNotAvailable<OPR_Op1IsNull>, 1, 0},
    {"rts_Op1Not", operNotAvailable<OPR_Op1Not>, 1, 0},
    {"rts_Op1Spaces", operNotAvailable<OPR_Op1Spaces>, 1, 0},
    {"rts_Op1UMi", operNotAvailable<OPR_Op1UMi>, 1, 0},
    {"rts_Op2And", operNotAvailable<OPR_Op2And>, 2, 0},
    {"rts_Op2Di", operNotAvailable<OPR_Op2Di>, 2, 0},
    {"rts_Op2Eq", compare<EQ>, 2, 0},
    {"rts_Op2Ge", compare<GE>, 2, 0},
    {"rts_Op2Gt", compare<GT>, 2, 0},
    {"rts_Op2IntDi", operNotAvailable<OPR_Op2IntDi>, 2, 0},
    {"rts_Op2IntMi", intArith<MINUS>, 2, 0},
    {"rts_Op2IntMu", intArith<TIMES>, 2, 0},
    {"rts_Op2IntPl", intArith<PLUS>, 2, 0},
    {"rts_Op2Le", compare<LE>, 2, 0},
    {"rts_Op2Lt", compare<LT>, 2, 0},
    {"rts_Op2Mi", arith<MINUS>, 2, 0},
    {"rts_Op2Mo", operNotAvailable<OPR_Op2Mo>, 2, 0},
    {"rts_Op2Mo", operNotAvailable<OPR_Op2Mo2>, 2, 0},
    {"rts_Op2Mu", arith<TIMES>, 2, 0},
    {"rts_Op2Ne", compare<NE>, 2, 0},
    {"rts_Op2Or", operNotAvailable<OPR_Op2Or>, 2, 0},
    {"rts_Op2Pl", arith<PLUS>, 2, 0},
    {"rts_Op2Po", operNotAvailable<OPR_Op2Po>, 2, 0},
    {"rts_Op2Test", operNotAvailable<OPR_Op2Test>, 2, 0},
    {"rts_Op2Using", operNotAvailable<OPR_Op2Using>, 2, 0},
    {"rts_OpFor", opFor, 2, 0},
    {"rts_OpForStep", operNotAvailable<OPR_OpForStep>, 3, 0},
    {"rts_OpSubStr1", operNotAvailable<OPR_OpSubStr1>, 2, 0},
    {"rts_OpSubStr1Left", operNotAvailable<OPR_OpSubStr1Left>, 2, 0},
    {"rts_OpSubStr2", operNotAvailable<OPR_OpSubStr2>, 3, 0},
    {"rts_OpSubStr2Left", operNotAvailable<OPR_OpSubStr2Left>, 3, 0},
    {nullptr, nullptr, 0, 0},
};
static_assert(std::size(opL) == OPER_COUNT + 1, "34 rows and the end row");

int rts_OpBool() {
    Field* f = stPop();
    int32_t v;
    bool null;
    if (intOperand(f, v, null))
        return !null && v != 0;
    return f->isTrue() == 1;
}
