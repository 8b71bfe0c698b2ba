// The debugger's builtins over the program's sources, functions, modules
// and breakpoints, and its builtin table.
#include <cstdint>
#include <string>

#include "pcode/debug.h"
#include "pcode/debugstate.h"
#include "pcode/exception.h"
#include "pcode/module.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"

namespace {

// The source walk: the module and line last shown.
Module* srcModule = nullptr;
// Line last shown by the source walk; fdb_F_src_next moves it at most to nSrcLines + 1, one past
// the last line.
int srcLine = 0;

// The function and module walks: index into the lists.
size_t functionCursor = 0;
// Both cursors stop at their list's size, where the walk has no entry and its builtins push empty
// text or 0.
size_t moduleCursor = 0;

// The breakpoint walk; a breakpoint removed meanwhile ends it.
const BreakP* breakCursor = nullptr;

// Null once the cursor has passed the last function.
FunctionI* walkFunction() {
    return functionCursor < fdbFunctionList.size() ? fdbFunctionList[functionCursor] : nullptr;
}

Module* walkModule() {
    return moduleCursor < fdbModuleList.size() ? fdbModuleList[moduleCursor] : nullptr;
}

// Looks breakCursor up on fdbBreakList rather than reading through it, because breakDelete frees a
// removed breakpoint; a cursor no longer on the list gives null and the walk ends.
const BreakP* currentBreak() {
    for (const BreakP* bp = fdbBreakList; bp; bp = bp->next)
        if (bp == breakCursor)
            return bp;
    return nullptr;
}

// Null becomes empty text, so each text builtin answers "" when nothing is found.
void pushText(const char* text) { op_pushVal_char(text ? text : ""); }

// Clamped by fdbSmall to the SMALLINT range, e.g. 40000 becomes 32767.
void pushSmall(int v) { op_pushVal_short(fdbSmall(v)); }

// An unknown module name in fdb_F_src_first leaves srcModule null, giving empty text.
const char* srcText() { return srcModule ? srcModule->mSrcLine(srcLine) : ""; }

}  // namespace

// Returns every walk to its start; fdbReset calls it.
void fdbWalksReset() {
    srcModule = nullptr;
    srcLine = 0;
    functionCursor = 0;
    moduleCursor = 0;
    breakCursor = nullptr;
}

int fdb_F_src_first(int nargs) {
    builtinArgs(nargs, 2, "p_fdb", __LINE__);
    int16_t line;
    // Arguments come off last first: the line, then the module name.
    op_popArg_short(line);
    std::string module = fdbPopText();
    srcModule = Module::mLookup(module.c_str());
    srcLine = line;
    pushText(srcText());
    return 1;
}

int fdb_F_src_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    // Stops one past the last line so further calls do not move on; e.g. with 10 lines srcLine
    // rests at 11.
    if (srcModule && srcLine < srcModule->nSrcLines + 1)
        srcLine++;
    pushText(srcText());
    return 1;
}

int fdb_F_src_isbreak(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    bool found = false;
    // The loop ends at the first breakpoint in srcModule on srcLine; "B" marks that line.
    for (const BreakP* bp = fdbBreakList; bp && !found; bp = bp->next)
        found = srcModule && bp->function->module == srcModule && bp->line == srcLine;
    pushText(found ? "B" : "");
    return 1;
}

int fdb_F_file(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    // fdbStopped is the state fdbPcDebug recorded at the last stop; before any stop it is empty.
    pushText(fdbStopped.module ? fdbStopped.module->name : "");
    return 1;
}

int fdb_F_function(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    pushText(fdbStopped.function ? fdbStopped.function->name : "");
    return 1;
}

int fdb_F_function_first(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    functionCursor = 0;
    const FunctionI* f = walkFunction();
    pushText(f ? f->name : "");
    return 1;
}

int fdb_F_function_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    // With 3 functions, fdb_F_function_first then three calls here reach cursor 3 and push "";
    // further calls stay at 3.
    if (functionCursor < fdbFunctionList.size())
        functionCursor++;
    const FunctionI* f = walkFunction();
    pushText(f ? f->name : "");
    return 1;
}

int fdb_F_function_module(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const FunctionI* f = walkFunction();
    pushText(f ? f->module->name : "");
    return 1;
}

int fdb_F_function_line(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const FunctionI* f = walkFunction();
    // The first entry of the function's line table, or 0 for a function without lines.
    pushSmall(f && f->nLines > 0 ? f->lines[0] : 0);
    return 1;
}

int fdb_F_function_exist(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::string name = fdbPopText();
    // Empty names are not looked up; only functions of the debugged program count, not those of
    // the debugger program.
    const FunctionI* f = name.empty() ? nullptr : FunctionI::fLookup(name.c_str());
    pushSmall(f && fdbIsProgramFunction(f) ? 1 : 0);
    return 1;
}

int fdb_F_break_first(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    // 1 tells the debugger program there is a breakpoint to read through fdb_F_break_src,
    // fdb_F_break_line and fdb_F_break_function.
    breakCursor = fdbBreakList;
    pushSmall(breakCursor ? 1 : 0);
    return 1;
}

int fdb_F_break_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const BreakP* bp = currentBreak();
    // Moves on from the current breakpoint; if it was removed meanwhile the cursor becomes null
    // and 0 is pushed.
    breakCursor = bp ? bp->next : nullptr;
    pushSmall(breakCursor ? 1 : 0);
    return 1;
}

int fdb_F_break_src(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const BreakP* bp = currentBreak();
    pushText(bp ? bp->function->module->name : "");
    return 1;
}

int fdb_F_break_line(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const BreakP* bp = currentBreak();
    pushSmall(bp ? bp->line : 0);
    return 1;
}

int fdb_F_break_function(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    const BreakP* bp = currentBreak();
    pushText(bp ? bp->function->name : "");
    return 1;
}

int fdb_F_break_at(int nargs) {
    builtinArgs(nargs, 2, "p_fdb", __LINE__);
    int16_t line;
    op_popArg_short(line);
    std::string module = fdbPopText();
    // Pushes 1 when set, 0 when the one there was removed, -1 when the module or line is unknown.
    pushSmall(breakAt(module.c_str(), line));
    return 1;
}

int fdb_F_break_in(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::string name = fdbPopText();
    pushSmall(breakIn(name.c_str()));
    return 1;
}

int fdb_F_module_first(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    moduleCursor = 0;
    const Module* m = walkModule();
    pushText(m ? m->name : "");
    return 1;
}

int fdb_F_module_next(int nargs) {
    builtinArgs(nargs, 0, "p_fdb", __LINE__);
    if (moduleCursor < fdbModuleList.size())
        moduleCursor++;
    const Module* m = walkModule();
    pushText(m ? m->name : "");
    return 1;
}

int fdb_F_module_exist(int nargs) {
    builtinArgs(nargs, 1, "p_fdb", __LINE__);
    std::string name = fdbPopText();
    const Module* m = name.empty() ? nullptr : Module::mLookup(name.c_str());
    pushSmall(m && fdbIsProgramModule(m) ? 1 : 0);
    return 1;
}

// Registered by fdbStart through Ext::registerF; the table ends with a null row.
const UsrFunction fdbFunctions[] = {
    fdb_F_run_row,
    fdb_F_step_row,
    fdb_F_next_row,
    fdb_F_continue_row,
    fdb_F_symb_first_row,
    fdb_F_symb_next_row,
    fdb_F_symb_seek_row,
    fdb_F_symb_isroot_row,
    fdb_F_symb_type_row,
    fdb_F_symb_size_row,
    fdb_F_symb_value_row,
    fdb_F_symb_name_row,
    fdb_F_src_first_row,
    fdb_F_src_next_row,
    fdb_F_src_isbreak_row,
    fdb_F_file_row,
    fdb_F_function_row,
    fdb_F_function_first_row,
    fdb_F_function_next_row,
    fdb_F_function_module_row,
    fdb_F_function_line_row,
    fdb_F_function_exist_row,
    fdb_F_break_first_row,
    fdb_F_break_next_row,
    fdb_F_break_src_row,
    fdb_F_break_line_row,
    fdb_F_break_function_row,
    fdb_F_break_at_row,
    fdb_F_break_in_row,
    fdb_F_module_first_row,
    fdb_F_module_next_row,
    fdb_F_module_exist_row,
    fdb_F_data_value_row,
    fdb_F_data_debug_row,
    error_F_raise_row,
    {nullptr, nullptr, 0, 0},
};
// Adding or removing a row requires changing FDB_FUNCTION_COUNT, or compilation fails here.
static_assert(sizeof fdbFunctions / sizeof fdbFunctions[0] == FDB_FUNCTION_COUNT + 1);
