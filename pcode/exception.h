// Runtime exceptions and WHENEVER: a failing builtin or operator raises an
// exception class and a status code and returns normally; before the next
// instruction the interpreter hands the pending exception to the WHENEVER
// rows in force in the running function.
#pragma once

#include <cstdint>

struct FunctionI;

// Exception classes (bit values); 8 is handled like 4.
enum ExceptionClass {
    EXC_WARNING = 1,
    EXC_NOTFOUND = 2,
    EXC_ERROR = 4,
    EXC_ERROR8 = 8,
    EXC_EXPRESSION = 16,
    EXC_FATAL = 32,
};

// Class of the pending exception, 0 when none.
extern int exeptionClass;
// Code of a pending warning (a warning reaches status only when a
// WHENEVER WARNING row acts on it).
extern int32_t warning;

// Records an exception unless one is already pending: the first raised
// between two instructions is the one handled. Classes other than 1 store
// code in status at once.
void exeptionRaise(int cls, int code);
// Records class 32 and stores code in status without marking it pending.
void errRaise(int code);
// Handles the pending exception of the running function f, the next
// instruction being at ip; a GOTO moves Load::ip.
void fDoExeption(FunctionI* f, const uint8_t* ip);
// Stops the program on a runtime error at the current module and line (the
// debugger, when active, is shown the error first).
[[noreturn]] void pcErrorStop();
// Stops with a runtime error naming the builtin being called; for the
// rows of builtins that are not in this build.
[[noreturn]] void builtinMissing();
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
constexpr int PC_ERR_NO_BUILTIN = -5015;  // builtin not in this build
constexpr int PC_ERR_NO_ROUTINE = -5016;  // run-time routine not in this build
