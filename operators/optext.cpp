#include "operators/optext.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/msg.h"
#include "foundation/symbol.h"
#include "operators/opcommon.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "values/concat.h"
#include "values/numfmt.h"

namespace {

// The text of an empty substring (a char value of length 0 reads as NULL).
char emptyText[1] = {0};

// Pops the indexes of [i] or [i,j] (j on top) and checks the range
// against the text on top; the text's Field and its declared length.
Field* substrTarget(int twoIndexes, int& i, int& j, int& n) {
    int16_t a, b;
    op_popArg_short(b);
    a = b;
    if (twoIndexes)
        op_popArg_short(a);
    if (!stack->lower)
        stError();
    Field* f = stack->cur;
    switch (f->type->type) {
        case TY_char:
            n = f->type->len;
            break;
        case TY_CHAR:
        case TY_VARCHAR:
            n = f->type->len - 1;
            break;
        default:
            runError(FIELD_ERR_TYPE);
    }
    i = a;
    j = b;
    if (i <= 0 || i > n || j < i || j > n)
        runError(OP_ERR_SUBSTR);
    return f;
}

// The value form: a `char` value over characters i..j of the text.
void substrValue(int twoIndexes) {
    int i, j, n;
    Field* f = substrTarget(twoIndexes, i, j, n);
    char* text = f->data;
    int end = j;
    if (f->type->type == TY_VARCHAR)
        end = std::min(j, int(strnlen(text, size_t(n))));
    else if (text[0] == 0)
        end = 0;  // a NULL text has no characters
    if (i > end)
        opTopChar(emptyText, 0);
    else
        opTopChar(text + i - 1, end - i + 1);
}

// The assignment-target form: an sChar view of characters i..j of the
// variable.
void substrLeft(int twoIndexes) {
    int i, j, n;
    Field* f = substrTarget(twoIndexes, i, j, n);
    Stack* s = stack;
    if (f->type == &s->ftype) {
        // A temporary is no variable: it can only be read.
        opTopChar(f->data + i - 1, j - i + 1);
        return;
    }
    s->ftype = FieldType{TY_sChar, j - i + 1, i - 1, f->type, nullptr};
    s->cell.data = f->data + i - 1;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

// A copy of the text on top at full width, each byte mapped.
int shift(int nargs, int (*map)(int), int line) {
    builtinArgs(nargs, 1, "r_op", line);
    char* text;
    op_popArg_charP(text);
    stPushChar(text);
    Field* f = stack->cur;
    unsigned char* p = reinterpret_cast<unsigned char*>(f->data);
    for (int k = 0; k < f->type->len; k++)
        p[k] = static_cast<unsigned char>(map(p[k]));
    return 1;
}

}  // namespace

void rts_Op1Clipp() {
    if (!stack->lower)
        stError();
    Field* f = stack->cur;
    int t = f->type->type;
    if ((t >= TY_cChar && t <= TY_sChar) || t == TY_VARCHAR)
        opTopChar(f->data, f->length());
}

void rts_Op1Column() {
    if (!stack->lower)
        stError();
    int32_t column = stack->cur->the_long();
    Stack* s = stack;
    fieldStore(s->store, column);
    s->ftype = FieldType{TY_Column, 4, 0, nullptr, nullptr};
    s->cell.data = s->store;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

void rts_Op1Spaces() {
    Field* f = stPop();
    if (f->isNull()) {
        op_pushNull();
        return;
    }
    int32_t n = f->the_long();
    n = n < 0 ? 0 : n > OP_SPACES_MAX ? OP_SPACES_MAX : n;
    std::string blanks(size_t(n), ' ');
    stPushChars(blanks.data(), n);
}

void rts_Op2Using() {
    char* picture;
    op_popArg_charP(picture);
    Field* value = stPop();
    char buf[512];
    int n = fieldToCharUsing(buf, sizeof buf, value, picture);
    stPushChars(buf, n < 0 ? 0 : n);
}

void rts_OpSubStr1() { substrValue(0); }
void rts_OpSubStr2() { substrValue(1); }
void rts_OpSubStr1Left() { substrLeft(0); }
void rts_OpSubStr2Left() { substrLeft(1); }

int downshift(int nargs) { return shift(nargs, tolower, __LINE__); }
int upshift(int nargs) { return shift(nargs, toupper, __LINE__); }

// LET target = a, b, c: the values joined as DISPLAY shows them, cut to
// the target's width.
int rts_doCat(int nargs) {
    builtinArgs(nargs, 2, "r_op", __LINE__);
    ArgList list;
    op_popArg_ArgList(list);
    Field* dest;
    op_popArg_FieldP(dest);
    int capacity;
    switch (dest->type->type) {
        case TY_cChar:
        case TY_char:
        case TY_sChar:
            capacity = dest->type->len;
            break;
        case TY_CHAR:
        case TY_VARCHAR:
            capacity = dest->type->len - 1;
            break;
        default:
            msgInternalError("r_op", __LINE__);
    }
    // One buffer for every such assignment: a fixed capacity, the target's
    // width (the buffer itself only grows).
    static Concat cc(0, 1);
    cc.ccInit();
    cc.setSize(capacity);
    cc.capacity = capacity;
    for (Field* f = *list; f; f = *++list)
        cc.ccConcat(f);
    if (int code = dest->assignChar(cc.text()))
        exeptionRaise(EXC_ERROR, code);
    return 0;
}

// A screen-array line: {name, line - 1}.
int rts_opScrArr(int nargs) {
    builtinArgs(nargs, 2, "r_op", __LINE__);
    int16_t line;
    op_popArg_short(line);
    Field* f = stPop();
    // Names are constants of the program; any other text gets a lasting copy.
    const char* name = f->type->type == TY_cChar ? f->data : CSymbol::uniqueStr(f->tmpChar(0));
    static_assert(sizeof(SF) <= sizeof(Stack::store));
    SF sf{name, int32_t(line) - 1};
    Stack* s = stPush();
    std::memcpy(s->store, &sf, sizeof sf);
    s->cell.data = s->store;
    s->cell.type = &Field::FT_SF;
    s->cur = &s->cell;
    return 1;
}
