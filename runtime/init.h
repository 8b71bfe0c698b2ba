// Runtime exit, and the environment settled from resources at start-up:
// rtsExit runs, once, the closing routines that the floors above register
// (the front end, the terminal, reports and cursors).
#pragma once

#include "runtime/progenv.h"

// Runs the registered closing routines, newest first; runs once, and only
// in the process that ran the start-up (rtsPid). Registered with atexit.
void rtsExit();
// Registers a closing routine for rtsExit (once per routine).
void rtsAtExit(void (*proc)());

// Ends the process with code.
[[noreturn]] void myExit(int code);

// Settles the environment from the resources "tovrun.setenv.%d",
// "tovrun.database.listvar" and "tovrun.defaultenv.%d".
void initEnv();
// Start-up messages of the environment settings.
constexpr int INIT_ERR_ENV_RESOURCE = -6103;  // an environment resource without "="
constexpr int INIT_WARN_ENV = -6104;          // a variable that could not be set
