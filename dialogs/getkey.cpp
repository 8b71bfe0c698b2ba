#include "dialogs/getkey.h"

#include <cstdint>

#include "dialogs/keyinput.h"
#include "foundation/res.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"

Getkey::~Getkey() = default;

const char* Getkey::className() { return "Getkey"; }

int tov_getkey(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    const char* keys = Res::resGet("Getkey.defKeys");
    if (keys && *keys) {
        Getkey* d = new Getkey;
        d->registerDefKeys();
        d->keys.okDisplay(0);
        delete d;
    }
    // A failing front end gives its error as the code, and raises it.
    int key = uiInkey();
    op_pushVal_short(static_cast<int16_t>(key));
    if (key < 0)
        builtinRaise(key);
    return 1;
}
