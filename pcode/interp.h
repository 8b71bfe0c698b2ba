// The interpreter: runs one activation of a p-code function at a time,
// recursively for p-code calls, with the machine registers below.
#pragma once

#include <cstdint>

#include "values/field.h"

struct FunctionI;
struct FunctionD;
struct Module;

// Machine registers (the instruction pointer is Load::ip).
extern FunctionI* currFunction;
extern Module* currModule;
extern Field* currLocals;  // record cell of the running activation's locals
// Event number set by dialog and report builtins, tested by *jpe.
extern int rtsAccu;

// Runs one activation of f; returns the number of values it left on the
// value stack. nargs is passed on to report operations only.
int fInterprete(FunctionI* f, int nargs);
// Calls the function or builtin bound to a call-table row; returns the
// number of values it pushed.
int doCall(FunctionD* row);
// Calls a row's target with nargs values: its p-code function directly
// (nargs is passed on to report operations), else its builtin with nargs
// arguments; an unbound row stops the program. Returns the number of
// values left on the stack. For report calls and WHENEVER CALL.
int callRow(FunctionD* row, int nargs);
// Forgets every activation: the machine registers, the locals' storage,
// the run flags, the pending exception, status and the value stack start
// afresh (after a test or the fuzzer turned an error stop into a C++
// exception that left the interpreter).
void fInterpReset();
// Source line of the current instruction (0 without one).
int currLine();
// The machine's source position: the current module and line. The
// start-up installs them as the run-time's source position (rtsSrcFile).
const char* pcSrcFile();
int pcSrcLine();
// The current source position, through the run-time's (rtsSrcFile): the
// machine's in the runner, the translated frames' in a program translated
// to C (wen0).
const char* currSrcFile();
int currSrcLine();
void setSingleStep(int on);

// The debugger plugs in here when it starts; all null without it.
struct FdbOps {
    void (*pcDebug)();                              // run the debugger program
    int (*isStmt)(const uint8_t* ip);               // statement start? sets fdb_line
    int (*breakCode)(const uint8_t* ip);            // opcode under a breakpoint
    void (*errStop)(const char* module, int line);  // an error stop, before it ends
};
extern FdbOps fdbOps;
extern int fdbInDebug;   // the debugger program is running
extern int fdbStepInto;  // single steps go into called functions

// The report writer's part of the machine, installed by the start-up:
// setOperation runs the repSetOp instruction. Empty: the instruction is a
// runtime error (the routine is missing from this runner).
struct ReportOps {
    void (*setOperation)(int nargs);
};
extern ReportOps repOps;

// Option -r: globals, module tables and the listing of every function.
int pReass();
// The listing of one function.
void fDebug(FunctionI* f);
