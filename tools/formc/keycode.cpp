#include "terminal/keyval.h"
#include "tools/formc/build.h"
#include "tools/formc/nodetext.h"

int formKeyCode(const char* name) {
    // The key-name table is built once, on the first key name of a form.
    static const bool ready = KeyVal::init() == 0;
    (void)ready;
    return KeyVal::keyval(name);
}

void formKeyLabel(KeyLabel*& list, const Node* node) {
    int code = formKeyCode(textOf(node->child(0)));
    if (code != 0)
        new KeyLabel(list, code, Ident(textOf(node->child(1))));
}
