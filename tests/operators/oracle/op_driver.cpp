// Reads "OP A B" lines (B absent for NOT), each operand "S:n", "I:n",
// "S:NULL" or "I:NULL" (SMALLINT or INTEGER), runs the operator of that
// name on the value stack and prints "value status" ("NULL" for NULL).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "operators/optable.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/stack.h"

namespace {

struct Cell {
    alignas(8) char store[8];
    Field f;
};

bool parse(const char* word, Cell& c) {
    bool small = word[0] == 'S';
    if ((word[0] != 'S' && word[0] != 'I') || word[1] != ':')
        return false;
    c.f.type = small ? &Field::FT_short : &Field::FT_long;
    c.f.data = c.store;
    if (strcmp(word + 2, "NULL") == 0) {
        c.f.initNull();
        return true;
    }
    long v = strtol(word + 2, nullptr, 10);
    if (small)
        fieldStore(c.store, int16_t(v));
    else
        fieldStore(c.store, int32_t(v));
    return true;
}

const OpRow* find(const char* name) {
    for (const OpRow* r = opL; r->name; r++)
        if (strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

}  // namespace

int main() {
    Stack::init();
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char op[64], a[64], b[64];
        int n = sscanf(line, "%63s %63s %63s", op, a, b);
        const OpRow* row = n >= 2 ? find(op) : nullptr;
        Cell l, r;
        if (!row || n - 1 != row->nOperands || !parse(a, l) || (n == 3 && !parse(b, r))) {
            fprintf(stderr, "bad line: %s", line);
            return 2;
        }
        run = 0;
        status = 0;
        op_pushV(&l.f);
        if (n == 3)
            op_pushV(&r.f);
        row->function();
        Field* f = stPop();
        printf("%s %d\n", f->isNull() ? "NULL" : f->tmpChar(0), (run & 1) ? int(status) : 0);
    }
    return 0;
}
