// Shared parts of the run-time's screen and dialog benchmarks: the screen
// started afresh with a form shown, and a dialog run on keys written into
// the pty until its ON KEY event hands control back.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialog.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "termbench.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"

namespace screenbench {

// The screen afresh on the terminal of term, with the form shown in it.
inline void screenWithForm(const char* term, const char* form) {
    windowExit();
    twSetTerm();
    tcUnload();
    optionsReset();
    setenv("TERM", term, 1);
    Form* opened = nullptr;
    if (windowConnect() != 0 || openForm(opened, form, form) != 0) {
        std::fprintf(stderr, "no screen or no form\n");
        std::exit(1);
    }
    currWindow->wDisplayForm(form, WND_ATTR_NONE);
}

// One run: the keys written into the terminal, the dialog run until the
// ON KEY event (event 1) hands control back.
inline void runKeys(Dialog* d, const std::string& keys) {
    if (write(termbench::pty().master, keys.data(), keys.size()) !=
        static_cast<ssize_t>(keys.size()))
        std::exit(1);
    dialogFocused = nullptr;  // as after each return to the program
    if (d->doDialog() != 0 || d->currentEvent != 1) {
        std::fprintf(stderr, "the dialog did not hand back its event\n");
        std::exit(1);
    }
}

}  // namespace screenbench
