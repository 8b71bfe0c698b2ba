// Global variables of the whole program: one Glob per name, shared by
// every module that declares it, and the run-time's own exported globals.
#pragma once

#include <cstdint>

#include "runtime/ext.h"
#include "values/field.h"

#include "runtime/status.h"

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
