// Runtime start-up and exit: rtsInit prepares the run-time before the
// program is loaded (arguments, messages, resource files, environment,
// date and number formats, interface, value stack, signals, exit handler);
// rtsExit closes the front end and the terminal, once.
#pragma once

#include "runtime/progenv.h"

// argc counts the program name and its arguments; argv[0] is the program.
void rtsInit(int argc, char** argv);

// Closes the front end and the terminal; runs once, and only in the
// process that ran rtsInit. Registered with atexit.
void rtsExit();

// Ends the process with code.
[[noreturn]] void myExit(int code);

// Settles the environment from the resources "tovrun.setenv.%d",
// "tovrun.database.listvar" and "tovrun.defaultenv.%d".
void initEnv();
