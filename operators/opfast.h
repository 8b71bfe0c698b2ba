// The fast paths of the operators on SMALLINT and INTEGER values, the
// common case of loops, counters and conditions. The operators try them
// first, and the interpreter runs them in line before it calls an
// operator of the table. Each reads the top nodes in place and writes the
// result into the node that popping the operands and pushing the result
// would give. It returns null, having changed nothing, whenever the
// general path is needed (NULL, other types, a result out of range, nodes
// holding string space, too few values), so results, NULL handling and
// errors are those of the general path.
#pragma once

#include <cstdint>

#include "operators/optable.h"
#include "operators/optypes.h"
#include "runtime/stack.h"
#include "values/field.h"

// The fast paths are meant to be compiled in line wherever they are used.
#define OP_FAST inline __attribute__((always_inline))

// The relations of the comparison operators.
enum OpRel { REL_EQ, REL_NE, REL_LT, REL_LE, REL_GT, REL_GE };

// A 64-bit integer result that an INTEGER holds (the NULL pattern excluded).
OP_FAST bool opFitsInteger(int64_t x) { return x >= -INT32_MAX && x <= INT32_MAX; }

// A SMALLINT or INTEGER value that is not NULL.
OP_FAST bool opIntValue(const Field* f, int32_t& v) {
    Type t = f->type->type;
    if (t == TY_INTEGER) {
        v = fieldLoad<int32_t>(f->data);
        return v != NULL_INTEGER;
    }
    if (t == TY_SMALLINT) {
        int16_t s = fieldLoad<int16_t>(f->data);
        v = s;
        return s != NULL_SMALLINT;
    }
    return false;
}

// The node below `top` when the two top values are such integers (a left,
// b right), else null. Two INTEGERs are tested first.
OP_FAST Stack* opIntPair(Stack* top, int32_t& a, int32_t& b) {
    Stack* low = top->lower;
    if (__builtin_expect(!low || !low->lower || top->block || low->block, 0))
        return nullptr;
    const Field* r = top->cur;
    const Field* l = low->cur;
    if (__builtin_expect(r->type->type == TY_INTEGER && l->type->type == TY_INTEGER, 1)) {
        b = fieldLoad<int32_t>(r->data);
        a = fieldLoad<int32_t>(l->data);
        return a != NULL_INTEGER && b != NULL_INTEGER ? low : nullptr;
    }
    return opIntValue(r, b) && opIntValue(l, a) ? low : nullptr;
}

// The two values popped and the result pushed: the node gets an INTEGER
// or SMALLINT temporary and is the new top.
OP_FAST Stack* opResultLong(Stack* s, int32_t v) {
    s->cell.data = s->store;
    s->cell.type = &Field::FT_long;
    s->cur = &s->cell;
    fieldStore(s->store, v);
    return s;
}
OP_FAST Stack* opResultShort(Stack* s, int16_t v) {
    s->cell.data = s->store;
    s->cell.type = &Field::FT_short;
    s->cur = &s->cell;
    fieldStore(s->store, v);
    return s;
}

// Each fast path below works on the stack whose top node is `top` and
// returns the new top node, or null when the general path must run.

// + - * (also of the Int operators): the exact result when an INTEGER
// holds it.
template <int Op>
OP_FAST Stack* opArithFast(Stack* top) {
    static_assert(Op == AO_PLUS || Op == AO_MINUS || Op == AO_TIMES);
    int32_t a, b;
    Stack* low = opIntPair(top, a, b);
    if (!low)
        return nullptr;
    int64_t x = Op == AO_PLUS ? int64_t(a) + b : Op == AO_MINUS ? int64_t(a) - b : int64_t(a) * b;
    if (__builtin_expect(!opFitsInteger(x), 0))
        return nullptr;
    return opResultLong(low, int32_t(x));
}

// The integer quotient and MOD; a zero divisor takes the general path.
// Neither operand is the NULL pattern, so the quotient always fits.
OP_FAST Stack* opIntDivFast(Stack* top) {
    int32_t a, b;
    Stack* low = opIntPair(top, a, b);
    if (!low || b == 0)
        return nullptr;
    return opResultLong(low, a / b);
}
OP_FAST Stack* opModFast(Stack* top) {
    int32_t a, b;
    Stack* low = opIntPair(top, a, b);
    if (!low || b == 0)
        return nullptr;
    return opResultLong(low, b == -1 ? 0 : a % b);
}

// = <> < <= > >= of two integers: the node below the top, which is to
// receive the boolean, and whether the relation holds; null otherwise.
template <OpRel R>
OP_FAST Stack* opCompareInts(Stack* top, bool& holds) {
    int32_t a, b;
    Stack* low = opIntPair(top, a, b);
    if (low)
        holds = R == REL_EQ   ? a == b
                : R == REL_NE ? a != b
                : R == REL_LT ? a < b
                : R == REL_LE ? a <= b
                : R == REL_GT ? a > b
                              : a >= b;
    return low;
}
// The same with the boolean pushed: SMALLINT 1 or 0.
template <OpRel R>
OP_FAST Stack* opCompareFast(Stack* top) {
    bool holds;
    Stack* low = opCompareInts<R>(top, holds);
    return low ? opResultShort(low, holds) : nullptr;
}

// The condition of a conditional jump: a boolean (SMALLINT) or an INTEGER
// popped; truth is 1 when it is neither 0 nor NULL.
OP_FAST Stack* opBoolFast(Stack* top, int& truth) {
    Stack* low = top->lower;
    if (__builtin_expect(low == nullptr || top->block != nullptr, 0))
        return nullptr;
    const Field* f = top->cur;
    Type t = f->type->type;
    if (t == TY_SMALLINT) {
        int16_t v = fieldLoad<int16_t>(f->data);
        truth = v != 0 && v != NULL_SMALLINT;
    } else if (t == TY_INTEGER) {
        int32_t v = fieldLoad<int32_t>(f->data);
        truth = v != 0 && v != NULL_INTEGER;
    } else {
        return nullptr;
    }
    return low;
}

// FOR with step 1: an INTEGER or SMALLINT variable below the top of its
// range, with a SMALLINT or INTEGER limit (read as it stands, NULL pattern
// included), is stepped in place and rtsCarry set.
OP_FAST Stack* opForFast(Stack* top) {
    Stack* low = top->lower;
    if (__builtin_expect(!low || !low->lower || top->block || low->block, 0))
        return nullptr;
    const Field* lim = top->cur;
    Field* var = low->cur;
    Type lt = lim->type->type;
    int32_t limit;
    if (lt == TY_INTEGER)
        limit = fieldLoad<int32_t>(lim->data);
    else if (lt == TY_SMALLINT)
        limit = fieldLoad<int16_t>(lim->data);
    else
        return nullptr;
    Type vt = var->type->type;
    if (vt == TY_INTEGER) {
        int32_t v = fieldLoad<int32_t>(var->data);
        if (v == NULL_INTEGER || v == INT32_MAX)
            return nullptr;
        fieldStore(var->data, v + 1);
        rtsCarry = v + 1 > limit;
    } else if (vt == TY_SMALLINT) {
        int16_t v = fieldLoad<int16_t>(var->data);
        if (v == NULL_SMALLINT || v == INT16_MAX)
            return nullptr;
        fieldStore(var->data, int16_t(v + 1));
        rtsCarry = v + 1 > limit;
    } else {
        return nullptr;
    }
    return low->lower;
}

// Runs a fast path on the machine's value stack: true when it did the work.
template <Stack* (*Fast)(Stack*)>
OP_FAST bool opFastOnStack() {
    Stack* s = Fast(stack);
    if (!s)
        return false;
    stack = s;
    return true;
}
