// The value stack of the p-code machine: a doubly linked chain of reusable
// nodes, each standing for one value (a reference to a variable or
// constant, or a temporary held in the node itself or in the stack's
// string space), and ArgList, the walk over a builtin's argument list.
#pragma once

#include <cstdint>

#include "values/field.h"

struct StrBlock;

class Stack {
public:
    Field* cur;                  // the value this node stands for
    Field cell;                  // inline cell for temporaries
    FieldType ftype;             // inline type for texts, lists, DATETIME/INTERVAL
    int strLen;                  // bytes borrowed from string space
    StrBlock* block;             // block they were borrowed from, null when none
    char* strStart;              // first borrowed byte
    alignas(16) char store[24];  // inline storage of scalar temporaries
    Stack* upper;                // node above (kept after a pop, reused by a push)
    Stack* lower;                // node below; null for the bottom sentinel

    // A new node linked above `below`.
    explicit Stack(Stack* below);

    // Creates the bottom sentinel and the first string block (once).
    static void init();
    // Copies the bytes of the node's current value into string space and
    // points its inline cell at the copy; the number of bytes copied, 0
    // when the node already borrows string space.
    int dup();
};

// The top node; the stack is empty when it is the bottom sentinel (or the
// floor of the running activation, see stKeepTop).
extern Stack* stack;

// The node that a push makes the top: the one above the top when there is
// one, else a new one.
Stack* stGrow();
inline Stack* stPush() {
    Stack* n = stack->upper;
    if (__builtin_expect(n == nullptr, 0))
        n = stGrow();
    stack = n;
    return n;
}
// Pushes a reference to f (a variable or constant).
inline void stPushRef(Field* f) { stPush()->cur = f; }

// Gives back the string space the top node borrowed.
void stFree();
[[noreturn]] void stUnderflow();
// Pops one value: its string space is given back, the node below becomes
// the top. The popped value stays readable until the next push.
inline void stDecr() {
    Stack* s = stack;
    if (s->block)
        stFree();
    Stack* l = s->lower;
    if (__builtin_expect(l == nullptr, 0))
        stUnderflow();
    stack = l;
}
// Pops n values (nothing for n <= 0).
void stDecr(int n);
// Pops and returns the value (valid until the next push).
inline Field* stPop() {
    Field* f = stack->cur;
    stDecr();
    return f;
}
// Pops the two top values: top is the one that was on top, below the one
// under it (both valid until the next push).
inline void stPop2(Field*& below, Field*& top) {
    Stack* s = stack;
    Stack* l = s->lower;
    if (__builtin_expect(l == nullptr || l->lower == nullptr, 0))
        stUnderflow();
    top = s->cur;
    below = l->cur;
    if (__builtin_expect(s->block != nullptr || l->block != nullptr, 0)) {
        stDecr();
        stDecr();
        return;
    }
    stack = l->lower;
}
// Number of values on the stack (above the running activation's floor).
int stDepth();
// Empties the whole stack and mends the floors of activations that were
// left by a C++ exception (tests and the fuzzer turn error stops into
// exceptions).
void stReset();

// Pushes a copy of a NUL-terminated text as a `char` temporary.
void stPushChar(const char* text);
// Pushes a copy of length bytes as a `char` temporary.
void stPushChars(const char* text, int length);
// Stack error: internal error "r_stack" 118.
[[noreturn]] void stError();
// Makes the top n values independent of the frame that is about to end,
// whose storage is [frameLo, frameHi) (texts of type cChar are constants,
// left in place, unless they lie there).
void stRetAlloc(int n, const char* frameLo = nullptr, const char* frameHi = nullptr);

// The floor of an activation is the node just below the values it was
// passed. While the activation runs, the floor's link downwards is cut, so
// that it acts as the bottom of the stack: every pop, walk and argument
// list that would reach below it is an underflow, and a function takes
// only what its caller passed and what it pushed itself. When it returns,
// stKeepTop leaves exactly its n results above the floor: whatever else it
// left (after a WHENEVER GOTO, or from code that does not balance its
// pushes) is dropped, since it may refer to the ending activation's locals.
// The n values must be there (stRetAlloc checks).
void stKeepTop(Stack* floor, int n);

// The arguments of a builtin, walked from the lowest (pushed first) to the
// highest. They are taken off the stack, but their nodes and texts stay
// untouched while the list lives, whatever the builtin pushes meanwhile.
class ArgList {
public:
    int left;        // values after the current one
    Stack* node;     // current node
    Field* current;  // current value, null at the end

    ArgList() : left(0), node(nullptr), current(nullptr), base(nullptr), count(0) {}
    // Takes the top n values (none for n <= 0).
    explicit ArgList(int n);
    ~ArgList();
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    // Takes one value; a list marker (type code List) brings the count of
    // values below it, otherwise the list is that one value.
    void init();
    ArgList& operator++();
    Field* operator*() const { return current; }

private:
    Stack* base;  // lowest taken node
    int count;    // nodes taken
    void take(int n);
    void release();
};
