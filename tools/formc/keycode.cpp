#include "terminal/keyval.h"
#include "tools/formc/build.h"

int formKeyCode(const char* name) {
    // The key-name table is built once, on the first key name of a form.
    static const bool ready = KeyVal::init() == 0;
    (void)ready;
    return KeyVal::keyval(name);
}
