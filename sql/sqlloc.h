// The large-object builtins LOCATE IN MEMORY, LOCATE IN FILE and FREE, and
// the routines through which the value layer reaches the locators of BYTE and
// TEXT values.
#pragma once

#include "values/field.h"

int rts_locateInMemory(int nargs);
int rts_locateInFile(int nargs);
int rts_blobFree(int nargs);

// The value layer's locator routines over the back-end's locators, for the
// start-up to install (fieldLocatorOps).
extern const LocatorOps sqlLocatorOps;
