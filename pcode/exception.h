// Runtime exceptions and WHENEVER: a failing builtin or operator raises an
// exception class and a status code and returns normally; before the next
// instruction the interpreter hands the pending exception to the WHENEVER
// rows in force in the running function.
#pragma once

#include <cstdint>

#include "runtime/status.h"

struct FunctionI;

// Handles the pending exception of the running function f, the next
// instruction being at ip; a GOTO moves Load::ip.
void fDoExeption(FunctionI* f, const uint8_t* ip);
// Stops the program on a runtime error at the current module and line (the
// debugger, when active, is shown the error first).
[[noreturn]] void pcErrorStop();
// Stops with a runtime error naming a run-time routine (an operator, the
// report operation) that is not in this build.
[[noreturn]] void routineMissing(const char* name);

// Builtin ERROR_RAISE(code): errRaise of one SMALLINT argument.
int error_F_raise(int nargs);

// Runtime error numbers of the p-code machine.
constexpr int PC_ERR_RESULTS = -1320;     // a call returned a wrong count
constexpr int PC_ERR_NOT_FOUND = -1338;   // a called name is unbound
constexpr int PC_ERR_DEPTH = -5013;       // calls nested too deeply
constexpr int PC_ERR_FRAME = -5014;       // no memory for the locals
constexpr int PC_ERR_NO_ROUTINE = -5016;  // run-time routine not in this build
