// tov_getkey: one key read outside any dialog (from the terminal or the
// front end's answers, as the dialogs read them but without their
// mapping of control keys), with the key labels of the resource
// "Getkey.defKeys" shown on the front end while it waits.
#pragma once

#include "dialogs/dialog.h"

// A dialog only to carry the default keys of "Getkey.defKeys"; it never
// runs.
class Getkey : public Dialog {
public:
    Getkey() = default;
    ~Getkey() override;
    const char* className() override;
};

int tov_getkey(int nargs);
