#include "operators/oplogic.h"

#include "operators/opcommon.h"
#include "operators/optable.h"

namespace {

template <OpRel R>
bool holds(int c) {
    switch (R) {
        case REL_EQ:
            return c == 0;
        case REL_NE:
            return c != 0;
        case REL_LT:
            return c < 0;
        case REL_LE:
            return c <= 0;
        case REL_GT:
            return c > 0;
        case REL_GE:
            return c >= 0;
    }
    return false;
}

// -1, 0, 1, or NULL_BOOL when either operand is NULL or they do not compare.
int compareOperands(const Field* l, const Field* r) {
    int32_t a, b;
    bool na, nb;
    if (opIntOperand(l, a, na) && opIntOperand(r, b, nb)) {
        if (na || nb)
            return NULL_BOOL;
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (l->isNull() || r->isNull())
        return NULL_BOOL;
    return fieldCmp(l, r);
}

// The general path: NULL, every other type pair through fieldCmp.
template <OpRel R>
[[gnu::noinline]] void compareGeneral() {
    Field* r = stPop();
    Field* l = stPop();
    int c = compareOperands(l, r);
    if (c == NULL_BOOL)
        op_pushNull();
    else
        opPushBool(holds<R>(c));
}

template <OpRel R>
void compare() {
    if (!opFastOnStack<opCompareFast<R>>())
        compareGeneral<R>();
}

// The truth of a value: 1, 0 or NULL_BOOL; booleans (SMALLINT) directly.
int truth(const Field* f) {
    if (f->type->type == TY_SMALLINT) {
        int16_t v = fieldLoad<int16_t>(f->data);
        return v == NULL_SMALLINT ? NULL_BOOL : v != 0;
    }
    return f->isTrue();
}

// The truth of any value on the general path.
[[gnu::noinline]] int boolGeneral() {
    Field* f = stPop();
    int32_t v;
    bool null;
    if (opIntOperand(f, v, null))
        return !null && v != 0;
    return f->isTrue() == 1;
}

}  // namespace

void rts_Op2Eq() { compare<REL_EQ>(); }
void rts_Op2Ne() { compare<REL_NE>(); }
void rts_Op2Lt() { compare<REL_LT>(); }
void rts_Op2Le() { compare<REL_LE>(); }
void rts_Op2Gt() { compare<REL_GT>(); }
void rts_Op2Ge() { compare<REL_GE>(); }

void rts_Op2And() {
    int r = truth(stPop());
    int l = truth(stPop());
    if (l == 0 || r == 0)
        opPushBool(false);
    else if (l == 1 && r == 1)
        opPushBool(true);
    else
        op_pushNull();
}

void rts_Op2Or() {
    int r = truth(stPop());
    int l = truth(stPop());
    if (l == 1 || r == 1)
        opPushBool(true);
    else if (l == NULL_BOOL || r == NULL_BOOL)
        op_pushNull();
    else
        opPushBool(false);
}

void rts_Op1Not() {
    int v = truth(stPop());
    if (v == NULL_BOOL)
        op_pushNull();
    else
        opPushBool(v == 0);
}

void rts_Op1IsNull() { opPushBool(stPop()->isNull()); }
void rts_Op1IsNotNull() { opPushBool(!stPop()->isNull()); }

// WHEN of CASE: the CASE value stays on the stack for the next WHEN
// unless this one matches.
void rts_Op2Test() {
    Field* r = stPop();
    if (!stack->lower)
        stError();
    Field* l = stack->cur;
    if (compareOperands(l, r) == 0) {
        stDecr();
        opPushBool(true);
    } else {
        opPushBool(false);
    }
}

int rts_OpBool() {
    int value;
    if (Stack* s = opBoolFast(stack, value)) {
        stack = s;
        return value;
    }
    return boolGeneral();
}
