#include "operators/opfor.h"

#include "foundation/msg.h"
#include "operators/opcommon.h"
#include "operators/optable.h"
#include "runtime/builtins.h"
#include "values/decimal.h"

namespace {

// The loop has ended once the value passed the limit in the step's
// direction.
bool passed(int64_t value, int64_t step, int64_t limit) {
    return step < 0 ? value < limit : value > limit;
}

// Adds step to a SMALLINT or INTEGER loop variable. A sum the variable
// cannot hold ends the loop: silently when the sum is past the limit
// anyway, else with the range error. A NULL variable ends the loop.
void forStep(Field* var, int64_t step, int64_t limit, int line) {
    int64_t v, lo, hi;
    int rangeError;
    switch (var->type->type) {
        case TY_SMALLINT:
            v = fieldLoad<int16_t>(var->data);
            if (v == NULL_SMALLINT) {
                rtsCarry = 1;
                return;
            }
            lo = -INT16_MAX;
            hi = INT16_MAX;
            rangeError = DEC_ERR_SHORT;
            break;
        case TY_INTEGER:
            v = fieldLoad<int32_t>(var->data);
            if (v == NULL_INTEGER) {
                rtsCarry = 1;
                return;
            }
            lo = -INT32_MAX;
            hi = INT32_MAX;
            rangeError = DEC_ERR_LONG;
            break;
        default:
            msgInternalError("r_op", line);
    }
    int64_t sum = v + step;
    if (sum < lo || sum > hi) {
        if (!passed(sum, step, limit))
            exeptionRaise(EXC_ERROR, rangeError);
        rtsCarry = 1;
        return;
    }
    if (var->type->type == TY_SMALLINT)
        fieldStore(var->data, int16_t(sum));
    else
        fieldStore(var->data, int32_t(sum));
    rtsCarry = passed(sum, step, limit);
}

// The amount added in place to a SMALLINT or INTEGER variable; NULL stays
// NULL, a sum out of range raises the range error and leaves the variable.
void increment(Field* var, int64_t amount, int line) {
    switch (var->type->type) {
        case TY_SMALLINT: {
            int16_t v = fieldLoad<int16_t>(var->data);
            if (v == NULL_SMALLINT)
                return;
            int64_t sum = v + amount;
            if (sum < -INT16_MAX || sum > INT16_MAX)
                exeptionRaise(EXC_ERROR, DEC_ERR_SHORT);
            else
                fieldStore(var->data, int16_t(sum));
            return;
        }
        case TY_INTEGER: {
            int32_t v = fieldLoad<int32_t>(var->data);
            if (v == NULL_INTEGER)
                return;
            int64_t sum = v + amount;
            if (!opFitsInteger(sum))
                exeptionRaise(EXC_ERROR, DEC_ERR_LONG);
            else
                fieldStore(var->data, int32_t(sum));
            return;
        }
        default:
            msgInternalError("r_op", line);
    }
}

// FOR with step 1 on the general path.
[[gnu::noinline]] void forGeneral() {
    Field* lim = stPop();
    int32_t limit;
    switch (lim->type->type) {
        case TY_SMALLINT:
            limit = fieldLoad<int16_t>(lim->data);
            break;
        case TY_INTEGER:
            limit = fieldLoad<int32_t>(lim->data);
            break;
        default:
            limit = lim->the_long();
            break;
    }
    forStep(stPop(), 1, limit, __LINE__);
}

}  // namespace

// FOR with step 1.
void rts_OpFor() {
    if (!opFastOnStack<opForFast>())
        forGeneral();
}

// FOR with an explicit STEP: limit on top, then the step, then the variable.
void rts_OpForStep() {
    int32_t limit, step;
    op_popArg_long(limit);
    op_popArg_long(step);
    forStep(stPop(), step, limit, __LINE__);
}

// FOR var = start TO limit STEP step: the variable receives the start;
// rtsCarry tells whether the body is skipped.
int rts_forInit(int nargs) {
    builtinArgs(nargs, 4, "r_op", __LINE__);
    int32_t limit, step, start;
    op_popArg_long(limit);
    op_popArg_long(step);
    op_popArg_long(start);
    Field* var;
    op_popArg_FieldP(var);
    op_pushV(var);
    op_pushVal_long(start);
    op_AssF();
    rtsCarry = passed(var->the_long(), step, limit);
    return 0;
}

int rts_incr1(int nargs) {
    builtinArgs(nargs, 1, "r_op", __LINE__);
    Field* var;
    op_popArg_FieldP(var);
    increment(var, 1, __LINE__);
    return 0;
}

int rts_incr2(int nargs) {
    builtinArgs(nargs, 2, "r_op", __LINE__);
    int32_t amount;
    op_popArg_long(amount);
    Field* var;
    op_popArg_FieldP(var);
    increment(var, amount, __LINE__);
    return 0;
}

int rts_OpPop(int nargs) {
    builtinArgs(nargs, 1, "r_op", __LINE__);
    stDecr();
    return 0;
}
