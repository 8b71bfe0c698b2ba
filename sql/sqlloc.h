// The large-object builtins LOCATE IN MEMORY, LOCATE IN FILE and FREE, and
// the hooks through which the value layer reaches the locators of BYTE and
// TEXT values.
#pragma once

int rts_locateInMemory(int nargs);
int rts_locateInFile(int nargs);
int rts_blobFree(int nargs);

// Points the value layer's locator hooks at the back-end's locators.
void sqlLocatorHooks();
