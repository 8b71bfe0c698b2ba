// Reading the arguments of the report builtins that run for every row
// (aggregates, PRINT, the report operation) where they stand on the value
// stack, instead of taking them off with an ArgList: the builtin pushes and
// pops only above them while it works, then drops them. Also the plain
// copy of a value into a cell of the same layout.
#pragma once

#include <cstring>

#include "runtime/stack.h"
#include "values/field.h"

// The number an INTEGER argument holds, read directly (NULL gives 0).
inline int32_t repInt(const Field* f) {
    if (f->type->type == TY_INTEGER) {
        int32_t v = fieldLoad<int32_t>(f->data);
        return v == NULL_INTEGER ? 0 : v;
    }
    return f->the_long();
}

// The stack node `depth` values below the top (0: the top).
inline Stack* repNode(int depth) {
    Stack* s = stack;
    for (; depth > 0; depth--) {
        if (!s->lower || !s->lower->lower)
            stUnderflow();
        s = s->lower;
    }
    if (!s->lower)
        stUnderflow();
    return s;
}

// The values of a list argument on top (a list marker and the values below
// it, or one value): the lowest node and the count; `taken` is the number
// of nodes to pop afterwards.
inline Stack* repList(int& count, int& taken) {
    const Field* top = stack->cur;
    if (top && top->type && top->type->type == TY_List) {
        count = top->type->len;
        taken = count + 1;
        return count > 0 ? repNode(count) : nullptr;
    }
    count = 1;
    taken = 1;
    return repNode(0);
}

// to = from; a value of the very layout of the cell (no large object, no
// text view) is copied as it stands. 0 or the conversion's error.
[[nodiscard]] inline int repAssign(Field* to, const Field* from) {
    const FieldType* a = to->type;
    const FieldType* b = from->type;
    if (a->type == b->type && a->len == b->len && a->qual == b->qual &&
        ((a->type >= TY_SMALLINT && a->type <= TY_MONEY) || a->type == TY_CHAR ||
         a->type == TY_VARCHAR || a->type == TY_DATETIME || a->type == TY_INTERVAL)) {
        std::memmove(to->data, from->data, static_cast<size_t>(a->len));
        return 0;
    }
    return to->assign(from);
}
