// The one road by which dialogs read keys, and the bell. The terminal's
// keys come from ttyInkey; the front end's keys come from its answers,
// which this runner does not read yet (frontEndKey).
#include "dialogs/dialog.h"
#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "pcode/exception.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "terminal/screen.h"
#include "terminal/ttyinkey.h"

namespace {

int terminalKey(Dialog* dialog) {
    if (Res::resGetNum("gui.local.edit") != 0) {
        if (dialog)
            dialog->setFocus();
        windowRefresh();
    }
    int key = ttyInkey();
    // The first end of input ends the dialog as an interrupt would; the
    // next read ends the program (the terminal is gone), so nothing spins.
    if (key == 0 && ttyEndOfInput)
        return KC_INTERRUPT;
    return key;
}

// The front end's keys arrive as answer lines; reading them is not part
// of this runner yet, so a dialog on the front end stops here with the
// "not available" error.
int frontEndKey(Dialog*) { builtinMissing(); }

}  // namespace

int Ui::inkey(Dialog* dialog) {
    int key = gui == 0 ? terminalKey(dialog) : frontEndKey(dialog);
    windowCloseError();
    switch (key) {
        case 10:  // Control-J
            return KC_DOWN;
        case 8:  // Control-H
            return KC_LEFT;
        case 11:  // Control-K
            return KC_UP;
        case 12:  // Control-L
            return KC_RIGHT;
        default:
            return key;
    }
}

void Ui::bell() {
    if (gui != 0 && uiWindowMode)
        giSimple(GiCmd::TaskBell, nullptr);
    else
        twBell();
}
