// Moving values between the value stack and plain variables of the runner:
// pops that convert the top value to a native type, pushes of native values
// as temporaries, and the stack routines behind the interpreter's record,
// array, assignment and return instructions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/stack.h"
#include "values/field.h"

class ArgList;
class Obj;
struct decimal;

// Pops: the top value converted (NULL gives 0, see Field::the_*).
void op_popArg_short(int16_t& out);
void op_popArg_long(int32_t& out);
void op_popArg_double(double& out);
void op_popArg_decimal(decimal& out);
void op_popArg_Date(int32_t& out);
// The text without trailing blanks / at full width, in a temporary buffer.
void op_popArg_CharP(char*& out);
void op_popArg_charP(char*& out);
// The text copied out of the shared temporary buffer, so that several
// arguments can be held at once: without trailing blanks, or at full width
// where blanks are characters to the caller. NULL gives "".
enum class TextWidth { Clipped, Full };
std::string op_popArg_text(TextWidth width = TextWidth::Clipped);
// The top value as an INTEGER (NULL gives 0).
int32_t op_popArg_int();
// The popped value itself (valid until the next push).
void op_popArg_FieldP(Field*& out);
void op_popArg_ObjectPP(Obj**& out);
void op_popArg_SFP(SF*& out);
// A builtin's variable argument list.
void op_popArg_ArgList(ArgList& list);

// Pops into a p-code function's parameter. An INTEGER passed to an
// INTEGER is copied by the fast form, which takes the top node and returns
// the new one (null when it leaves the work to the general form).
inline Stack* op_popFunctionArgFast(Stack* s, Field* param) {
    // (The bottom of the stack and an activation's floor hold a value, so
    // cur is readable; without one below there is nothing to pop and the
    // general form reports it.)
    const Field* v = s->cur;
    if (param->type->type == TY_INTEGER && v->type->type == TY_INTEGER && !s->block && s->lower) {
        fieldStore(param->data, fieldLoad<int32_t>(v->data));
        return s->lower;
    }
    return nullptr;
}
inline void op_popFunctionArg(Field* param) {
    if (Stack* s = op_popFunctionArgFast(stack, param)) {
        stack = s;
        return;
    }
    void stackPop(Field*);
    stackPop(param);
}
// Assigns the top value to f and pops it; a RECORD takes one value per
// member, its last member from the top.
void stackPop(Field* f);

// Pushes of native values as temporaries.
inline void op_pushVal_short(int16_t v) {
    Stack* s = stPush();
    s->cell.data = s->store;
    s->cell.type = &Field::FT_short;
    s->cur = &s->cell;
    fieldStore(s->store, v);
}
inline void op_pushVal_long(int32_t v) {
    Stack* s = stPush();
    s->cell.data = s->store;
    s->cell.type = &Field::FT_long;
    s->cur = &s->cell;
    fieldStore(s->store, v);
}
void op_pushVal_float(float v);
void op_pushVal_double(double v);
void op_pushVal_Date(int32_t v);
void op_pushVal_decimal(const decimal* v);
void op_pushVal_money(const decimal* v);
// The 24-byte value with its own qualifier.
void op_pushVal_Datetime(const Datetime* v);
void op_pushVal_Interval(const Interval* v);
// A copy of the text in string space.
void op_pushVal_char(const char* text);
// The buffer itself (no copy) as a `char` value of that length.
void op_pushFixChar(char* data, int length);
// The text itself (no copy) as a `cChar` value.
void op_pushConstChar(const char* text);
inline void op_pushF(int v) { op_pushVal_long(v); }
// References to a constant or a variable.
inline void op_pushC(Field* f) { stPushRef(f); }
inline void op_pushV(Field* f) { stPushRef(f); }
// The shared NULL value.
void op_pushNull();
// A list marker of n elements.
void op_genList(int n);

// Records, arrays, assignment, returns (the interpreter's instructions).
void op_recExpand();
void op_recThru(int from, int n);
void op_recMember(int i);
void op_arrSub();
// Assignment: the value on top to the variable below it, both popped. The
// common case, an INTEGER, SMALLINT or DATE value to a variable of its own
// type, is copied by the fast form as it stands (NULL included); it takes
// the top node and returns the new one, null when it leaves the work to
// the general form.
inline Stack* op_AssFFast(Stack* s) {
    Stack* l = s->lower;
    if (__builtin_expect(l == nullptr || l->lower == nullptr || s->block || l->block, 0))
        return nullptr;
    const Field* src = s->cur;
    Field* dst = l->cur;
    Type t = dst->type->type;
    if (t != src->type->type)
        return nullptr;
    if (t == TY_INTEGER || t == TY_DATE)
        memcpy(dst->data, src->data, 4);
    else if (t == TY_SMALLINT)
        memcpy(dst->data, src->data, 2);
    else
        return nullptr;
    return l->lower;
}
void op_AssFGeneral();
inline void op_AssF() {
    if (Stack* s = op_AssFFast(stack))
        stack = s;
    else
        op_AssFGeneral();
}
void op_AssR();
inline void op_retAlloc(int n, const char* frameLo = nullptr, const char* frameHi = nullptr) {
    // One INTEGER result, the common case, is copied here (a temporary
    // already held in the node stays).
    Stack* s = stack;
    if (n == 1 && s->cur->data == s->store && s->lower)
        return;
    if (n == 1 && s->cur->type->type == TY_INTEGER && s->lower) {
        memcpy(s->store, s->cur->data, 4);
        s->cell.data = s->store;
        s->cell.type = s->cur->type;
        s->cur = &s->cell;
        return;
    }
    stRetAlloc(n, frameLo, frameHi);
}
void op_retLoad(int n);
