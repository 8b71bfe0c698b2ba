// The debugger's start, its runs of the debugger program, stepping,
// breakpoints and the error stop.
#include "pcode/debug.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_set>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "pcode/debugstate.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errlog.h"
#include "runtime/errors.h"

int fdbDebug = 0;
int16_t fdb_line = 0;
int16_t fdb_run_status = FDB_NOT_STARTED;
int16_t fdb_status = 0;

FdbStop fdbStopped = {};
std::vector<FunctionI*> fdbFunctionList;
std::vector<Module*> fdbModuleList;
BreakP* fdbBreakList = nullptr;

namespace {

FunctionI* fdbMain = nullptr;
std::unordered_set<const FunctionI*> programFunctions;
std::unordered_set<const Module*> programModules;

// The globals of the debugger program, over the variables above.
Field globalCells[] = {
    {reinterpret_cast<char*>(&fdb_line), &Field::FT_short},
    {reinterpret_cast<char*>(&fdb_run_status), &Field::FT_short},
    {reinterpret_cast<char*>(&fdb_status), &Field::FT_short},
};
const char* const globalNames[] = {"fdb_line", "fdb_run_status", "fdb_status"};
static_assert(std::size(globalCells) == std::size(globalNames));

// Stepping. While the debugger is active the interpreter's single-step bit
// stays on and calls keep it (fdbStepInto), and the stop at a statement is
// decided here by the mode: the interpreter restores at each return the
// bit that the call saved, so a mode chosen inside a called function would
// otherwise be undone when it returns.
enum StepMode { STEP_OFF, STEP_INTO, STEP_OVER };
StepMode stepMode = STEP_OFF;
// STEP_OVER: stop only in this function's activation (its depth when the
// step was asked for) or in what it returns to.
const FunctionI* overFunction = nullptr;
int overDepth = 0;
// The statement of the last single-step stop, until the next instruction;
// a breakpoint patched there meanwhile does not stop a second time.
const uint8_t* steppedAt = nullptr;
bool skipStop = false;

bool overWantsStop() {
    if (!overFunction)
        return true;
    int depth = overFunction->depth;
    return (currFunction == overFunction && depth <= overDepth) || depth < overDepth;
}

// The interpreter's statement hook: asked before each instruction while
// single-stepping (ip the next instruction) and by the breakpoint
// instruction (ip its own address).
int stmtHook(const uint8_t* ip) {
    const uint8_t* stepped = steppedAt;
    steppedAt = nullptr;
    if (*ip == OP_breakpoint && breakFind(ip)) {
        // The breakpoint stops there; stepping does not stop as well.
        fdbIsStmt(ip);
        skipStop = ip == stepped;
        return 0;
    }
    if (stepMode == STEP_OFF || (stepMode == STEP_OVER && !overWantsStop()))
        return 0;
    if (!fdbIsStmt(ip))
        return 0;
    steppedAt = ip;
    return 1;
}

struct SourceMissing {};

[[noreturn]] void sourceMissing(int, int, const char*, const char*, const char*) {
    throw SourceMissing();
}

// A module's source when it can be found: modules without one (the
// runtime library program has none) are still debugged, without lines.
void readSource(Module* m) {
    LoadErrorProc saved = Load::errorProc;
    Load::errorProc = sourceMissing;
    try {
        m->mLoadSrc();
    } catch (const SourceMissing&) {
    }
    Load::errorProc = saved;
}

BreakP* breakSet(FunctionI* f, int entry) {
    uint8_t* address = f->code + f->lineOffsets[entry];
    if (BreakP* bp = breakFind(address))
        return bp;
    BreakP* bp = new BreakP;
    bp->address = address;
    bp->saved = *address == OP_breakpoint ? 0 : *address;
    bp->line = f->lines[entry];
    bp->function = f;
    bp->next = fdbBreakList;
    fdbBreakList = bp;
    *address = OP_breakpoint;
    return bp;
}

void breakDelete(BreakP* bp) {
    if (bp->saved)
        *bp->address = uint8_t(bp->saved);
    for (BreakP** p = &fdbBreakList; *p; p = &(*p)->next) {
        if (*p == bp) {
            *p = bp->next;
            break;
        }
    }
    delete bp;
}

}  // namespace

bool fdbIsProgramFunction(const FunctionI* f) { return programFunctions.count(f) != 0; }

bool fdbIsProgramModule(const Module* m) { return programModules.count(m) != 0; }

int16_t fdbSmall(long long v) { return int16_t(std::clamp(v, -32767LL, 32767LL)); }

std::string fdbPopText() {
    char* text = nullptr;
    op_popArg_CharP(text);
    return text ? text : "";
}

BreakP* breakFind(const uint8_t* address) {
    for (BreakP* bp = fdbBreakList; bp; bp = bp->next)
        if (bp->address == address)
            return bp;
    return nullptr;
}

int fdbInit() {
    const char* path = File::localName("lib/tovdebug.pzm");
    if (!path)
        Load::lSysError(LOAD_ERR_OPEN, 0, "lib/tovdebug.pzm");
    return fdbStart(std::string(path).c_str());
}

int fdbStart(const char* path) {
    fdbDebug = 1;
    for (Module* m = Module::first; m; m = m->next) {
        readSource(m);
        fdbModuleList.push_back(m);
        programModules.insert(m);
    }
    for (FunctionI* f = FunctionI::first; f; f = f->next) {
        fdbFunctionList.push_back(f);
        programFunctions.insert(f);
    }
    fdbSymbolsBuild();
    for (size_t i = 0; i < std::size(globalNames); i++)
        Glob::globAdd(globalNames[i], &globalCells[i]);

    Ext::registerF(fdbFunctions);
    Module* before = Module::first;
    Load::loadPCode(path);
    int failed = 0;
    for (Module* m = Module::first; m && m != before; m = m->next)
        if (int r = m->mLink(0); r && !failed)
            failed = r;
    if (failed)
        return failed;
    fdbMain = FunctionI::fLookup("fdb_main");
    if (!fdbMain || fdbIsProgramFunction(fdbMain) || fdbMain->nArgs > 0)
        Load::lError(PC_ERR_NOT_FOUND, "fdb_main");

    fdbOps = {fdbPcDebug, stmtHook, fdbBreakCode, fdbErrStop};
    return 0;
}

void fdbPrepare(FunctionI* main) {
    currFunction = main;
    currModule = main->module;
    currLocals = nullptr;
    fdb_line = main->nLines > 0 ? fdbSmall(main->lines[0]) : 0;
    fdb_run_status = FDB_NOT_STARTED;
    fdbStepInto = 1;
    setSingleStep(1);
}

void fdbRunOnce(FunctionI* main) {
    fdbPcDebug();
    fdb_run_status = FDB_RUNNING;
    int n = fInterprete(main, 0);
    if (n > 0)
        stDecr(n);
    fdb_run_status = FDB_RETURNED;
}

void fdbRun(FunctionI* main) {
    fdbPrepare(main);
    for (;;)
        fdbRunOnce(main);
}

void fdbPcDebug() {
    if (fdbInDebug || !fdbMain)
        return;
    if (skipStop) {
        skipStop = false;
        return;
    }
    fdbStopped = {currFunction, currModule, currLocals};
    // What the debugger program does to status and exceptions is its own.
    int32_t savedStatus = status;
    int32_t savedWarning = warning;
    int savedClass = exeptionClass;
    uint8_t pending = run & RUN_EXCEPTION;
    run &= uint8_t(~RUN_EXCEPTION);
    exeptionClass = 0;
    fdbInDebug = 1;
    int n = fInterprete(fdbMain, 0);
    if (n > 0)
        stDecr(n);
    fdbInDebug = 0;
    status = savedStatus;
    warning = savedWarning;
    exeptionClass = savedClass;
    run = uint8_t((run & ~RUN_EXCEPTION) | pending);
}

int fdbIsStmt(const uint8_t* ip) {
    const FunctionI* f = currFunction;
    if (!f || !f->code || ip < f->code || ip >= f->code + f->codeSize)
        return 0;
    unsigned offset = unsigned(ip - f->code);
    const uint16_t* first = f->lineOffsets;
    const uint16_t* last = first + f->nLines;
    const uint16_t* p = std::lower_bound(first, last, offset);
    if (p == last || *p != offset)
        return 0;
    fdb_line = fdbSmall(f->lines[p - first]);
    return 1;
}

int fdbBreakCode(const uint8_t* ip) {
    const BreakP* bp = breakFind(ip - 1);
    return bp ? bp->saved : 0;
}

void fdbErrStop(const char* module, int line) {
    if (!fdbDebug || fdbInDebug || !fdbMain)
        rts_errStop(module, line);
    rts_errLog(module, line);
    fdb_line = fdbSmall(line);
    fdb_run_status = FDB_ERROR;
    fdb_status = fdbSmall(status);
    skipStop = false;
    fdbPcDebug();
    std::exit(-1);
}

int breakIn(const char* function) {
    FunctionI* f = FunctionI::fLookup(function);
    if (!f || !fdbIsProgramFunction(f) || !f->code || f->nLines == 0)
        return -1;
    breakSet(f, 0);
    return 1;
}

int breakAt(const char* module, int line) {
    const Module* m = Module::mLookup(module);
    if (!m || !fdbIsProgramModule(m))
        return -1;
    for (FunctionI* f : fdbFunctionList) {
        if (f->module != m || !f->code)
            continue;
        for (int i = 0; i < f->nLines; i++) {
            if (f->lines[i] != line)
                continue;
            if (BreakP* bp = breakFind(f->code + f->lineOffsets[i])) {
                breakDelete(bp);
                return 0;
            }
            breakSet(f, i);
            return 1;
        }
    }
    return -1;
}

void fdbReset() {
    while (BreakP* bp = fdbBreakList) {
        fdbBreakList = bp->next;
        delete bp;
    }
    fdbSymbolsReset();
    fdbWalksReset();
    fdbFunctionList.clear();
    fdbModuleList.clear();
    programFunctions.clear();
    programModules.clear();
    fdbStopped = {};
    fdbMain = nullptr;
    fdbDebug = 0;
    fdb_line = 0;
    fdb_run_status = FDB_NOT_STARTED;
    fdb_status = 0;
    stepMode = STEP_OFF;
    overFunction = nullptr;
    overDepth = 0;
    steppedAt = nullptr;
    skipStop = false;
    fdbOps = {nullptr, nullptr, nullptr, nullptr};
    fdbInDebug = 0;
    fdbStepInto = 0;
    setSingleStep(0);
}

// ---------------------------------------------------------------------------
// Builtins that steer the program.

int fdb_F_run(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    fdb_run_status = FDB_RUNNING;
    return 0;
}

int fdb_F_step(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    stepMode = STEP_INTO;
    return 0;
}

int fdb_F_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    stepMode = STEP_OVER;
    overFunction = fdbStopped.function;
    // Before the start (or after the end) the function is not running yet:
    // its coming activation is the one to stop in.
    overDepth = overFunction ? std::max(overFunction->depth, 1) : 0;
    return 0;
}

int fdb_F_continue(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    stepMode = STEP_OFF;
    return 0;
}
