#include "runtime/arghelp.h"

#include <cstring>

#include "foundation/msg.h"
#include "runtime/status.h"
#include "values/decimal.h"

namespace {

// A value whose NULL test is true for every type: all bytes zero reads as
// NULL for texts and decimals; SMALLINT NULL for the numbers.
alignas(16) char nullStore[32] = {};
const FieldType nullType = {TY_SMALLINT, 2, 0, nullptr, nullptr};

struct NullInit {
    NullInit() { fieldStore<int16_t>(nullStore, NULL_SMALLINT); }
} nullInit;

Field nullField = {nullStore, &nullType};

// The top node holding an inline scalar of the static type t.
inline char* pushScalar(const FieldType* t) {
    Stack* s = stPush();
    s->cell.data = s->store;
    s->cell.type = t;
    s->cur = &s->cell;
    return s->store;
}

// The top node holding a 24-byte DATETIME or INTERVAL with its qualifier.
void pushDt(Type code, const void* v) {
    Stack* s = stPush();
    memcpy(s->store, v, DATETIME_SIZE);
    s->ftype = FieldType{code, DATETIME_SIZE, fieldLoad<int16_t>(v), nullptr, nullptr};
    s->cell.data = s->store;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

// Pushes the members of a record value in order, nested records expanded.
void expandMembers(const Field& rec, int from, int n) {
    for (int i = from; i < from + n; i++) {
        const Member& m = rec.type->members[i];
        Field member = {rec.data + m.offset, m.type};
        if (m.type->type == TY_RECORD) {
            expandMembers(member, 0, m.type->qual);
            continue;
        }
        Stack* s = stPush();
        s->cell = member;
        s->cur = &s->cell;
    }
}

void raiseAssign(int r) {
    if (r)
        exeptionRaise(EXC_ERROR, r);
}

// Assignment; same-type integers and dates are copied as they stand (NULL
// included), everything else converts.
inline void assignValue(Field* dst, const Field* src) {
    Type t = dst->type->type;
    if (t == src->type->type) {
        if (t == TY_INTEGER || t == TY_DATE) {
            memcpy(dst->data, src->data, 4);
            return;
        }
        if (t == TY_SMALLINT) {
            memcpy(dst->data, src->data, 2);
            return;
        }
    }
    raiseAssign(dst->assign(src));
}

}  // namespace

void op_popArg_short(int16_t& out) { out = stPop()->the_short(); }
void op_popArg_long(int32_t& out) { out = stPop()->the_long(); }
void op_popArg_double(double& out) { out = stPop()->the_double(); }
void op_popArg_decimal(decimal& out) {
    // Like the other pops, a value that does not convert gives what the
    // conversion left; the builtins test the result for NULL.
    static_cast<void>(stPop()->sto_decimal(&out));
}
void op_popArg_Date(int32_t& out) { out = stPop()->the_Date(); }
void op_popArg_CharP(char*& out) { out = stPop()->tmpChar(0); }
void op_popArg_charP(char*& out) { out = stPop()->tmpChar(1); }
void op_popArg_FieldP(Field*& out) { out = stPop(); }

std::string op_popArg_text(TextWidth width) {
    char* text = stPop()->tmpChar(width == TextWidth::Full ? 1 : 0);
    return text ? text : "";
}

int32_t op_popArg_int() {
    int32_t v = 0;
    op_popArg_long(v);
    return v;
}
void op_popArg_ObjectPP(Obj**& out) { out = stPop()->the_ObjectP(); }
void op_popArg_SFP(SF*& out) { out = stPop()->the_SF(); }
void op_popArg_ArgList(ArgList& list) { list.init(); }

void stackPop(Field* f) {
    if (f->type->type == TY_RECORD) {
        StructIter it(f, 1);
        for (Field* m = it.current(); m; m = it.prev())
            stackPop(m);
        return;
    }
    // The value is read before the node is released (its text may live in
    // the node's string space), so an empty stack is caught first.
    if (stack->lower == nullptr)
        stUnderflow();
    assignValue(f, stack->cur);
    stDecr();
}

void op_pushVal_float(float v) { fieldStore(pushScalar(&Field::FT_float), v); }
void op_pushVal_double(double v) { fieldStore(pushScalar(&Field::FT_double), v); }
void op_pushVal_Date(int32_t v) { fieldStore(pushScalar(&Field::FT_Date), v); }
void op_pushVal_decimal(const decimal* v) {
    memcpy(pushScalar(&Field::FT_decimal), v, DECIMAL_SIZE);
}
void op_pushVal_money(const decimal* v) { memcpy(pushScalar(&Field::FT_money), v, DECIMAL_SIZE); }
void op_pushVal_Datetime(const Datetime* v) { pushDt(TY_DATETIME, v); }
void op_pushVal_Interval(const Interval* v) { pushDt(TY_INTERVAL, v); }
void op_pushVal_char(const char* text) { stPushChar(text); }

void op_pushFixChar(char* data, int length) {
    Stack* s = stPush();
    s->ftype = FieldType{TY_char, length, 0, nullptr, nullptr};
    s->cell.data = data;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

void op_pushConstChar(const char* text) {
    Stack* s = stPush();
    s->ftype = FieldType{TY_cChar, int32_t(strlen(text)), 0, nullptr, nullptr};
    s->cell.data = const_cast<char*>(text);
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

void op_pushNull() { stPushRef(&nullField); }

void op_genList(int n) {
    Stack* s = stPush();
    s->ftype = FieldType{TY_List, n, 0, nullptr, nullptr};
    s->cell.data = nullptr;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

void op_recExpand() {
    Field rec = *stPop();
    if (rec.type->type != TY_RECORD) {
        // Anything else stands for itself.
        Stack* s = stPush();
        s->cell = rec;
        s->cur = &s->cell;
        return;
    }
    expandMembers(rec, 0, rec.type->qual);
}

void op_recThru(int from, int n) {
    Field rec = *stPop();
    if (rec.type->type != TY_RECORD || from < 0 || n < 0 || from + n > rec.type->qual)
        msgInternalError("r_op", 193);
    expandMembers(rec, from, n);
}

void op_recMember(int i) {
    Stack* s = stack;
    if (!s->lower)
        stUnderflow();
    Field rec = *s->cur;
    if (rec.type->type == TY_RECORD && (i < 0 || i >= rec.type->qual))
        msgInternalError("r_op", __LINE__);
    Field out = rec;
    if (rec.doMember(i, out) != 0)
        return;
    s->cell = out;
    s->cur = &s->cell;
}

void op_arrSub() {
    Field* idx = stPop();
    int32_t index;
    switch (idx->type->type) {
        case TY_SMALLINT:
            index = fieldLoad<int16_t>(idx->data);
            break;
        case TY_INTEGER:
            index = fieldLoad<int32_t>(idx->data);
            break;
        default:
            index = idx->the_long();
            break;
    }
    Stack* s = stack;
    if (!s->lower)
        stUnderflow();
    Field arr = *s->cur;
    Field out = arr;
    // index - 1 without overflow: the NULL patterns and 0 are out of range.
    int elem = index <= 0 ? -1 : index - 1;
    if (arr.doSubArr(elem, out) != 0)
        return;
    s->cell = out;
    s->cur = &s->cell;
}

void op_AssFGeneral() {
    Field *dst, *src;
    stPop2(dst, src);
    assignValue(dst, src);
}

void op_AssR() {
    Field* src = stPop();
    Field* dst = stPop();
    // A list marker is no value (and has no storage).
    if (src->type->len != dst->type->len || src->type->type == TY_List ||
        dst->type->type == TY_List)
        msgInternalError("r_op", 1007);
    // Bytes are copied only between equal layouts without locators; any
    // other pair is converted value by value.
    if (typeHasLocator(src->type) || !typeEqual(src->type, dst->type)) {
        raiseAssign(dst->assign(src));
        return;
    }
    memmove(dst->data, src->data, size_t(src->type->len));
}

void op_retLoad(int n) {
    if (n <= 0)
        return;
    // The n variables were pushed first, the n results after them.
    Stack* v = stack;
    for (int i = 0; i < 2 * n - 1; i++) {
        v = v->lower;
        if (!v || !v->lower)
            stUnderflow();
    }
    if (!v->lower)
        stUnderflow();
    Stack* r = v;
    for (int i = 0; i < n; i++)
        r = r->upper;
    for (int i = 0; i < n; i++, r = r->upper, v = v->upper)
        assignValue(v->cur, r->cur);
    stDecr(2 * n);
}
