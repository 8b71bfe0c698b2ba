// State shared by the modules of the debugger interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/obj.h"

struct Field;
struct FunctionI;
struct Module;

// The interrupted program, kept while the debugger program runs.
struct FdbStop {
    FunctionI* function;
    Module* module;
    Field* locals;  // record cell of the activation's locals, or null
};
extern FdbStop fdbStopped;

// The program's functions and modules when the debugger started, in the
// order of the global lists; the debugger program's own are not among them,
// so it can neither be walked nor stopped in.
extern std::vector<FunctionI*> fdbFunctionList;
extern std::vector<Module*> fdbModuleList;
bool fdbIsProgramFunction(const FunctionI* f);
bool fdbIsProgramModule(const Module* m);

// One breakpoint: the patched code byte and what it held.
struct BreakP : PoolCounted<BreakP> {
    uint8_t* address;
    int saved;  // the replaced opcode; 0 when the byte already held 50
    int line;
    FunctionI* function;
    BreakP* next;
};
// Newest first.
extern BreakP* fdbBreakList;
BreakP* breakFind(const uint8_t* address);

// A number (a line, a count, a status) as a SMALLINT of the debugger
// program: limited to -32767..32767, as -32768 is NULL.
int16_t fdbSmall(long long v);
// Pops a text argument (trailing blanks removed).
std::string fdbPopText();

// The symbol tree of the walk builtins (debugsym.cpp).
void fdbSymbolsBuild();
void fdbSymbolsReset();
// Forgets the source, function, module and breakpoint walks
// (debugbuiltins.cpp).
void fdbWalksReset();
