#include "dialogs/getkey.h"

#include <cstdint>

#include "foundation/res.h"
#include "frontend/ui.h"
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
    op_pushVal_short(static_cast<int16_t>(Ui::inkey(nullptr)));
    return 1;
}
