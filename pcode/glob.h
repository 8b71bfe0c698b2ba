// Global variables of the whole program: one Glob per name, shared by
// every module that declares it, and the run-time's own exported globals.
#pragma once

#include <cstdint>

#include "values/field.h"

// The 4GL globals that the run-time itself reads and writes.
extern int32_t status;
extern volatile int32_t int_flag;
extern volatile int32_t quit_flag;

// A global of the user's C code: a name and the cells of its value.
struct UsrData {
    const char* name;
    Field* field;
};
// The shipped runner's table is empty (its first row has a null name).
extern UsrData usrData[];

struct Glob {
    const char* name;
    Field* cells;  // the global itself, then its flattened members
    Glob* next;

    static Glob* first;
    // Creates the globals of the run-time (status, int_flag, quit_flag),
    // then those of usrData.
    static void globInit();
    // Adds a global at the head of the list (it shadows older ones).
    static Glob* globAdd(const char* name, Field* cells);
    // The newest global of that name, or null.
    static Glob* globLookup(const char* name);
    // "Globals", then each global and its value (the listing of -r).
    static void globDebug();
    // Forgets every global (tests only).
    static void reset();
};
