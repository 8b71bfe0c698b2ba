// Running a loaded program: the library program, P_main, the object counts
// of -M, the sizes of -s, and the entries through which C code runs named
// p-code functions of the library program.
#pragma once

#include "runtime/status.h"

// Loads the runtime library program "lib/libtov.pzx" under the install
// directory, once (an unreadable file is fatal).
void pLoadLibrary();
// For linking: loads the library program as pLoadLibrary does when the file
// is there, so that calls into it bind; without it the modules are linked
// alone (linking starts nothing of the run-time), and a call only the
// library would answer is reported like any other name found nowhere.
void pLoadLibraryIfPresent();

// Loads the library program when not yet done, then interprets P_main and
// ends through rtsExit. Returns 0 when P_main returns.
int pRun();

// Links every loaded module; every unbound name is reported. 0, or 1 when
// a name stayed unbound.
int pLinkAll();

// Option -s: one line of the program's sizes. Returns 0.
int pSize(const char* name);

// Runs the p-code function of that name on the arguments already pushed;
// its result count. A missing function is fatal (-1338).
int fCall(const char* name, int nargs);

// Entries into the library program for C code; the caller pushed the
// arguments.
int helpsession_1();
int tov_report_start_5();
int tov_report_show_page_2();
int tov_report_finish_0();

// The report writer's re-entry: fInterprete(currFunction, n), returns 0.
int reportWrap(int n);
// The machine's report function for the run-time (rtsProgram): reportWrap.
ProgramFunction pcReportFunction();
