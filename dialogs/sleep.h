// SLEEP: the runner waits the seconds given. In window mode a wait of at
// least the resource "Sleep.minTime" seconds shows the key labels of
// "Sleep.defKeys" while it lasts.
#pragma once

#include "dialogs/dialog.h"

// A dialog only to carry the default keys of "Sleep.defKeys"; it never
// runs.
class Sleep : public Dialog {
public:
    Sleep() = default;
    ~Sleep() override;
    const char* className() override;
};

int rts_sleep(int nargs);
