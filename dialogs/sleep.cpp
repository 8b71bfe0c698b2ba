/*
 * SLEEP pops one short count of seconds and waits that long. In window mode, when the count
 * reaches the resource minimum, a Sleep dialog is first built to register its default keys and
 * show the OK key, and the window may be refreshed before the wait.
 */
#include "dialogs/sleep.h"

#include <unistd.h>
#include <cstdint>
#include <memory>

#include "foundation/res.h"
#include "frontend/ui.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/status.h"
#include "screen/window.h"

Sleep::~Sleep() = default;

const char* Sleep::className() { return "Sleep"; }

namespace {

// Nothing for 0, NULL or a negative count.
void sleepSeconds(int seconds) {
    if (seconds > 0)
        sleep(unsigned(seconds));
}

}  // namespace

int rts_sleep(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 73);
    int16_t seconds;
    op_popArg_short(seconds);
    if (!Ui::uiWindowMode || seconds < Res::resGetNum("Sleep.minTime")) {
        sleepSeconds(seconds);
        return 0;
    }
    // The dialog lives until return, so its keys stay registered for the whole wait.
    auto dialog = std::make_unique<Sleep>();
    dialog->registerDefKeys();
    dialog->keys.okDisplay(0);
    if (Res::resGetNum("gui.local.edit") != 0) {
        // The labels reach the front end before the wait, not after it.
        int rc = windowRefresh();
        status = rc;
        if (rc != 0) {
            builtinRaise(rc);
            return 0;
        }
    }
    sleepSeconds(seconds);
    return 0;
}
