#include "runtime/stack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/msg.h"

// String space: blocks used as stacks. Allocation and release normally
// follow the order of the value stack; a release that is not the last
// allocation of its block (texts of an argument list released after the
// builtin pushed its result, copies made for returned values) leaves a
// hole that is given back once everything above it is.
struct StrBlock {
    char* base;
    char* next;  // first free byte
    char* limit;
    StrBlock* nextBlock;
    std::vector<std::pair<char*, char*>> holes;  // dead [start, end), sorted
};

namespace {

constexpr int STR_BLOCK = 65536;

Stack* bottom = nullptr;
StrBlock* firstBlock = nullptr;
// Nodes of released argument lists, ready to be linked in again.
Stack* spare = nullptr;

StrBlock* newBlock(size_t size) {
    StrBlock* b = new StrBlock;
    b->base = static_cast<char*>(malloc(size));
    if (!b->base)
        msgNoMemory("keeping the texts of the value stack");
    b->next = b->base;
    b->limit = b->base + size;
    b->nextBlock = nullptr;
    return b;
}

// n bytes for node s from the first block that has room, starting at a
// multiple of `align` (the padding before them is borrowed with them).
char* strAlloc(Stack* s, int n, size_t align = 1) {
    size_t need = n > 0 ? size_t(n) : 1;
    auto padFor = [align](const char* at) {
        return size_t(-reinterpret_cast<uintptr_t>(at)) & (align - 1);
    };
    StrBlock* b = firstBlock;
    StrBlock* last = nullptr;
    for (; b; last = b, b = b->nextBlock)
        if (size_t(b->limit - b->next) >= need + padFor(b->next))
            break;
    if (!b) {
        // A text longer than a block gets a block of its own size (malloc's
        // alignment covers every value type).
        b = newBlock(std::max(need, size_t(STR_BLOCK)));
        last->nextBlock = b;
    }
    char* start = b->next;
    size_t pad = padFor(start);
    b->next += pad + need;
    s->block = b;
    s->strStart = start;
    s->strLen = int(pad + need);
    return start + pad;
}

void strRelease(StrBlock* b, char* start, int len) {
    char* end = start + len;
    if (end == b->next) {
        b->next = start;
        while (!b->holes.empty() && b->holes.back().second == b->next) {
            b->next = b->holes.back().first;
            b->holes.pop_back();
        }
        return;
    }
    auto pos = std::lower_bound(b->holes.begin(), b->holes.end(), std::make_pair(start, end));
    b->holes.insert(pos, {start, end});
}

void nodeRelease(Stack* s) {
    if (s->block) {
        strRelease(s->block, s->strStart, s->strLen);
        s->block = nullptr;
        s->strLen = 0;
    }
}

}  // namespace

Stack* stack = nullptr;

Stack::Stack(Stack* below)
    : cur(nullptr),
      cell{nullptr, nullptr},
      ftype{},
      strLen(0),
      block(nullptr),
      strStart(nullptr),
      store{},
      upper(nullptr),
      lower(below) {
    if (below)
        below->upper = this;
}

void Stack::init() {
    if (bottom)
        return;
    bottom = new Stack(nullptr);
    // The bottom stands for a NULL value, so that a value read (not
    // popped) from an empty stack is one.
    bottom->cell.data = bottom->store;
    bottom->cell.type = &Field::FT_short;
    fieldStore<int16_t>(bottom->store, NULL_SMALLINT);
    bottom->cur = &bottom->cell;
    stack = bottom;
    firstBlock = newBlock(STR_BLOCK);
}

int Stack::dup() {
    if (block)
        return 0;
    Field v = *cur;
    int n = v.type->len > 0 ? v.type->len : 1;
    // A DECIMAL, DATETIME or FLOAT copied here is read in place, so it must
    // not follow a text of odd length at an odd address.
    char* p = strAlloc(this, n, alignof(std::max_align_t));
    memcpy(p, v.data, size_t(v.type->len > 0 ? v.type->len : 0));
    if (v.type->len <= 0)
        *p = 0;
    cell.data = p;
    cell.type = v.type;
    cur = &cell;
    return n;
}

Stack* stGrow() {
    if (!stack)
        Stack::init();
    Stack* n;
    if (spare) {
        n = spare;
        spare = spare->upper;
        n->upper = nullptr;
        n->lower = stack;
        stack->upper = n;
    } else {
        n = new Stack(stack);
    }
    return n;
}

void stFree() { nodeRelease(stack); }

void stUnderflow() { msgInternalError("r_stack", 124); }

void stError() { msgInternalError("r_stack", 118); }

void stDecr(int n) {
    for (; n > 0; n--)
        stDecr();
}

int stDepth() {
    int n = 0;
    for (Stack* s = stack; s && s->lower; s = s->lower)
        n++;
    return n;
}

void stReset() {
    if (!bottom)
        return;
    // The upward links are never cut: they lead through every node.
    for (Stack *s = bottom->upper, *below = bottom; s; below = s, s = s->upper) {
        s->lower = below;
        nodeRelease(s);
    }
    stack = bottom;
}

void stPushChars(const char* text, int length) {
    Stack* s = stPush();
    nodeRelease(s);
    char* p = strAlloc(s, length + 1);
    // The text may be one just popped, lying where the copy goes.
    memmove(p, text, size_t(length));
    p[length] = 0;
    s->ftype = FieldType{TY_char, length, 0, nullptr, nullptr};
    s->cell.data = p;
    s->cell.type = &s->ftype;
    s->cur = &s->cell;
}

void stPushChar(const char* text) { stPushChars(text, int(strlen(text))); }

void stRetAlloc(int n, const char* frameLo, const char* frameHi) {
    if (n <= 0)
        return;
    Stack* s = stack;
    for (int i = 1; i < n; i++) {
        if (!s->lower || !s->lower->lower)
            msgInternalError("r_stack", 86);
        s = s->lower;
    }
    if (!s->lower)
        msgInternalError("r_stack", 86);
    // From the lowest of the n upwards, so that string space is taken in
    // stack order.
    for (int i = 0; i < n; i++, s = s->upper) {
        if (s->cur == &s->cell && s->cell.data == s->store)
            continue;
        const FieldType* t = s->cur->type;
        int size;
        switch (t->type) {
            case TY_cChar:
                // A constant stays in place; a variable declared with the
                // type that lives in the ending frame is copied.
                if (s->cur->data >= frameLo && s->cur->data < frameHi)
                    s->dup();
                continue;
            case TY_char:
            case TY_CHAR:
            case TY_sChar:
            case TY_VARCHAR:
                s->dup();
                continue;
            case TY_DATETIME:
            case TY_INTERVAL:
                size = DATETIME_SIZE;
                break;
            case TY_SMALLINT:
                size = 2;
                break;
            case TY_INTEGER:
            case TY_DATE:
            case TY_SMALLFLOAT:
                size = 4;
                break;
            case TY_FLOAT:
                size = 8;
                break;
            case TY_DECIMAL:
            case TY_MONEY:
                size = DECIMAL_SIZE;
                break;
            default:
                msgInternalError("r_stack", 107);
        }
        memcpy(s->store, s->cur->data, size_t(size));
        s->cell.data = s->store;
        s->cell.type = t;
        s->cur = &s->cell;
    }
}

void stKeepTop(Stack* node, int n) {
    if (n <= 0) {
        while (stack != node)
            stDecr();
        return;
    }
    // The values between the floor and the n kept ones give their string
    // space back and are moved above the top, as free nodes.
    Stack* top = stack;
    Stack* keepLow = top;
    for (int i = 1; i < n; i++)
        keepLow = keepLow->lower;
    Stack* junkLow = node->upper;
    Stack* junkHigh = keepLow->lower;
    for (Stack* s = junkLow;; s = s->upper) {
        nodeRelease(s);
        if (s == junkHigh)
            break;
    }
    node->upper = keepLow;
    keepLow->lower = node;
    Stack* above = top->upper;
    top->upper = junkLow;
    junkLow->lower = top;
    junkHigh->upper = above;
    if (above)
        above->lower = junkHigh;
}

// ---------------------------------------------------------------------------

ArgList::ArgList(int n) : left(0), node(nullptr), current(nullptr), base(nullptr), count(0) {
    if (n > 0)
        take(n);
}

ArgList::~ArgList() { release(); }

// Takes the top n nodes out of the chain: the builtin's own pushes get
// other nodes, and the texts stay in string space until the list ends.
void ArgList::take(int n) {
    release();
    Stack* top = stack;
    Stack* low = top;
    for (int i = 1; i < n; i++) {
        low = low->lower;
        if (!low || !low->lower)
            stUnderflow();
    }
    Stack* below = low->lower;
    if (!below)
        stUnderflow();
    Stack* above = top->upper;
    below->upper = above;
    if (above)
        above->lower = below;
    top->upper = nullptr;
    low->lower = nullptr;
    stack = below;
    base = low;
    count = n;
    node = low;
    current = low->cur;
    left = n - 1;
}

void ArgList::release() {
    Stack* s = base;
    while (s) {
        Stack* up = s->upper;
        nodeRelease(s);
        s->cur = nullptr;
        s->lower = nullptr;
        s->upper = spare;
        spare = s;
        s = up;
    }
    base = nullptr;
    count = 0;
}

void ArgList::init() {
    release();
    node = nullptr;
    current = nullptr;
    left = 0;
    Field* f = stack->cur;
    if (stack->lower && f && f->type && f->type->type == TY_List) {
        int n = f->type->len;
        stDecr();
        if (n > 0)
            take(n);
        return;
    }
    take(1);
}

ArgList& ArgList::operator++() {
    if (left > 0 && node) {
        node = node->upper;
        current = node->cur;
        left--;
    } else {
        current = nullptr;
        left = 0;
    }
    return *this;
}
